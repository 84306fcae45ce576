#include "runtime/core/reflection/ZTypeInfo.h"

#include <bit>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/FormatToBuffer.h"
#include "runtime/core/string/ZString.h"

class ZGuid;
class ZGuidString;
class ZRepositoryID;

namespace {

// Nesting deeper than this can only come from a description that names itself.
constexpr int kMaxTemplateNesting = 32;

TypeID ArgumentOf(const char* name, uint8_t count, uint8_t index) {
    TypeID argument;
    std::memcpy(&argument, name - 1 - sizeof(TypeID) * (count - index), sizeof(TypeID));
    return argument;
}

const char* CompleteNameAt(ZTypeInfo* type, int depth);

// The full name of an argument, or null while it has none.
const char* ArgumentName(TypeID argument, int depth) {
    if (argument == nullptr || argument->m_pTypeInfo == nullptr) return nullptr;
    const char* name = CompleteNameAt(argument->m_pTypeInfo, depth + 1);
    return name[0] != '\0' ? name : nullptr;
}

const char* CompleteNameAt(ZTypeInfo* type, int depth) {
    char* name = type->m_pName;
    const uint8_t pending = static_cast<uint8_t>(name[-1]);
    if (pending == 0) return name;
    if (pending == kTypeNameUnrepresentable || depth > kMaxTemplateNesting) return "";

    const size_t length = std::strlen(name);
    const size_t room = length < kTypeNameBufferSize ? kTypeNameBufferSize - length : 0;
    int32_t written;
    if (pending == 1) {
        const char* a = ArgumentName(ArgumentOf(name, 1, 0), depth);
        if (a == nullptr) return "";
        written = FormatToBuffer(name + length, room, "<%s>", a);
    } else if (pending == 2) {
        const char* a = ArgumentName(ArgumentOf(name, 2, 0), depth);
        if (a == nullptr) return "";
        const char* b = ArgumentName(ArgumentOf(name, 2, 1), depth);
        if (b == nullptr) return "";
        written = FormatToBuffer(name + length, room, "<%s,%s>", a, b);
    } else {
        // More than two arguments: the same form, "<A,B,C>".
        size_t needed = 2 + (pending - 1);
        for (uint8_t i = 0; i < pending; ++i) {
            const char* a = ArgumentName(ArgumentOf(name, pending, i), depth);
            if (a == nullptr) return "";
            needed += std::strlen(a);
        }
        if (needed + 1 > room) {
            written = -1;
        } else {
            char* out = name + length;
            *out++ = '<';
            for (uint8_t i = 0; i < pending; ++i) {
                if (i != 0) *out++ = ',';
                const char* a = ArgumentName(ArgumentOf(name, pending, i), depth);
                const size_t n = std::strlen(a);
                std::memcpy(out, a, n);
                out += n;
            }
            *out++ = '>';
            *out = '\0';
            written = int32_t(needed);
        }
    }
    if (written < 0) {
        // The complete name does not fit the buffer. A cut name would be wrong (and could
        // collide with another type's), so the type stays unnamed for good.
        name[length] = '\0';
        name[-1] = static_cast<char>(kTypeNameUnrepresentable);
        platform::DebugOutputF("Type registry: the full name of template type %s<...> is longer than %zu "
                               "characters; the type keeps no name and can't be found by name\n",
                               name, kTypeNameBufferSize - 1);
        return "";
    }
    name[-1] = 0;
    return name;
}

} // namespace

const char* ZTypeInfo::CompleteName() { return CompleteNameAt(this, 0); }

const char* ZTypeInfo::GetFullName() {
    const uint8_t pending = static_cast<uint8_t>(m_pName[-1]);
    if (pending == 0) return m_pName;
    if (pending == kTypeNameUnrepresentable) return "";
    // Completing writes the name buffer: do it under the registry lock.
    ZTypeRegistry* registry = GetTypeRegistry();
    platform::ScopedLock<platform::RecursiveMutex> guard(registry->GetLock());
    return CompleteName();
}

SFoundTypeMember ZTypeInfo::FindMember(int64_t baseOffset, const char* name) const {
    const ZClassTypeInfo* self = AsClass();
    if (self == nullptr || name == nullptr) return {0, nullptr};
    for (uint32_t i = 0; i < self->m_nMemberCount; ++i) {
        const STypeMember& member = self->m_pMembers[i];
        if (member.m_pName != nullptr && std::strcmp(member.m_pName, name) == 0) return {baseOffset, &member};
    }
    for (uint32_t i = 0; i < self->m_nBaseCount; ++i) {
        const STypeBase& base = self->m_pBases[i];
        const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(base.m_pType));
        if (info == nullptr || !info->IsClass()) continue;
        const SFoundTypeMember found = info->FindMember(baseOffset + base.m_nOffset, name);
        if (found.m_pMember != nullptr) return found;
    }
    return {0, nullptr};
}

void ZTypeInfo::CollectHandlers(TArray<const STypeHandler*>& out) const {
    const ZClassTypeInfo* self = AsClass();
    if (self == nullptr) return;
    for (uint32_t i = 0; i < self->m_nBaseCount; ++i) {
        const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(self->m_pBases[i].m_pType));
        if (info != nullptr && info->IsClass()) info->CollectHandlers(out);
    }
    for (uint32_t i = 0; i < self->m_nHandlerCount; ++i) out.PushBack(&self->m_pHandlers[i]);
}

void ZTypeInfo::CollectFlaggedMembers(TArray<const STypeMember*>& out) const {
    const ZClassTypeInfo* self = AsClass();
    if (self == nullptr) return;
    for (uint32_t i = 0; i < self->m_nBaseCount; ++i) {
        const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(self->m_pBases[i].m_pType));
        if (info != nullptr && info->IsClass()) info->CollectFlaggedMembers(out);
    }
    for (uint32_t i = 0; i < self->m_nMemberCount; ++i) {
        if ((self->m_pMembers[i].m_nFlags & kTypeMemberFlagCollected) != 0) out.PushBack(&self->m_pMembers[i]);
    }
}

ZTypeInfo* ZTypeInfo::GetBaseClass(uint32_t index) const {
    const ZClassTypeInfo* self = AsClass();
    if (self == nullptr || index >= self->m_nBaseCount) return nullptr;
    ZTypeInfo* info = GetTypeInfo(UnqualifiedType(self->m_pBases[index].m_pType));
    return info != nullptr && info->IsClass() ? info : nullptr;
}

int64_t ZTypeInfo::FindInterfaceOffset(TypeID type) const {
    const ZClassTypeInfo* self = AsClass();
    if (self == nullptr) return -1;
    for (uint32_t i = 0; i < self->m_nInterfaceCount; ++i) {
        if (self->m_pInterfaces[i].m_pType == type) return self->m_pInterfaces[i].m_nOffset;
    }
    for (uint32_t i = 0; i < self->m_nBaseCount; ++i) {
        if (self->m_pBases[i].m_pType == type) return self->m_pBases[i].m_nOffset;
    }
    for (uint32_t i = 0; i < self->m_nBaseCount; ++i) {
        const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(self->m_pBases[i].m_pType));
        if (info == nullptr || !info->IsClass()) continue;
        const int64_t offset = info->FindInterfaceOffset(type);
        if (offset != -1) return offset + self->m_pBases[i].m_nOffset;
    }
    return -1;
}

bool ZTypeInfo::Parse(void* value, const ZString& text) const {
    return m_pParse != nullptr && m_pParse(value, this, text);
}

// ---- compatibility ----------------------------------------------------------------------------

bool IsTypeCompatible(TypeID source, TypeID expected) {
    if (source == nullptr || expected == nullptr) return false;
    if (source == TypeOf<ZGuidString>() && expected == TypeOf<ZString>()) return true;
    if (expected == TypeOf<ZVariant>() || expected == TypeOf<const ZVariant>() || expected == TypeOf<ZVariantRef>() ||
        expected == TypeOf<const ZVariantRef>()) {
        return true;
    }
    const TypeID plainSource = UnqualifiedType(source);
    const TypeID plainExpected = UnqualifiedType(expected);
    if (plainExpected == TypeOf<char*>()) {
        return plainSource == TypeOf<TStringLiteral>() || plainSource == TypeOf<char*>();
    }
    if (plainExpected == TypeOf<ZRepositoryID>() || plainExpected == TypeOf<ZGuid>()) {
        return plainSource == TypeOf<ZRepositoryID>() || plainSource == TypeOf<ZGuid>();
    }
    if (expected->IsPointer()) {
        while (expected->IsPointer()) {
            source = UnqualifiedType(source);
            if (!source->IsPointer()) return false;
            const TypeID expectedPointee = expected->m_pTarget;
            const TypeID sourcePointee = source->m_pTarget;
            if (!expectedPointee->IsConst() && sourcePointee->IsConst()) return false;
            expected = expectedPointee;
            source = sourcePointee;
        }
    }
    return UnqualifiedType(source) == UnqualifiedType(expected);
}

// ---- scrambled name blocks --------------------------------------------------------------------

uint32_t UnscrambleInPlace(char* buffer, size_t length) {
    uint32_t state = kNameScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t stored = static_cast<uint8_t>(buffer[i]);
        const uint8_t t = static_cast<uint8_t>(stored ^ (state & 0xFF));
        buffer[i] = static_cast<char>(std::rotl(t, kNameScrambleRotation));
        state = std::rotl(state, kNameScrambleRotation) ^ stored;
    }
    return state;
}

uint32_t ScrambleInPlace(char* buffer, size_t length) {
    uint32_t state = kNameScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t plain = static_cast<uint8_t>(buffer[i]);
        const uint8_t stored = static_cast<uint8_t>(std::rotr(plain, kNameScrambleRotation) ^ (state & 0xFF));
        buffer[i] = static_cast<char>(stored);
        state = std::rotl(state, kNameScrambleRotation) ^ stored;
    }
    return state;
}

ZString UnscrambleToString(const char* bytes, size_t length) {
    if (bytes == nullptr || length == 0) return ZString();
    TArray<char> copy;
    copy.AssignRange(bytes, uint32_t(length));
    UnscrambleInPlace(copy.Data(), length);
    return ZString::FromBytes(copy.Data(), uint32_t(length));
}
