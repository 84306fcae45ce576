#include "system/serializer/ZTypedStreamReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/serializer/SerializerSupport.h"

using serializer::InfoOf;

namespace {

constexpr uint64_t kMinSizeUnknown = ~0ull;
constexpr uint64_t kMinSizeInProgress = ~0ull - 1;
constexpr uint64_t kMinSizeCap = 1ull << 32;

uint64_t AddCapped(uint64_t a, uint64_t b) { return a + b > kMinSizeCap ? kMinSizeCap : a + b; }

// Strings up to this length are read through a buffer on the stack.
constexpr uint32_t kStackStringLength = 1024;
// A long string is read in steps of this many bytes, so that a length the stream can't back
// takes no more memory than the bytes actually there.
constexpr uint32_t kStringStep = 1u << 20;
// Arrays grow in steps as their elements arrive, starting with room for this many.
constexpr uint32_t kFirstElementStep = 256;

} // namespace

ZTypedStreamReader::ZTypedStreamReader(IInputStream* stream) : m_pStream(stream) {
    GetTypeRegistry(); // the core types must be registered before names are looked up
    m_aStrings.Reserve(32);
    m_aTypes.Reserve(32);
    m_aClasses.Reserve(32);
    m_aContainers.Reserve(32);
}

// ---- failures ---------------------------------------------------------------------------------

// The failure paths and the buffers they format into stay out of the frames of the recursive
// readers, which a deep stream stacks up to kMaxDepth times.
[[gnu::noinline, gnu::cold]] bool ZTypedStreamReader::Fail(const char* format, ...) {
    if (!m_bFailed) {
        m_bFailed = true;
        char reason[400];
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, sizeof reason, format, args);
        va_end(args);
        m_sError = serializer::FormatText("typed value stream: %s (at byte %llu)", reason,
                                          static_cast<unsigned long long>(m_nBytesRead));
    }
    return false;
}

// ---- bytes ------------------------------------------------------------------------------------

int64_t ZTypedStreamReader::Remaining() {
    if (m_nStreamSize < 0) return -1;
    const int64_t remaining = m_nStreamSize - int64_t(m_nBytesRead);
    return remaining > 0 ? remaining : 0;
}

bool ZTypedStreamReader::ReadBytes(void* destination, uint64_t count) {
    if (m_bFailed) return false;
    auto* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        const int64_t step = count > 0x40000000ull ? 0x40000000 : int64_t(count);
        const int64_t n = m_pStream->Read(out, step);
        if (n <= 0) return Fail("the stream ends in the middle of a value");
        out += n;
        count -= uint64_t(n);
        m_nBytesRead += uint64_t(n);
    }
    return true;
}

[[gnu::noinline]] bool ZTypedStreamReader::SkipBytes(uint64_t count) {
    uint8_t scratch[256];
    while (count > 0) {
        const uint64_t step = count < sizeof scratch ? count : sizeof scratch;
        if (!ReadBytes(scratch, step)) return false;
        count -= step;
    }
    return true;
}

bool ZTypedStreamReader::ReadU32(uint32_t& out) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    out = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool ZTypedStreamReader::ReadU8(uint8_t& out) { return ReadBytes(&out, 1); }

bool ZTypedStreamReader::CountValue() {
    ++m_nValueCount;
    const uint64_t known = m_nStreamSize > 0 ? uint64_t(m_nStreamSize) : 0;
    const uint64_t bytes = m_nBytesRead > known ? m_nBytesRead : known;
    if (m_nValueCount > bytes * kValuesPerByte + kValueAllowance) {
        return Fail("the stream describes more values than its size can hold");
    }
    return true;
}

bool ZTypedStreamReader::CountElementBytes(uint64_t bytes) {
    m_nElementBytes += bytes;
    const uint64_t known = m_nStreamSize > 0 ? uint64_t(m_nStreamSize) : 0;
    const uint64_t read = m_nBytesRead > known ? m_nBytesRead : known;
    if (m_nElementBytes > read * kElementBytesPerByte + kElementBytesAllowance) {
        return Fail("the stream's containers would take more memory than its size can justify");
    }
    return true;
}

// ---- strings and types ------------------------------------------------------------------------

[[gnu::noinline]] bool ZTypedStreamReader::ReadString(ZString& out) {
    uint32_t word;
    if (!ReadU32(word)) return false;
    if ((word & 0x80000000u) == 0) {
        if (word >= m_aStrings.Size()) {
            return Fail("string index %u beyond the %u strings read so far", word, m_aStrings.Size());
        }
        out = m_aStrings[word];
        return true;
    }
    const uint32_t length = word & 0x7FFFFFFFu;
    if (length > ZString::kLengthMask) return Fail("string longer than a string can be");
    const int64_t remaining = Remaining();
    if (remaining >= 0 && int64_t(length) > remaining) return Fail("string runs past the end of the stream");
    if (length <= kStackStringLength) {
        char buffer[kStackStringLength];
        if (!ReadBytes(buffer, length)) return false;
        out = ZString::FromBytes(buffer, length);
    } else {
        TArray<char> buffer;
        uint32_t done = 0;
        while (done < length) {
            const uint32_t step = length - done < kStringStep ? length - done : kStringStep;
            buffer.Resize(done + step);
            if (!ReadBytes(buffer.Data() + done, step)) return false;
            done += step;
        }
        out = ZString::FromBytes(buffer.Data(), length);
    }
    m_aStrings.PushBack(out);
    return true;
}

bool ZTypedStreamReader::ReadType(STypedStreamTypeRef& out) {
    if (m_nDepth >= kMaxDepth) return Fail("type descriptions nested too deeply");
    ++m_nDepth;
    const bool ok = ReadTypeBody(out);
    --m_nDepth;
    return ok;
}

bool ZTypedStreamReader::ReadTypeBody(STypedStreamTypeRef& out) {
    uint8_t kind;
    if (!ReadU8(kind)) return false;
    if (kind == TYPEDSTREAM_KIND_REFERENCE) {
        uint32_t index;
        if (!ReadU32(index)) return false;
        if (index >= m_aTypes.Size()) {
            return Fail("type index %u beyond the %u types described so far", index, m_aTypes.Size());
        }
        out = m_aTypes[index];
        return true;
    }
    if (kind != TYPEDSTREAM_KIND_CLASS && kind != TYPEDSTREAM_KIND_CONTAINER && kind != TYPEDSTREAM_KIND_LEAF) {
        return Fail("unknown type description kind %u", unsigned(kind));
    }
    ZString name;
    if (!ReadString(name)) return false;
    const ZTypeInfo* type = name.IsEmpty() ? nullptr : GetTypeRegistry()->FindType(name);

    out.m_nKind = kind;
    out.m_sName = name;
    out.m_pType = type;
    out.m_nDescriptor = 0xFFFFFFFFu;

    if (kind == TYPEDSTREAM_KIND_CLASS) {
        // The type takes its index before its bases and properties are described, so that they
        // may refer to it; the descriptor is filled in once they are read.
        out.m_nDescriptor = m_aClasses.Size();
        m_aClasses.EmplaceBack();
        m_aTypes.PushBack(out);
        // Nested descriptions may add classes and move the table: the entry is found by index
        // for every addition.
        const uint32_t index = out.m_nDescriptor;
        uint32_t baseCount;
        if (!ReadU32(baseCount)) return false;
        const int64_t remaining = Remaining();
        if (remaining >= 0 && baseCount > uint64_t(remaining)) return Fail("base class count exceeds the stream");
        for (uint32_t i = 0; i < baseCount; ++i) {
            STypedStreamTypeRef base;
            if (!ReadType(base)) return false;
            m_aClasses[index].m_aBases.PushBack(std::move(base));
        }
        uint32_t propertyCount;
        if (!ReadU32(propertyCount)) return false;
        const int64_t rest = Remaining();
        if (rest >= 0 && uint64_t(propertyCount) * 5 > uint64_t(rest)) return Fail("property count exceeds the stream");
        for (uint32_t i = 0; i < propertyCount; ++i) {
            TPair<uint32_t, STypedStreamTypeRef> property;
            if (!ReadU32(property.m_key) || !ReadType(property.m_value)) return false;
            m_aClasses[index].m_aProperties.PushBack(std::move(property));
        }
    } else if (kind == TYPEDSTREAM_KIND_CONTAINER) {
        out.m_nDescriptor = m_aContainers.Size();
        m_aContainers.EmplaceBack();
        m_aTypes.PushBack(out);
        STypedStreamTypeRef element;
        if (!ReadType(element)) return false;
        m_aContainers[out.m_nDescriptor].m_Element = std::move(element);
    } else {
        m_aTypes.PushBack(out);
    }
    return true;
}

uint64_t ZTypedStreamReader::MinEncodedSize(const STypedStreamTypeRef& r, uint32_t depth) {
    if (r.m_nKind == TYPEDSTREAM_KIND_CONTAINER) return 4;
    if (r.m_nKind == TYPEDSTREAM_KIND_LEAF) {
        const ZTypeInfo* type = r.m_pType;
        if (type == nullptr) return 0;
        if (type->IsFundamental()) return type->m_nSize;
        if (type->IsEnum()) return 4;
        const TypeID id = type->m_pTypeID;
        if (id == TypeOf<ZString>()) return 4;
        if (id == TypeOf<TypeID>() || id == TypeOf<ZVariant>()) return 1;
        return 0;
    }
    // Classes may refer to classes described before them in chains of any length: past the
    // nesting limit the bound simply stops growing.
    if (r.m_nKind != TYPEDSTREAM_KIND_CLASS || r.m_nDescriptor >= m_aClasses.Size() || depth >= kMaxDepth) return 0;
    const uint32_t index = r.m_nDescriptor;
    const uint64_t memo = m_aClasses[index].m_nMinSize;
    if (memo == kMinSizeInProgress) return 0; // a class that holds itself: what is summed so far is the bound
    if (memo != kMinSizeUnknown) return memo;
    m_aClasses[index].m_nMinSize = kMinSizeInProgress;
    uint64_t size = 0;
    // Entries are read by index: the table does not change here, but the references are copied
    // to keep the loop independent of that.
    for (uint32_t i = 0; i < m_aClasses[index].m_aBases.Size(); ++i) {
        const STypedStreamTypeRef base = m_aClasses[index].m_aBases[i];
        size = AddCapped(size, MinEncodedSize(base, depth + 1));
    }
    for (uint32_t i = 0; i < m_aClasses[index].m_aProperties.Size(); ++i) {
        const STypedStreamTypeRef property = m_aClasses[index].m_aProperties[i].m_value;
        size = AddCapped(size, MinEncodedSize(property, depth + 1));
    }
    m_aClasses[index].m_nMinSize = size;
    return size;
}

// ---- values -----------------------------------------------------------------------------------

ZVariant ZTypedStreamReader::ReadTypedValue() {
    ZVariant result;
    if (m_pStream == nullptr) {
        Fail("no input stream");
        return result;
    }
    const int64_t size = m_pStream->GetSize();
    const int64_t position = m_pStream->GetPosition();
    m_nStreamSize = size >= 0 && position >= 0 && size >= position ? size - position : -1;

    uint32_t version;
    if (!ReadU32(version)) return result;
    if (version != kTypedStreamVersion) {
        Fail("format version %u is not %u", version, kTypedStreamVersion);
        return result;
    }
    STypedStreamTypeRef root;
    if (!ReadType(root)) return result;
    if (root.m_pType == nullptr) {
        // Read past the value when its description allows; the result is void either way.
        ReadValue(nullptr, root);
        Fail("the root type is not registered: '%.256s'", root.m_sName.CStr());
        return result;
    }
    if (root.m_pType->m_pTypeID != TypeOf<TStringLiteral>()) result.SetDefault(root.m_pType->m_pTypeID);
    if (result.IsEmpty() && root.m_pType->m_pTypeID != TypeOf<void>()) {
        Fail("can't construct a value of the root type '%.256s'", root.m_sName.CStr());
        return result;
    }
    if (!ReadValue(result.GetData(), root)) result.Reset();
    return result;
}

bool ZTypedStreamReader::ReadValue(void* destination, const STypedStreamTypeRef& r) {
    if (m_bFailed) return false;
    if (m_nDepth >= kMaxDepth) return Fail("values nested too deeply");
    if (!CountValue()) return false;
    ++m_nDepth;
    bool ok;
    switch (r.m_nKind) {
    case TYPEDSTREAM_KIND_CLASS: ok = ReadClassValue(destination, r); break;
    case TYPEDSTREAM_KIND_CONTAINER: ok = ReadContainerValue(destination, r); break;
    case TYPEDSTREAM_KIND_LEAF: ok = ReadLeafValue(destination, r); break;
    default: ok = Fail("value of an undescribed type"); break;
    }
    --m_nDepth;
    return ok;
}

bool ZTypedStreamReader::ReadClassValue(void* destination, const STypedStreamTypeRef& r) {
    if (r.m_nDescriptor >= m_aClasses.Size()) return Fail("class value without description");
    const uint32_t index = r.m_nDescriptor;
    const ZClassTypeInfo* current = r.m_pType != nullptr ? r.m_pType->AsClass() : nullptr;
    if (destination == nullptr) current = nullptr;
    char* object = static_cast<char*>(destination);

    // Values may describe further types, which can move the tables: entries are taken by index
    // and copied before anything is read.
    const uint32_t baseCount = m_aClasses[index].m_aBases.Size();
    for (uint32_t i = 0; i < baseCount; ++i) {
        const STypedStreamTypeRef base = m_aClasses[index].m_aBases[i];
        void* target = nullptr;
        if (current != nullptr && base.m_pType != nullptr) {
            for (uint32_t j = 0; j < current->m_nBaseCount; ++j) {
                if (InfoOf(current->m_pBases[j].m_pType) == base.m_pType) {
                    target = object + current->m_pBases[j].m_nOffset;
                    break;
                }
            }
        }
        if (!ReadValue(target, base)) return false;
    }

    if (current != nullptr) {
        for (uint32_t j = 0; j < current->m_nMemberCount; ++j) {
            const STypeMember& member = current->m_pMembers[j];
            const ZTypeInfo* memberType = InfoOf(member.m_pType);
            // bool is left out: 0xFE is no value a bool can hold.
            if (memberType != nullptr && (memberType->IsFundamental() || memberType->IsEnum()) &&
                memberType->m_pTypeID != TypeOf<bool>()) {
                std::memset(object + member.m_nOffset, kTypedStreamFill, memberType->m_nSize);
            }
        }
    }

    const uint32_t propertyCount = m_aClasses[index].m_aProperties.Size();
    for (uint32_t i = 0; i < propertyCount; ++i) {
        const uint32_t id = m_aClasses[index].m_aProperties[i].m_key;
        const STypedStreamTypeRef property = m_aClasses[index].m_aProperties[i].m_value;
        void* target = nullptr;
        if (current != nullptr && property.m_pType != nullptr) {
            for (uint32_t j = 0; j < current->m_nMemberCount; ++j) {
                const STypeMember& member = current->m_pMembers[j];
                if (member.m_nID != id) continue;
                if (InfoOf(member.m_pType) == property.m_pType) target = object + member.m_nOffset;
                break;
            }
        }
        if (!ReadValue(target, property)) return false;
    }
    return true;
}

bool ZTypedStreamReader::DropElements(const STypedStreamTypeRef& element, uint32_t count) {
    for (uint32_t j = 0; j < count; ++j) {
        if (!ReadValue(nullptr, element)) return false;
    }
    return true;
}

bool ZTypedStreamReader::ReadContainerValue(void* destination, const STypedStreamTypeRef& r) {
    if (r.m_nDescriptor >= m_aContainers.Size()) return Fail("container value without description");
    STypedStreamTypeRef element = m_aContainers[r.m_nDescriptor].m_Element;
    uint32_t count;
    if (!ReadU32(count)) return false;
    const uint64_t elementMinSize = MinEncodedSize(element);
    const int64_t remaining = Remaining();
    if (remaining >= 0 && elementMinSize > 0 && uint64_t(count) * elementMinSize > uint64_t(remaining)) {
        return Fail("element count %u exceeds what the rest of the stream can hold", count);
    }

    const ZTypeInfo* type = r.m_pType;
    if (destination == nullptr || type == nullptr || (type->m_nFlags & TYPEINFO_CONTAINER) == 0) {
        return DropElements(element, count);
    }
    const ZArrayTypeInfo* array = type->AsArray();
    const ZMapTypeInfo* map = type->AsMap();
    const SContainerOperations* operations =
        array != nullptr ? array->m_pContainerOperations : map != nullptr ? map->m_pContainerOperations : nullptr;
    const ZTypeInfo* elementType =
        InfoOf(array != nullptr ? array->m_pElementType : map != nullptr ? map->m_pPairType : nullptr);
    if (operations == nullptr || elementType == nullptr || elementType->m_nSize == 0) {
        return DropElements(element, count);
    }
    if (element.m_pType != elementType) {
        // A class the stream could not name (the key/value pairs of maps have no registered
        // name) is read into the current element type: its members still match by id and type.
        const bool unnamedClass = element.m_nKind == TYPEDSTREAM_KIND_CLASS && element.m_pType == nullptr &&
                                  element.m_sName.IsEmpty() && elementType->IsClass();
        if (!unnamedClass) return DropElements(element, count);
        element.m_pType = elementType;
    }

    if (array != nullptr && array->m_pResize != nullptr) {
        // The array grows as its elements arrive, so that a count the stream can't back costs
        // no more than the elements actually read.
        const uint32_t elementSize = elementType->m_nSize;
        uint32_t allocated = count < kFirstElementStep ? count : kFirstElementStep;
        if (!CountElementBytes(uint64_t(allocated) * elementSize)) return false;
        array->m_pResize(destination, allocated);
        for (uint32_t j = 0; j < count; ++j) {
            if (j == allocated) {
                const uint32_t grown = allocated > count - allocated ? count : allocated * 2;
                if (!CountElementBytes(uint64_t(grown - allocated) * elementSize)) return false;
                array->m_pResize(destination, grown);
                allocated = grown;
            }
            char* first = static_cast<char*>(operations->m_pBegin(destination));
            // A ZVariant element is read as a variant: it receives the stored type and value.
            if (!ReadValue(first + uint64_t(j) * elementSize, element)) return false;
        }
        return true;
    }

    // Other containers: each element is built in a temporary and handed to the set operation.
    operations->m_pClear(destination);
    const uint32_t limit = operations->m_pCount(destination);
    const STypeOperations* elementOperations = elementType->m_pOperations;
    if (elementOperations == nullptr || elementOperations->m_pConstruct == nullptr) {
        return DropElements(element, count);
    }
    const size_t alignment = (elementType->m_nAlignment & 0xFF) < 16 ? 16 : (elementType->m_nAlignment & 0xFF);
    void* temporary = MemAllocAligned(elementType->m_nSize, alignment);
    if (temporary == nullptr) return Fail("out of memory for a container element");
    bool ok = true;
    for (uint32_t j = 0; j < count && ok; ++j) {
        if (limit != 0 && j >= limit) {
            ok = ReadValue(nullptr, element);
            continue;
        }
        ok = CountElementBytes(elementType->m_nSize);
        if (!ok) break;
        elementOperations->m_pConstruct(temporary);
        ok = ReadValue(temporary, element);
        if (ok) {
            const ZVariantRef source = elementType->m_pTypeID == TypeOf<ZVariant>()
                                           ? ZVariantRef(*static_cast<const ZVariant*>(temporary))
                                           : ZVariantRef(elementType->m_pTypeID, temporary);
            operations->m_pSet(destination, source, j);
        }
        if (elementOperations->m_pDestruct != nullptr) elementOperations->m_pDestruct(temporary);
    }
    MemFree(temporary);
    return ok;
}

bool ZTypedStreamReader::ReadLeafValue(void* destination, const STypedStreamTypeRef& r) {
    const ZTypeInfo* type = r.m_pType;
    if (type == nullptr) {
        return Fail("can't read or skip a value of an unregistered type '%.256s'", r.m_sName.CStr());
    }
    if (type->IsFundamental()) {
        if (destination == nullptr) return SkipBytes(type->m_nSize);
        if (!ReadBytes(destination, type->m_nSize)) return false;
        // A bool holds 0 or 1 whatever the stored byte says.
        if (type->m_pTypeID == TypeOf<bool>()) *static_cast<uint8_t*>(destination) = *static_cast<uint8_t*>(destination) != 0;
        return true;
    }
    if (const ZEnumTypeInfo* info = type->AsEnum()) {
        ZString name;
        if (!ReadString(name)) return false;
        if (destination == nullptr) return true;
        for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry; ++entry) {
            if (entry->m_pName == nullptr || !name.EqualsCString(entry->m_pName)) continue;
            const int32_t value = entry->m_nValue;
            switch (type->m_nSize) {
            case 1: *static_cast<int8_t*>(destination) = int8_t(value); break;
            case 2: *static_cast<int16_t*>(destination) = int16_t(value); break;
            case 4: *static_cast<int32_t*>(destination) = value; break;
            default: break;
            }
            break;
        }
        return true;
    }
    const TypeID id = type->m_pTypeID;
    if (id == TypeOf<ZString>()) {
        ZString text;
        if (!ReadString(text)) return false;
        if (destination != nullptr) *static_cast<ZString*>(destination) = text;
        return true;
    }
    if (id == TypeOf<TypeID>()) {
        STypedStreamTypeRef referenced;
        if (!ReadType(referenced)) return false;
        if (referenced.m_pType == nullptr) {
            return Fail("a type id names an unregistered type '%.256s'", referenced.m_sName.CStr());
        }
        if (destination != nullptr) *static_cast<TypeID*>(destination) = referenced.m_pType->m_pTypeID;
        return true;
    }
    if (id == TypeOf<ZVariant>()) {
        STypedStreamTypeRef held;
        if (!ReadType(held)) return false;
        const bool isVoid = held.m_pType != nullptr && held.m_pType->m_pTypeID == TypeOf<void>();
        auto* variant = static_cast<ZVariant*>(destination);
        if (isVoid) {
            if (variant != nullptr) variant->Reset();
            return true;
        }
        // A string literal's value is the address of text in the program: none can be read.
        if (variant == nullptr || held.m_pType == nullptr || held.m_pType->m_pTypeID == TypeOf<TStringLiteral>()) {
            return ReadValue(nullptr, held);
        }
        variant->SetDefault(held.m_pType->m_pTypeID);
        if (variant->IsEmpty()) return ReadValue(nullptr, held); // a type that can't be constructed
        return ReadValue(variant->GetData(), held);
    }
    // Any other type has no stored value.
    return true;
}
