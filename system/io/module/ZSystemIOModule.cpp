#include "system/io/module/ZSystemIOModule.h"

#include <cstdint>
#include <new>

#include "platform/os/DebugOutput.h"
#include "system/io/module/StreamArguments.h"
#include "system/io/ZBinaryReader.h"
#include "system/io/ZBinaryWriter.h"
#include "system/io/ZFileInputStream.h"
#include "system/io/ZFileOutputStream.h"
#include "system/io/ZHashingOutputStream.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/io/ZTextReader.h"
#include "system/io/ZTextWriter.h"

namespace {

using Factory = IComponentInterface* (*)(const SComponentArguments& arguments);

// The component info of every System.IO component: a name and the factory that reads the
// argument list.
class ZSystemIOComponentInfo final : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    ZSystemIOComponentInfo(const ZString& name, Factory factory) : ZComponentInfoBase(name), m_fnCreate(factory) {}

    IComponentInterface* Create(void* argument) override { return m_fnCreate(SComponentArguments::Of(argument)); }

private:
    Factory m_fnCreate;
};

// ---- reading the argument list ----------------------------------------------------------------

IComponentInterface* Refuse(const char* component, const char* problem) {
    platform::DebugOutputF("System.IO.%s: %s; no component made\n", component, problem);
    return nullptr;
}

// An integer (or bool) argument, widened.
bool IntegerOf(const ZVariantRef& value, int64_t* result) {
    const TypeID type = ArgumentType(value);
    if (type == nullptr || type->IsPointer()) return false;
    const void* data = value.GetData();
    switch (type->m_nBasicType) {
    case BASICTYPE_INT8: *result = *static_cast<const int8_t*>(data); return true;
    case BASICTYPE_INT16: *result = *static_cast<const int16_t*>(data); return true;
    case BASICTYPE_INT32: *result = *static_cast<const int32_t*>(data); return true;
    case BASICTYPE_INT64: *result = *static_cast<const int64_t*>(data); return true;
    case BASICTYPE_UINT8: *result = *static_cast<const uint8_t*>(data); return true;
    case BASICTYPE_UINT16: *result = *static_cast<const uint16_t*>(data); return true;
    case BASICTYPE_UINT32: *result = *static_cast<const uint32_t*>(data); return true;
    case BASICTYPE_UINT64: {
        const uint64_t v = *static_cast<const uint64_t*>(data);
        *result = v > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(v);
        return true;
    }
    case BASICTYPE_BOOL: *result = *static_cast<const bool*>(data) ? 1 : 0; return true;
    default: return false;
    }
}

bool FloatOf(const ZVariantRef& value, float* result) {
    const TypeID type = ArgumentType(value);
    if (type == nullptr || type->IsPointer()) return false;
    if (type->m_nBasicType == BASICTYPE_FLOAT32) {
        *result = *static_cast<const float*>(value.GetData());
        return true;
    }
    if (type->m_nBasicType == BASICTYPE_FLOAT64) {
        *result = static_cast<float>(*static_cast<const double*>(value.GetData()));
        return true;
    }
    int64_t integer = 0;
    if (!IntegerOf(value, &integer)) return false;
    *result = static_cast<float>(integer);
    return true;
}

// A ZString, a string literal or a character pointer.
bool TextOf(const ZVariantRef& value, ZString* text) {
    const TypeID type = ArgumentType(value);
    if (type == TypeOf<ZString>()) {
        *text = *static_cast<const ZString*>(value.GetData());
        return true;
    }
    if (type == TypeOf<TStringLiteral>()) {
        *text = ZString::FromCString(static_cast<const char*>(value.GetData()));
        return true;
    }
    if (ArgumentPointee(value) == TypeOf<char>()) {
        const char* characters = *static_cast<const char* const*>(value.GetData());
        if (characters == nullptr) return false;
        *text = ZString::FromCString(characters);
        return true;
    }
    return false;
}

// The address a pointer argument (of any pointer type, or a string literal) holds.
bool AddressOf(const ZVariantRef& value, const uint8_t** address) {
    if (ArgumentType(value) == TypeOf<TStringLiteral>()) {
        *address = static_cast<const uint8_t*>(value.GetData());
        return true;
    }
    if (ArgumentPointee(value) == nullptr) return false;
    *address = *static_cast<const uint8_t* const*>(value.GetData());
    return true;
}

// ---- the factories ----------------------------------------------------------------------------

IComponentInterface* CreateFileStream(const SComponentArguments& arguments, bool output) {
    const char* name = output ? "FileOutputStream" : "FileInputStream";
    const ZVariantRef* pathArgument = arguments.Get(0);
    ZString path;
    if (pathArgument == nullptr || !TextOf(*pathArgument, &path)) return Refuse(name, "argument 1 must be the path");
    if (output) return ZFileOutputStream::Create(path);
    return ZFileInputStream::Create(path);
}

bool ByteSwapOf(const SComponentArguments& arguments, bool* byteSwap) {
    *byteSwap = true;
    const ZVariantRef* flag = arguments.Get(1);
    if (flag == nullptr) return true;
    int64_t value = 0;
    if (!IntegerOf(*flag, &value)) return false;
    *byteSwap = value != 0;
    return true;
}

} // namespace

IComponentInterface* CreateFileOutputStreamComponent(const SComponentArguments& arguments) {
    return CreateFileStream(arguments, true);
}

IComponentInterface* CreateFileInputStreamComponent(const SComponentArguments& arguments) {
    return CreateFileStream(arguments, false);
}

IComponentInterface* CreateBinaryReaderComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = arguments.Get(0);
    IInputStream* stream = nullptr;
    if (streamArgument == nullptr || !InputStreamArgument(*streamArgument, &stream) || stream == nullptr)
        return Refuse("BinaryReader", "argument 1 must be an input stream");
    bool byteSwap = true;
    if (!ByteSwapOf(arguments, &byteSwap)) return Refuse("BinaryReader", "argument 2 must be the byte-swap flag");
    return ZBinaryReader::Create(stream, byteSwap);
}

IComponentInterface* CreateBinaryWriterComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = arguments.Get(0);
    IOutputStream* stream = nullptr;
    if (streamArgument == nullptr || !OutputStreamArgument(*streamArgument, &stream) || stream == nullptr)
        return Refuse("BinaryWriter", "argument 1 must be an output stream");
    bool byteSwap = true;
    if (!ByteSwapOf(arguments, &byteSwap)) return Refuse("BinaryWriter", "argument 2 must be the byte-swap flag");
    return ZBinaryWriter::Create(stream, byteSwap);
}

IComponentInterface* CreateTextReaderComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = arguments.Get(0);
    IInputStream* stream = nullptr;
    if (streamArgument == nullptr || !InputStreamArgument(*streamArgument, &stream) || stream == nullptr)
        return Refuse("TextReader", "argument 1 must be an input stream");
    int64_t bufferSize = ZTextReader::kDefaultBufferSize;
    const ZVariantRef* sizeArgument = arguments.Get(1);
    if (sizeArgument != nullptr && !IntegerOf(*sizeArgument, &bufferSize))
        return Refuse("TextReader", "argument 2 must be the buffer size");
    if (bufferSize > ZTextReader::kMaxBufferSize) bufferSize = ZTextReader::kMaxBufferSize;
    return ZTextReader::Create(stream, static_cast<int32_t>(bufferSize));
}

IComponentInterface* CreateTextWriterComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = arguments.Get(0);
    IOutputStream* stream = nullptr;
    if (streamArgument == nullptr || !OutputStreamArgument(*streamArgument, &stream) || stream == nullptr)
        return Refuse("TextWriter", "argument 1 must be an output stream");
    return ZTextWriter::Create(stream);
}

IComponentInterface* CreateMemoryOutputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* arrayArgument = arguments.Get(0);
    TArray<uint8_t>* bytes = nullptr;
    TArray<char>* characters = nullptr;
    if (arrayArgument == nullptr) return Refuse("MemoryOutputStream", "argument 1 must be the byte array");
    if (ArgumentObject(*arrayArgument, &characters)) {
        // The same array layout: characters are appended as bytes.
        bytes = reinterpret_cast<TArray<uint8_t>*>(characters);
    } else if (!ArgumentObject(*arrayArgument, &bytes)) {
        return Refuse("MemoryOutputStream", "argument 1 must be the byte array");
    }
    float growth = ZMemoryOutputStream::kDefaultGrowthFactor;
    const ZVariantRef* growthArgument = arguments.Get(1);
    if (growthArgument != nullptr && !FloatOf(*growthArgument, &growth))
        return Refuse("MemoryOutputStream", "argument 2 must be the growth factor");
    int64_t extra = 0;
    const ZVariantRef* extraArgument = arguments.Get(2);
    if (extraArgument != nullptr && (!IntegerOf(*extraArgument, &extra) || extra < 0 || extra > int64_t(UINT32_MAX)))
        return Refuse("MemoryOutputStream", "argument 3 must be the extra growth (0 to 4294967295)");
    return ZMemoryOutputStream::Create(bytes, growth, static_cast<uint32_t>(extra));
}

IComponentInterface* CreateHashingOutputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* targetArgument = arguments.Get(0);
    IOutputStream* target = nullptr;
    if (targetArgument != nullptr && !OutputStreamArgument(*targetArgument, &target))
        return Refuse("HashingOutputStream", "argument 1 must be the target output stream");
    return ZHashingOutputStream::Create(target);
}

IComponentInterface* CreateMemoryInputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* first = arguments.Get(0);
    const ZVariantRef* second = arguments.Get(1);
    if (first == nullptr) return Refuse("MemoryInputStream", "argument 1 must be the memory");
    SMemoryRange* range = nullptr;
    if (ArgumentObject(*first, &range)) {
        if (range == nullptr) return Refuse("MemoryInputStream", "the memory range is null");
        return ZMemoryInputStream::Create(range->m_pStart, range->m_pEnd);
    }
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    int64_t size = 0;
    if (!AddressOf(*first, &start) || second == nullptr)
        return Refuse("MemoryInputStream", "expects a memory range, or a start and an end or a size");
    if (!AddressOf(*second, &end)) {
        if (!IntegerOf(*second, &size) || size < 0 || (size > 0 && start == nullptr) ||
            uintptr_t(size) > UINTPTR_MAX - uintptr_t(start))
            return Refuse("MemoryInputStream", "argument 2 must be the end or a size that fits");
        end = start + size;
    }
    return ZMemoryInputStream::Create(start, end);
}

ZSystemIOModule::ZSystemIOModule() : ZSimpleModuleBase(ZString::FromLiteral("System.IO")) {}

void ZSystemIOModule::RegisterComponents() {
    const struct {
        ZString m_sName;
        Factory m_fnCreate;
    } components[] = {
        {ZString::FromLiteral("FileOutputStream"), &CreateFileOutputStreamComponent},
        {ZString::FromLiteral("BinaryReader"), &CreateBinaryReaderComponent},
        {ZString::FromLiteral("BinaryWriter"), &CreateBinaryWriterComponent},
        {ZString::FromLiteral("TextReader"), &CreateTextReaderComponent},
        {ZString::FromLiteral("TextWriter"), &CreateTextWriterComponent},
        {ZString::FromLiteral("MemoryOutputStream"), &CreateMemoryOutputStreamComponent},
        {ZString::FromLiteral("HashingOutputStream"), &CreateHashingOutputStreamComponent},
        {ZString::FromLiteral("MemoryInputStream"), &CreateMemoryInputStreamComponent},
        {ZString::FromLiteral("FileInputStream"), &CreateFileInputStreamComponent},
    };
    for (const auto& component : components) {
        void* block = MemAllocAligned(sizeof(ZSystemIOComponentInfo), 16);
        RegisterComponentInfo(component.m_sName, block != nullptr ? new (block) ZSystemIOComponentInfo(
                                                                            component.m_sName, component.m_fnCreate)
                                                                  : nullptr);
    }
}
