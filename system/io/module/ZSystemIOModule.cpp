#include "system/io/module/ZSystemIOModule.h"

#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/os/DebugOutput.h"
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

    IComponentInterface* Create(void* argument) override {
        static constexpr SComponentArguments kNone{0, nullptr};
        const auto* arguments = argument != nullptr ? static_cast<const SComponentArguments*>(argument) : &kNone;
        return m_fnCreate(*arguments);
    }

private:
    Factory m_fnCreate;
};

// ---- reading the argument list ----------------------------------------------------------------

IComponentInterface* Refuse(const char* component, const char* problem) {
    platform::DebugOutputF("System.IO.%s: %s; no component made\n", component, problem);
    return nullptr;
}

// Argument i, or null when the list is shorter or the argument is empty (void).
const ZVariantRef* Argument(const SComponentArguments& arguments, int32_t i) {
    if (arguments.m_pValues == nullptr || i >= arguments.m_nCount) return nullptr;
    const ZVariantRef* value = &arguments.m_pValues[i];
    return value->IsEmpty() || value->GetData() == nullptr ? nullptr : value;
}

TypeID PlainType(const ZVariantRef& value) { return UnqualifiedType(value.GetTypeID()); }

// The type a pointer argument points at (without const), or null for other arguments.
TypeID PointeeOf(const ZVariantRef& value) {
    const TypeID type = PlainType(value);
    return type != nullptr && type->IsPointer() ? UnqualifiedType(type->m_pTarget) : nullptr;
}

// When the argument is a T or a pointer to T: true with the T's address (null for a null pointer).
template <typename T>
bool ObjectOf(const ZVariantRef& value, T** object) {
    if (PlainType(value) == TypeOf<T>()) {
        *object = static_cast<T*>(value.GetData());
        return true;
    }
    if (PointeeOf(value) == TypeOf<T>()) {
        *object = *static_cast<T* const*>(value.GetData());
        return true;
    }
    return false;
}

// An interface of a stream argument (see the header); false for an argument of another type.
template <typename Interface, typename... Classes>
bool StreamOf(const ZVariantRef& value, Interface** stream) {
    Interface* direct = nullptr;
    if (ObjectOf<Interface>(value, &direct)) {
        *stream = direct;
        return true;
    }
    bool found = false;
    (
        [&] {
            Classes* object = nullptr;
            if (!found && ObjectOf<Classes>(value, &object)) {
                *stream = object;
                found = true;
            }
        }(),
        ...);
    if (found) return true;
    // A component or base-interface pointer is asked for the interface.
    IComponentInterface* component = nullptr;
    bool isComponent = ObjectOf<IComponentInterface>(value, &component);
    if constexpr (std::is_same_v<Interface, IInputStream>) {
        IBaseInputStream* base = nullptr;
        if (!isComponent && ObjectOf<IBaseInputStream>(value, &base)) {
            isComponent = true;
            component = base;
        }
    }
    if (!isComponent) return false;
    *stream = component != nullptr ? static_cast<Interface*>(component->QueryInterface(Interface::StaticTypeID())) : nullptr;
    return true;
}

bool InputStreamOf(const ZVariantRef& value, IInputStream** stream) {
    return StreamOf<IInputStream, ZFileInputStream, ZMemoryInputStream>(value, stream);
}

bool OutputStreamOf(const ZVariantRef& value, IOutputStream** stream) {
    return StreamOf<IOutputStream, ZFileOutputStream, ZMemoryOutputStream, ZHashingOutputStream>(value, stream);
}

// An integer (or bool) argument, widened.
bool IntegerOf(const ZVariantRef& value, int64_t* result) {
    const TypeID type = PlainType(value);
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
    const TypeID type = PlainType(value);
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
    const TypeID type = PlainType(value);
    if (type == TypeOf<ZString>()) {
        *text = *static_cast<const ZString*>(value.GetData());
        return true;
    }
    if (type == TypeOf<TStringLiteral>()) {
        *text = ZString::FromCString(static_cast<const char*>(value.GetData()));
        return true;
    }
    if (PointeeOf(value) == TypeOf<char>()) {
        const char* characters = *static_cast<const char* const*>(value.GetData());
        if (characters == nullptr) return false;
        *text = ZString::FromCString(characters);
        return true;
    }
    return false;
}

// The address a pointer argument (of any pointer type, or a string literal) holds.
bool AddressOf(const ZVariantRef& value, const uint8_t** address) {
    if (PlainType(value) == TypeOf<TStringLiteral>()) {
        *address = static_cast<const uint8_t*>(value.GetData());
        return true;
    }
    if (PointeeOf(value) == nullptr) return false;
    *address = *static_cast<const uint8_t* const*>(value.GetData());
    return true;
}

// ---- the factories ----------------------------------------------------------------------------

IComponentInterface* CreateFileStream(const SComponentArguments& arguments, bool output) {
    const char* name = output ? "FileOutputStream" : "FileInputStream";
    const ZVariantRef* pathArgument = Argument(arguments, 0);
    ZString path;
    if (pathArgument == nullptr || !TextOf(*pathArgument, &path)) return Refuse(name, "argument 1 must be the path");
    if (output) return ZFileOutputStream::Create(path);
    return ZFileInputStream::Create(path);
}

bool ByteSwapOf(const SComponentArguments& arguments, bool* byteSwap) {
    *byteSwap = true;
    const ZVariantRef* flag = Argument(arguments, 1);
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
    const ZVariantRef* streamArgument = Argument(arguments, 0);
    IInputStream* stream = nullptr;
    if (streamArgument == nullptr || !InputStreamOf(*streamArgument, &stream) || stream == nullptr)
        return Refuse("BinaryReader", "argument 1 must be an input stream");
    bool byteSwap = true;
    if (!ByteSwapOf(arguments, &byteSwap)) return Refuse("BinaryReader", "argument 2 must be the byte-swap flag");
    return ZBinaryReader::Create(stream, byteSwap);
}

IComponentInterface* CreateBinaryWriterComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = Argument(arguments, 0);
    IOutputStream* stream = nullptr;
    if (streamArgument == nullptr || !OutputStreamOf(*streamArgument, &stream) || stream == nullptr)
        return Refuse("BinaryWriter", "argument 1 must be an output stream");
    bool byteSwap = true;
    if (!ByteSwapOf(arguments, &byteSwap)) return Refuse("BinaryWriter", "argument 2 must be the byte-swap flag");
    return ZBinaryWriter::Create(stream, byteSwap);
}

IComponentInterface* CreateTextReaderComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = Argument(arguments, 0);
    IInputStream* stream = nullptr;
    if (streamArgument == nullptr || !InputStreamOf(*streamArgument, &stream) || stream == nullptr)
        return Refuse("TextReader", "argument 1 must be an input stream");
    int64_t bufferSize = ZTextReader::kDefaultBufferSize;
    const ZVariantRef* sizeArgument = Argument(arguments, 1);
    if (sizeArgument != nullptr && !IntegerOf(*sizeArgument, &bufferSize))
        return Refuse("TextReader", "argument 2 must be the buffer size");
    if (bufferSize > ZTextReader::kMaxBufferSize) bufferSize = ZTextReader::kMaxBufferSize;
    return ZTextReader::Create(stream, static_cast<int32_t>(bufferSize));
}

IComponentInterface* CreateTextWriterComponent(const SComponentArguments& arguments) {
    const ZVariantRef* streamArgument = Argument(arguments, 0);
    IOutputStream* stream = nullptr;
    if (streamArgument == nullptr || !OutputStreamOf(*streamArgument, &stream) || stream == nullptr)
        return Refuse("TextWriter", "argument 1 must be an output stream");
    return ZTextWriter::Create(stream);
}

IComponentInterface* CreateMemoryOutputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* arrayArgument = Argument(arguments, 0);
    TArray<uint8_t>* bytes = nullptr;
    TArray<char>* characters = nullptr;
    if (arrayArgument == nullptr) return Refuse("MemoryOutputStream", "argument 1 must be the byte array");
    if (ObjectOf(*arrayArgument, &characters)) {
        // The same array layout: characters are appended as bytes.
        bytes = reinterpret_cast<TArray<uint8_t>*>(characters);
    } else if (!ObjectOf(*arrayArgument, &bytes)) {
        return Refuse("MemoryOutputStream", "argument 1 must be the byte array");
    }
    float growth = ZMemoryOutputStream::kDefaultGrowthFactor;
    const ZVariantRef* growthArgument = Argument(arguments, 1);
    if (growthArgument != nullptr && !FloatOf(*growthArgument, &growth))
        return Refuse("MemoryOutputStream", "argument 2 must be the growth factor");
    int64_t extra = 0;
    const ZVariantRef* extraArgument = Argument(arguments, 2);
    if (extraArgument != nullptr && (!IntegerOf(*extraArgument, &extra) || extra < 0 || extra > int64_t(UINT32_MAX)))
        return Refuse("MemoryOutputStream", "argument 3 must be the extra growth (0 to 4294967295)");
    return ZMemoryOutputStream::Create(bytes, growth, static_cast<uint32_t>(extra));
}

IComponentInterface* CreateHashingOutputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* targetArgument = Argument(arguments, 0);
    IOutputStream* target = nullptr;
    if (targetArgument != nullptr && !OutputStreamOf(*targetArgument, &target))
        return Refuse("HashingOutputStream", "argument 1 must be the target output stream");
    return ZHashingOutputStream::Create(target);
}

IComponentInterface* CreateMemoryInputStreamComponent(const SComponentArguments& arguments) {
    const ZVariantRef* first = Argument(arguments, 0);
    const ZVariantRef* second = Argument(arguments, 1);
    if (first == nullptr) return Refuse("MemoryInputStream", "argument 1 must be the memory");
    SMemoryRange* range = nullptr;
    if (ObjectOf(*first, &range)) {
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
