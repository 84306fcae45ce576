#include "system/compression/ZSystemCompressionModule.h"

#include "system/compression/ZCompressedInputStream.h"
#include "system/compression/ZCompressedOutputStream.h"

ZSystemCompressionModule::ZSystemCompressionModule() : ZSimpleModuleBase(ZString::FromLiteral("System.Compression")) {}

void ZSystemCompressionModule::RegisterComponents() {
    RegisterComponent<ZCompressedOutputStream, IOutputStream>(ZString::FromLiteral("CompressedOutputStream"));
    RegisterComponent<ZCompressedInputStream, IInputStream>(ZString::FromLiteral("CompressedInputStream"));
}
