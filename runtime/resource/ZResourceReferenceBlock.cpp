#include "runtime/resource/ZResourceReferenceBlock.h"

#include <cstring>

#include "system/serializer/SerializerSupport.h"
#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ResourceReferenceWord.h"

namespace {

uint32_t LoadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t LoadU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

bool IsSegmentEnd(char c) { return c == '/' || c == '\\' || c == '[' || c == ']' || c == ':'; }

// Reads count zero-terminated names starting at position; false when one runs past the end or is
// unsafe.
bool ReadNames(const uint8_t* block, uint32_t size, uint32_t position, uint32_t count, TArray<ZString>& names,
               ZString& error) {
    names.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const void* end = position < size ? std::memchr(block + position, 0, size - position) : nullptr;
        if (end == nullptr) {
            error = serializer::FormatText("reference name %u runs past the end of its block", i);
            return false;
        }
        const uint32_t length = uint32_t(static_cast<const uint8_t*>(end) - (block + position));
        const char* name = reinterpret_cast<const char*>(block + position);
        if (!ZResourceReferenceBlock::IsSafeResourcePath(name, length)) {
            error = serializer::FormatText("reference name %u climbs out of its folder (\"..\")", i);
            return false;
        }
        names.PushBack(ZString::FromBytes(name, length).ToLower());
        position += length + 1;
    }
    return true;
}

} // namespace

uint8_t ZResourceReferenceBlock::ConvertStoredFlagByte(uint8_t stored) {
    if ((stored & 0x44) != 0) return MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);
    if ((stored & 0x80) != 0) return MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
    return MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);
}

uint8_t ZResourceReferenceBlock::ConvertStoredFlagWord(uint32_t stored) {
    if ((stored & 0x44000000u) != 0) return MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);
    if ((stored & 0x80000000u) != 0) return MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
    return MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);
}

bool ZResourceReferenceBlock::IsSafeResourcePath(const char* path, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || IsSegmentEnd(path[i])) {
            if (i - start == 2 && path[start] == '.' && path[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    return true;
}

bool ZResourceReferenceBlock::Read(const uint8_t* block, uint32_t size, TArray<uint8_t>& flags,
                                   TArray<ZRuntimeResourceID>& ids, ZString& error) {
    if (size == 0) return true;
    if (size < 4) {
        error = serializer::FormatText("reference block of %u bytes has no count word", size);
        return false;
    }
    const uint32_t word = LoadU32(block);
    const uint32_t n = word & package_format::kReferenceCountMask;
    const bool raw = (word & package_format::kReferenceRawFlagsBit) != 0;
    const bool byId = (word & package_format::kReferenceIdsBit) != 0;
    const uint64_t available = uint64_t(size) - 4;
    // What the fixed parts of the layout need, before anything is allocated.
    uint64_t fixed = 0;
    if (raw && byId) fixed = 9 * uint64_t(n);
    else if (raw) fixed = uint64_t(n) * 2; // flag bytes and at least a zero byte per name
    else if (byId) fixed = 9 * uint64_t(n);
    else fixed = package_format::kReferenceFlagWordGap + 5 * uint64_t(n);
    if (fixed > available) {
        error = serializer::FormatText("reference block of %u bytes cannot hold its %u references", size, n);
        return false;
    }

    const uint8_t* body = block + 4;
    TArray<uint8_t> newFlags;
    TArray<ZRuntimeResourceID> newIds;
    newFlags.Reserve(n);
    newIds.Reserve(n);
    TArray<ZString> names;
    if (raw) {
        for (uint32_t i = 0; i < n; ++i) newFlags.PushBack(body[i]);
        if (byId) {
            for (uint32_t i = 0; i < n; ++i) newIds.PushBack(ZRuntimeResourceID::FromUInt64(LoadU64(body + n + 8 * uint64_t(i))));
        } else if (!ReadNames(block, size, 4 + n, n, names, error)) {
            return false;
        }
    } else if (byId) {
        for (uint32_t i = 0; i < n; ++i) newIds.PushBack(ZRuntimeResourceID::FromUInt64(LoadU64(body + 8 * uint64_t(i))));
        for (uint32_t i = 0; i < n; ++i) newFlags.PushBack(ConvertStoredFlagByte(body[8 * uint64_t(n) + i]));
    } else {
        const uint8_t* words = body + package_format::kReferenceFlagWordGap;
        for (uint32_t i = 0; i < n; ++i) newFlags.PushBack(ConvertStoredFlagWord(LoadU32(words + 4 * uint64_t(i))));
        if (!ReadNames(block, size, 4 + package_format::kReferenceFlagWordGap + 4 * n, n, names, error)) return false;
    }
    if (!names.IsEmpty()) ZRuntimeResourceID::FromResourceIDList(names, newIds);
    for (uint32_t i = 0; i < n; ++i) {
        flags.PushBack(newFlags[i]);
        ids.PushBack(newIds[i]);
    }
    return true;
}
