#pragma once
// What the game needs of the online store before the store's own modules start: the deployment's
// credentials, the allocation callbacks handed to the store, the sign-in arguments the launcher
// passes, and the process-wide store handles.
//
// Credentials are deployment configuration, read from the user's settings store under
// kStoreSettingsKey (text values "ProductId", "SandboxId", "ClientId", "ClientSecret",
// "DeploymentId"); they are never taken from the command line and never written to any log.
// A value of the wrong form counts as absent; without credentials the store runs offline.
//
// Sign-in arguments ("-AUTH_TYPE=", "-AUTH_PASSWORD=", "-epicusername=", "-epicuserid=",
// "-epiclocale=", "-epicapp=", "-EpicPortal") are kept for the store's login; they are never
// logged either.
#include <cstdint>

#include "platform/store/StorePlatform.h"
#include "runtime/core/string/ZString.h"

inline constexpr const char* kStoreSettingsKey = "Software\\Brennvik\\VANTOR3\\Store";

struct SStoreCredentials {
    ZString m_sProductId;    // 32 lower-case hexadecimal digits
    ZString m_sSandboxId;    // 32 lower-case hexadecimal digits
    ZString m_sClientId;     // 32 letters and digits
    ZString m_sClientSecret; // 43 characters of base64 text
    ZString m_sDeploymentId; // 32 lower-case hexadecimal digits

    // All five are present.
    bool IsComplete() const;
};

// Reads the credentials from the settings store in use; those of the wrong form are left empty
// (and named, never shown, on the debug output). True when all five are present.
bool ReadStoreCredentials(SStoreCredentials& credentials);

// The checks of ReadStoreCredentials, one per kind of value.
bool IsStoreHexId(const ZString& text);
bool IsStoreClientId(const ZString& text);
bool IsStoreClientSecret(const ZString& text);

// Allocation callbacks for the store: blocks from the default allocator (aligned as asked),
// reallocation by copying, release through the allocator that owns the block.
platform::SStoreAllocator GetStoreAllocationCallbacks();

// The sign-in strings of the launcher's arguments.
struct SStoreSignIn {
    ZString m_sAuthType;
    ZString m_sAuthPassword; // a one-time exchange code: never logged
    ZString m_sUserName;
    ZString m_sUserId;
    ZString m_sLocale;
    ZString m_sAppId;
    bool m_bPortal = false;  // started by the store's own launcher
};

// Reads the sign-in arguments ("-name=value", names compared without regard to case; a later
// argument replaces an earlier one). Other arguments are ignored.
void ReadStoreArguments(int32_t argc, const char* const* argv);
const SStoreSignIn& GetStoreSignIn();

// The process-wide store platform (null when none) and the sandbox id it was made for.
platform::StorePlatformHandle GetStorePlatformHandle();
void SetStorePlatformHandle(platform::StorePlatformHandle platform);
const ZString& GetStoreSandboxId();
void SetStoreSandboxId(const ZString& sandboxId);

// Forgets the store handles and empties the sign-in strings (the application's exit).
void ResetStoreState();
