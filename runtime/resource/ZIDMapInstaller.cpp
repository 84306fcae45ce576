#include "runtime/resource/ZIDMapInstaller.h"

#include "runtime/resource/ZGlobalResourceIndexInstaller.h"
#include "runtime/resource/ZResourceReader.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZTextReader.h"

bool ZIDMapInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    const ZResourceReader* reader = pending.m_pReader;
    if (reader != nullptr && reader->GetData() != nullptr) {
        ZMemoryInputStream* stream = ZMemoryInputStream::Create(reader->GetData(), reader->GetData() + reader->GetDataSize());
        ZTextReader lines(stream, 256);
        if (stream != nullptr) stream->Release(); // the text reader holds its own reference
        ZString line;
        while (lines.ReadLine(line)) {
        }
    }
    ZResourceTable* table = GetResourceTable();
    table->SetInstalledObject(index, kResourceInstalledWithoutObject);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}
