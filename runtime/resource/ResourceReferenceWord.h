#pragma once
// Reference words and flag bytes: how the resource table records the references from one
// resource to others.
//
// Flag byte: bits 0-4 sub-flags (0x1F for references read from the id and flag-word layouts of a
// reference block), bit 5 held (the entry holds a counted reference on the target), bits 6-7 the
// kind: 0 install dependency (must be Valid before the owner installs; held while the owner
// lives), 1 load dependency (loaded with the owner, released once it is installed), 2 weak
// reference (neither loaded nor held).
//
// Word (uint32): bits 0-7 the flag byte, bit 8 the sign of the target, bits 9-31 its magnitude.
// A target of 0 or more is a table index, -1 the null reference, -2 or less an unresolved
// reference whose id is element (minus the target) of the table's unresolved ids.
#include <cstdint>

enum EResourceReferenceKind : uint8_t {
    RESOURCE_REFERENCE_INSTALL_DEPENDENCY = 0,
    RESOURCE_REFERENCE_LOAD_DEPENDENCY = 1,
    RESOURCE_REFERENCE_WEAK = 2,
};

inline constexpr uint8_t kResourceReferenceSubFlags = 0x1F;
inline constexpr uint8_t kResourceReferenceHeld = 0x20;
inline constexpr int32_t kResourceReferenceNull = -1;

// The flag byte of a reference of the kind with all sub-flags set, as reference blocks give.
constexpr uint8_t MakeResourceReferenceFlags(EResourceReferenceKind kind) {
    return uint8_t((uint32_t(kind) << 6) | kResourceReferenceSubFlags);
}
constexpr EResourceReferenceKind GetResourceReferenceKind(uint8_t flags) { return EResourceReferenceKind(flags >> 6); }

constexpr uint32_t MakeResourceReferenceWord(int32_t target, uint8_t flags) {
    const uint32_t magnitude = target < 0 ? uint32_t(-int64_t(target)) : uint32_t(target);
    return (magnitude << 9) | (target < 0 ? 0x100u : 0u) | flags;
}
constexpr int32_t GetResourceReferenceTarget(uint32_t word) {
    const int32_t magnitude = int32_t(word >> 9);
    return (word & 0x100u) != 0 ? -magnitude : magnitude;
}
constexpr uint8_t GetResourceReferenceFlags(uint32_t word) { return uint8_t(word); }
constexpr uint32_t SetResourceReferenceFlags(uint32_t word, uint8_t flags) { return (word & ~0xFFu) | flags; }
constexpr uint32_t SetResourceReferenceTarget(uint32_t word, int32_t target) {
    return MakeResourceReferenceWord(target, GetResourceReferenceFlags(word));
}

static_assert(GetResourceReferenceTarget(MakeResourceReferenceWord(-1, 0x1F)) == -1);
static_assert(GetResourceReferenceTarget(MakeResourceReferenceWord(-5, 0)) == -5);
static_assert(GetResourceReferenceTarget(MakeResourceReferenceWord(4194303, 0xFF)) == 4194303);
static_assert(MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK) == 0x9F);

// A four-letter resource type: the bytes of the code, first letter most significant ("TEMP" is
// 0x54454D50).
constexpr uint32_t MakeResourceType(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}
static_assert(MakeResourceType("GIDX") == 0x47494458u);
