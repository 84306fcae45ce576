// Fuzz target of the typed value stream reader. Each input is read twice, from a stream that
// knows its size and from one that does not (as a decompressing stream). A read that fails must
// give the void value. A value that was read is copied and destroyed through its type's
// operations, written again, and the written stream must read back and write the same bytes:
// everything the reader accepts is a value the program can use and save.
#include <cstdint>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/containers/TArray.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/ZTypedStreamReader.h"
#include "system/serializer/ZTypedStreamWriter.h"
#include "system/serializer/fuzz/TypedStreamFuzzTypes.h"
#include "system/serializer/testing/ZSizeHidingInputStream.h"

namespace {

void IgnoreDebugOutput(const char*, void*) {}

void Write(const ZVariant& value, TArray<uint8_t>& out) {
    ZMemoryOutputStream stream(&out);
    ZTypedStreamWriter writer(&stream);
    if (!writer.WriteTypedValue(value.GetTypeID() != nullptr ? ZVariantRef(value.GetTypeID(), value.GetData())
                                                             : ZVariantRef())) {
        __builtin_trap();
    }
}

bool SameBytes(const TArray<uint8_t>& a, const TArray<uint8_t>& b) {
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

void Check(IInputStream* stream) {
    ZTypedStreamReader reader(stream);
    ZVariant value = reader.ReadTypedValue();
    if (reader.HasError()) {
        if (!value.IsEmpty() || reader.GetErrorText().IsEmpty()) __builtin_trap();
        return;
    }
    {
        ZVariant copy(value); // the type's copy and destroy operations on what was read
    }
    TArray<uint8_t> first;
    Write(value, first);
    ZMemoryInputStream again(first.Data(), first.Data() + first.Size());
    ZTypedStreamReader second(&again);
    ZVariant reread = second.ReadTypedValue();
    if (second.HasError()) __builtin_trap();
    TArray<uint8_t> written;
    Write(reread, written);
    if (!SameBytes(first, written)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDebugOutputSink(&IgnoreDebugOutput, nullptr);
    typed_stream_fuzz::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    {
        ZMemoryInputStream stream(bytes, bytes + size);
        Check(&stream);
    }
    {
        ZSizeHidingInputStream stream(bytes, bytes + size, false);
        Check(&stream);
    }
    return 0;
}
