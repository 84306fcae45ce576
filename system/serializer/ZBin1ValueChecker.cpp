#include "system/serializer/ZBin1ValueChecker.h"

#include <cstdarg>
#include <cstring>

#include "runtime/core/reflection/ZTypeInfo.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/Bin1Types.h"
#include "system/serializer/SerializerSupport.h"

using bin1::EValueKind;
using serializer::InfoOf;

namespace {

constexpr uint64_t kStringLengthMask = 0x3FFFFFFFu;

const char* NameOf(const ZTypeInfo* type) { return type->m_pName != nullptr ? type->m_pName : "?"; }

// True when no bit of [first, first + count) is set in the bitmap.
bool BitsClear(const uint64_t* bits, uint64_t first, uint64_t count) {
    while (count != 0) {
        const uint64_t word = first >> 6;
        const uint64_t bit = first & 63;
        const uint64_t take = count < 64 - bit ? count : 64 - bit;
        const uint64_t mask = (take == 64 ? ~0ull : ((1ull << take) - 1)) << bit;
        if ((bits[word] & mask) != 0) return false;
        first += take;
        count -= take;
    }
    return true;
}

void SetBits(uint64_t* bits, uint64_t first, uint64_t count) {
    while (count != 0) {
        const uint64_t word = first >> 6;
        const uint64_t bit = first & 63;
        const uint64_t take = count < 64 - bit ? count : 64 - bit;
        bits[word] |= (take == 64 ? ~0ull : ((1ull << take) - 1)) << bit;
        first += take;
        count -= take;
    }
}

bool AllZero(const uint8_t* bytes, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

} // namespace

ZBin1ValueChecker::ZBin1ValueChecker(uint8_t* data, uint64_t size, const TArray<TypeID>& imageTypes)
    : m_pData(data), m_nSize(size), m_aImageTypes(imageTypes) {}

bool ZBin1ValueChecker::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_sError = serializer::FormatText(format, args);
    va_end(args);
    return false;
}

bool ZBin1ValueChecker::InBlock(const uint8_t* at, uint64_t length) const {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(m_pData);
    const uintptr_t p = reinterpret_cast<uintptr_t>(at);
    return p >= begin && p - begin <= m_nSize && length <= m_nSize - (p - begin);
}

bool ZBin1ValueChecker::IsImageType(TypeID type) const {
    uint32_t low = 0;
    uint32_t high = m_aImageTypes.Size();
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (m_aImageTypes[middle] == type) return true;
        if (reinterpret_cast<uintptr_t>(m_aImageTypes[middle]) < reinterpret_cast<uintptr_t>(type)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

bool ZBin1ValueChecker::Claim(const uint8_t* at, uint64_t length, const ZTypeInfo* type) {
    if (length == 0) return true;
    const uint64_t first = OffsetOf(at);
    if (!BitsClear(m_aClaimed.Data(), first, length))
        return Fail("BIN1 image: the %s at offset %llu overlaps another value", NameOf(type), (unsigned long long)first);
    SetBits(m_aClaimed.Data(), first, length);
    return true;
}

bool ZBin1ValueChecker::FirstVisit(const uint8_t* at, const ZTypeInfo* type) {
    const TPair<uint64_t, uint64_t> key{reinterpret_cast<uint64_t>(at), reinterpret_cast<uint64_t>(type)};
    if (m_Visited.FindValue(key) != nullptr) return false;
    m_Visited.Insert(key, 1);
    return true;
}

bool ZBin1ValueChecker::IsPlain(const ZTypeInfo* type) {
    // Arrays ask about one element type again and again.
    if (type == m_pLastPlainQuery) return m_bLastPlainAnswer;
    const uint64_t key = reinterpret_cast<uint64_t>(type);
    if (const uint8_t* known = m_PlainTypes.FindValue(key)) {
        if (*known != 3) {
            m_pLastPlainQuery = type;
            m_bLastPlainAnswer = *known == 1;
        }
        return *known == 1;
    }
    m_PlainTypes.Insert(key, 3); // a type that contains itself is not plain
    bool plain = false;
    switch (bin1::KindOf(type)) {
    case EValueKind::Scalar:
        plain = type->m_pTypeID->m_nBasicType != BASICTYPE_BOOL;
        break;
    case EValueKind::Class: {
        const ZClassTypeInfo* info = type->AsClass();
        plain = true;
        for (uint32_t i = 0; plain && i < info->m_nBaseCount; ++i) {
            const ZTypeInfo* base = InfoOf(info->m_pBases[i].m_pType);
            plain = base != nullptr && IsPlain(base);
        }
        for (uint32_t i = 0; plain && i < info->m_nMemberCount; ++i) {
            const ZTypeInfo* member = InfoOf(info->m_pMembers[i].m_pType);
            plain = member != nullptr && IsPlain(member);
        }
        break;
    }
    case EValueKind::FixedArray: {
        const ZTypeInfo* element = InfoOf(type->AsArray()->m_pElementType);
        plain = element != nullptr && element->m_nSize != 0 && IsPlain(element);
        break;
    }
    default:
        break;
    }
    m_PlainTypes.Insert(key, plain ? 1 : 2);
    m_pLastPlainQuery = type;
    m_bLastPlainAnswer = plain;
    return plain;
}

bool ZBin1ValueChecker::Visit(uint8_t* v, const ZTypeInfo* type) {
    switch (bin1::KindOf(type)) {
    case EValueKind::Variant: {
        if (!Claim(v, 16, type)) return false;
        const TypeID held = reinterpret_cast<TypeID>(bin1::LoadU64(v));
        if (!IsImageType(held))
            return Fail("BIN1 image: the variant at offset %llu has a type the image does not name",
                        (unsigned long long)OffsetOf(v));
        uint8_t* value = reinterpret_cast<uint8_t*>(bin1::LoadU64(v + 8));
        const ZTypeInfo* info = InfoOf(held);
        if (info == nullptr || held == TypeOf<void>()) {
            // An empty variant, or one whose type name is unknown here: its pointer stays, but
            // only into the block.
            if (value != nullptr && !InBlock(value, 0))
                return Fail("BIN1 image: the variant at offset %llu points outside the data block",
                            (unsigned long long)OffsetOf(v));
            return true;
        }
        if (value == nullptr)
            return Fail("BIN1 image: the variant at offset %llu holds a %s without a value",
                        (unsigned long long)OffsetOf(v), NameOf(info));
        if (!InBlock(value, info->m_nSize) || reinterpret_cast<uintptr_t>(value) % bin1::AlignmentOf(info) != 0)
            return Fail("BIN1 image: the %s of the variant at offset %llu does not lie aligned inside the data block",
                        NameOf(info), (unsigned long long)OffsetOf(v));
        if (FirstVisit(value, info)) m_aWork.PushBack(SWorkItem{value, info});
        return true;
    }
    case EValueKind::String: {
        if (!Claim(v, 16, type)) return false;
        const uint64_t length = bin1::LoadU32(v) & kStringLengthMask;
        const uint8_t* characters = reinterpret_cast<const uint8_t*>(bin1::LoadU64(v + 8));
        if (characters == nullptr || !InBlock(characters, length + 1))
            return Fail("BIN1 image: the characters of the string at offset %llu lie outside the data block",
                        (unsigned long long)OffsetOf(v));
        if (characters[length] != 0)
            return Fail("BIN1 image: the string at offset %llu does not end with a zero byte",
                        (unsigned long long)OffsetOf(v));
        m_aCharacterRuns.PushBack(TPair<const uint8_t*, uint64_t>{characters, length + 1});
        bin1::StoreU32(v, uint32_t(length) | bin1::kBorrowedStringBit);
        return true;
    }
    case EValueKind::TypeIdentity: {
        if (!Claim(v, 8, type)) return false;
        if (!IsImageType(reinterpret_cast<TypeID>(bin1::LoadU64(v))))
            return Fail("BIN1 image: the type id at offset %llu is not one the image names",
                        (unsigned long long)OffsetOf(v));
        return true;
    }
    case EValueKind::Class: {
        if (IsPlain(type)) return Claim(v, type->m_nSize, type);
        const ZClassTypeInfo* info = type->AsClass();
        for (uint32_t i = 0; i < info->m_nBaseCount; ++i) {
            if (const ZTypeInfo* base = InfoOf(info->m_pBases[i].m_pType))
                m_aWork.PushBack(SWorkItem{v + info->m_pBases[i].m_nOffset, base});
        }
        for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
            if (const ZTypeInfo* member = InfoOf(info->m_pMembers[i].m_pType))
                m_aWork.PushBack(SWorkItem{v + info->m_pMembers[i].m_nOffset, member});
        }
        return true;
    }
    case EValueKind::FixedArray: {
        if (IsPlain(type)) return Claim(v, type->m_nSize, type);
        const ZTypeInfo* element = InfoOf(type->AsArray()->m_pElementType);
        if (element == nullptr || element->m_nSize == 0) return true;
        const uint32_t n = type->m_nSize / element->m_nSize;
        for (uint32_t i = 0; i < n; ++i) m_aWork.PushBack(SWorkItem{v + uint64_t(i) * element->m_nSize, element});
        return true;
    }
    case EValueKind::Scalar: {
        if (!Claim(v, type->m_nSize, type)) return false;
        if (type->m_pTypeID->m_nBasicType == BASICTYPE_BOOL && *v > 1)
            return Fail("BIN1 image: the bool at offset %llu holds %u", (unsigned long long)OffsetOf(v), unsigned(*v));
        return true;
    }
    case EValueKind::DynamicArray: {
        if (!Claim(v, 24, type)) return false;
        const ZTypeInfo* element = InfoOf(type->AsArray()->m_pElementType);
        uint8_t* begin = reinterpret_cast<uint8_t*>(bin1::LoadU64(v));
        uint8_t* end = reinterpret_cast<uint8_t*>(bin1::LoadU64(v + 8));
        if (element == nullptr || (begin == nullptr && end == nullptr)) {
            // Nothing was written for it (an element type the registry does not know), or it is
            // empty without storage: the all-zero array, which owns nothing.
            if (begin != nullptr || end != nullptr)
                return Fail("BIN1 image: the %s at offset %llu has elements of an unregistered type", NameOf(type),
                            (unsigned long long)OffsetOf(v));
            bin1::StoreU64(v + 16, 0);
            return true;
        }
        const uint64_t elementSize = element->m_nSize;
        if (!InBlock(begin, 0) || !InBlock(end, 0) || end < begin ||
            reinterpret_cast<uintptr_t>(begin) % bin1::AlignmentOf(element) != 0 ||
            (elementSize == 0 ? end != begin : uint64_t(end - begin) % elementSize != 0))
            return Fail("BIN1 image: the %s at offset %llu does not hold whole, aligned elements inside the data block",
                        NameOf(type), (unsigned long long)OffsetOf(v));
        bin1::StoreU64(v + 16, reinterpret_cast<uint64_t>(end) | bin1::kNotOwnedBit);
        if (begin == end) return true;
        // Arrays may share storage: elements already walked for one of them are not walked
        // again, but those past the longest share so far are.
        uint8_t* from = begin;
        const TPair<uint64_t, uint64_t> key{reinterpret_cast<uint64_t>(begin), reinterpret_cast<uint64_t>(element)};
        if (uint64_t* walkedEnd = m_ArrayExtents.FindValue(key)) {
            if (reinterpret_cast<uint64_t>(end) <= *walkedEnd) return true;
            from = reinterpret_cast<uint8_t*>(*walkedEnd);
            *walkedEnd = reinterpret_cast<uint64_t>(end);
        } else {
            m_ArrayExtents.Insert(key, reinterpret_cast<uint64_t>(end));
        }
        if (IsPlain(element)) return Claim(from, uint64_t(end - from), element);
        for (uint8_t* at = from; at < end; at += elementSize) m_aWork.PushBack(SWorkItem{at, element});
        return true;
    }
    case EValueKind::Other:
        if (!Claim(v, type->m_nSize, type)) return false;
        if (!AllZero(v, type->m_nSize))
            return Fail("BIN1 image: the %s at offset %llu is not zero, and the format carries no such value",
                        NameOf(type), (unsigned long long)OffsetOf(v));
        return true;
    }
    return true;
}

bool ZBin1ValueChecker::CheckCharacterRuns() {
    for (const auto& run : m_aCharacterRuns) {
        if (!BitsClear(m_aClaimed.Data(), OffsetOf(run.m_key), run.m_value))
            return Fail("BIN1 image: the characters at offset %llu overlap another value",
                        (unsigned long long)OffsetOf(run.m_key));
    }
    return true;
}

bool ZBin1ValueChecker::Check(const ZTypeInfo* root) {
    m_sError = ZString();
    if (root == nullptr) return Fail("BIN1 image: the root type is not registered");
    if (!InBlock(m_pData, root->m_nSize))
        return Fail("BIN1 image: a %s of %u bytes does not fit the %llu-byte data block", NameOf(root),
                    unsigned(root->m_nSize), (unsigned long long)m_nSize);
    if (reinterpret_cast<uintptr_t>(m_pData) % bin1::AlignmentOf(root) != 0)
        return Fail("BIN1 image: the data block is not aligned for a %s", NameOf(root));
    m_aClaimed.Resize(uint32_t((m_nSize + 63) / 64));
    FirstVisit(m_pData, root); // a variant may point back at the root
    m_aWork.PushBack(SWorkItem{m_pData, root});
    while (!m_aWork.IsEmpty()) {
        const SWorkItem item = m_aWork.Back();
        m_aWork.PopBack();
        if (!Visit(item.m_pValue, item.m_pType)) return false;
    }
    return CheckCharacterRuns();
}
