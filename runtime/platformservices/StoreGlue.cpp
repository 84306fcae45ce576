#include "runtime/platformservices/StoreGlue.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/settings/SettingsStore.h"
#include "runtime/core/memory/IAllocator.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"

namespace {

SStoreSignIn& SignIn() {
    static SStoreSignIn* s_signIn = NewObject<SStoreSignIn>(); // lives until the process ends
    return *s_signIn;
}

platform::StorePlatformHandle g_pStorePlatform = nullptr;

ZString& SandboxId() {
    static ZString* s_sandbox = NewObject<ZString>();
    return *s_sandbox;
}

bool IsOfForm(const ZString& text, uint32_t length, bool (*allowed)(char)) {
    if (text.Length() != length) return false;
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBase64(char c) { return IsAlnum(c) || c == '+' || c == '/' || c == '-' || c == '_'; }

// Reads one credential; a value of the wrong form is named on the debug output, never shown.
ZString ReadCredential(const char* name, bool (*check)(const ZString&)) {
    std::string text;
    if (!platform::GetSettingsStore()->ReadText(kStoreSettingsKey, name, text)) return ZString();
    const ZString value = ZString::FromBytes(text.data(), static_cast<uint32_t>(text.size()));
    if (check(value)) return value;
    DebugPrintf("Store: the setting %s has the wrong form and is ignored\n", name);
    return ZString();
}

void* StoreAllocate(size_t size, size_t alignment) {
    return alignment > 16 ? MemAllocAligned(size, alignment) : MemAllocAligned(size, 16);
}

void StoreRelease(void* block) {
    if (block != nullptr) MemFreeAny(block);
}

void* StoreReallocate(void* block, size_t size, size_t alignment) {
    if (block == nullptr) return StoreAllocate(size, alignment);
    if (size == 0) {
        StoreRelease(block);
        return nullptr;
    }
    IAllocator* owner = GetPageAllocator(true) != nullptr ? GetPageAllocator(true)->FindOwner(block) : nullptr;
    if (owner == nullptr) owner = GetDefaultAllocator();
    const size_t old = owner->GetSize(block);
    void* moved = StoreAllocate(size, alignment);
    if (moved == nullptr) return nullptr; // the old block stays the caller's
    memcpy(moved, block, old < size ? old : size);
    StoreRelease(block);
    return moved;
}

bool MatchArgument(const char* argument, const char* name, ZString& value) {
    const size_t length = strlen(name);
    if (strncasecmp(argument, name, length) != 0) return false;
    value = ZString::FromCString(argument + length);
    return true;
}

} // namespace

bool SStoreCredentials::IsComplete() const {
    return !m_sProductId.IsEmpty() && !m_sSandboxId.IsEmpty() && !m_sClientId.IsEmpty() &&
           !m_sClientSecret.IsEmpty() && !m_sDeploymentId.IsEmpty();
}

bool IsStoreHexId(const ZString& text) { return IsOfForm(text, 32, IsLowerHex); }
bool IsStoreClientId(const ZString& text) { return IsOfForm(text, 32, IsAlnum); }
bool IsStoreClientSecret(const ZString& text) { return IsOfForm(text, 43, IsBase64); }

bool ReadStoreCredentials(SStoreCredentials& credentials) {
    credentials.m_sProductId = ReadCredential("ProductId", IsStoreHexId);
    credentials.m_sSandboxId = ReadCredential("SandboxId", IsStoreHexId);
    credentials.m_sClientId = ReadCredential("ClientId", IsStoreClientId);
    credentials.m_sClientSecret = ReadCredential("ClientSecret", IsStoreClientSecret);
    credentials.m_sDeploymentId = ReadCredential("DeploymentId", IsStoreHexId);
    return credentials.IsComplete();
}

platform::SStoreAllocator GetStoreAllocationCallbacks() {
    platform::SStoreAllocator allocator;
    allocator.m_pAllocate = StoreAllocate;
    allocator.m_pReallocate = StoreReallocate;
    allocator.m_pRelease = StoreRelease;
    return allocator;
}

void ReadStoreArguments(int32_t argc, const char* const* argv) {
    SStoreSignIn& signIn = SignIn();
    for (int32_t i = 0; i < argc && argv != nullptr; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) continue;
        if (MatchArgument(argument, "-AUTH_TYPE=", signIn.m_sAuthType)) continue;
        if (MatchArgument(argument, "-AUTH_PASSWORD=", signIn.m_sAuthPassword)) continue;
        if (MatchArgument(argument, "-epicusername=", signIn.m_sUserName)) continue;
        if (MatchArgument(argument, "-epicuserid=", signIn.m_sUserId)) continue;
        if (MatchArgument(argument, "-epiclocale=", signIn.m_sLocale)) continue;
        if (MatchArgument(argument, "-epicapp=", signIn.m_sAppId)) continue;
        if (strcasecmp(argument, "-EpicPortal") == 0) signIn.m_bPortal = true;
    }
}

const SStoreSignIn& GetStoreSignIn() { return SignIn(); }

platform::StorePlatformHandle GetStorePlatformHandle() { return g_pStorePlatform; }
void SetStorePlatformHandle(platform::StorePlatformHandle platform) { g_pStorePlatform = platform; }
const ZString& GetStoreSandboxId() { return SandboxId(); }
void SetStoreSandboxId(const ZString& sandboxId) { SandboxId() = sandboxId; }

void ResetStoreState() {
    g_pStorePlatform = nullptr;
    SandboxId() = ZString();
    SStoreSignIn& signIn = SignIn();
    signIn.m_sAuthType = ZString();
    signIn.m_sAuthPassword = ZString();
    signIn.m_sUserName = ZString();
    signIn.m_sUserId = ZString();
    signIn.m_sLocale = ZString();
}
