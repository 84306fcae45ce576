#include "runtime/facefx/ReadBinaryObject.h"

#include "runtime/core/memory/MemoryManager.h"
#include "system/io/IInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"

bool ReadBinaryObject(IInputStream* stream, SBinaryObject& out) {
    out = SBinaryObject{};
    if (stream == nullptr) return false;
    bool read = false;
    if (stream->IsOpen()) {
        ZBinaryDeserializer deserializer;
        if (deserializer.SetStream(stream)) {
            const uint32_t size = deserializer.GetDataSize();
            void* block = MemAllocAligned(size != 0 ? size : 1, deserializer.GetAlignment() < 16 ? 16 : deserializer.GetAlignment());
            if (block != nullptr && deserializer.ReadFromStream(block)) {
                out = SBinaryObject{block, size};
                read = true;
            } else {
                MemFree(block);
            }
        }
        deserializer.SetStream(nullptr);
    }
    stream->Release();
    return read;
}
