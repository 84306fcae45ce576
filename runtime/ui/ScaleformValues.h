#pragma once
// The UI runtime's services around movies and their values, as the game entities use them. Every
// operation takes the global Scaleform lock (the UI kit's one lock) for its own duration; the render
// thread reads movies under the same lock. Movies and values are the UI kit's (platform/uikit).
#include <cstdint>

#include "platform/uikit/UiKit.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

using ZScaleformValue = platform::UiValue;

// The global Scaleform lock, held while it lives.
class ZScaleformLockGuard {
public:
    ZScaleformLockGuard() { platform::GetUiKitLock().Lock(); }
    ~ZScaleformLockGuard() { platform::GetUiKitLock().Unlock(); }
    ZScaleformLockGuard(const ZScaleformLockGuard&) = delete;
    ZScaleformLockGuard& operator=(const ZScaleformLockGuard&) = delete;
};

// The decimal text of a runtime resource id's 64-bit value: the URL of a movie resource.
ZString ToDecimalString(const ZRuntimeResourceID& id);

// A new instance (one reference, the caller's) of the movie resource, loaded by its decimal URL;
// null when the resource is empty or its definition cannot be loaded.
platform::UiMovie* CreateMovieFromResource(const ZResourcePtr& movie);
// Forces the movie's garbage collection (mode 2) and drops the caller's reference; null is ignored.
void ReleaseScaleformMovie(platform::UiMovie*& movie);

bool GetMovieVariable(platform::UiMovie* movie, const char* path, ZScaleformValue& out);
// Attaches the library symbol under the parent display object; false when it could not.
bool AttachScaleformMovieClip(const ZScaleformValue& parent, const char* symbol, const char* instanceName,
                              int32_t depth, ZScaleformValue& out);
// The depth above every child of the display object (0 for anything else).
int32_t GetNextHighestDepth(const ZScaleformValue& displayObject);
void AssignScaleformValue(ZScaleformValue& target, const ZScaleformValue& source);
// Gives the value's reference back; it becomes undefined.
void ReleaseScaleformValue(ZScaleformValue& value);
// A function object of the movie for the handler (the handler gets a reference).
ZScaleformValue CreateScaleformFunction(platform::UiMovie* movie, platform::UiFunction* handler);

// Member and method operations on an object value; each answers the kit's success.
bool SetScaleformMember(const ZScaleformValue& object, const char* member, const ZScaleformValue& value);
bool SetScaleformMemberBool(const ZScaleformValue& object, const char* member, bool value);
bool CallASMethod(const ZScaleformValue& object, const char* method);
bool CallASMethodCString(const ZScaleformValue& object, const char* method, const char* text);
bool CallASMethodTwoNumbers(const ZScaleformValue& object, const char* method, float a, float b);
bool InvokeUIMethodWithNumber(const ZScaleformValue& object, const char* method, double number);
// Calls the method without arguments (with no name: the value itself as a function) and stores its
// number, narrowed to float32; false (out unchanged) when the call fails or answers no number.
bool CallASMethodGetNumber(const ZScaleformValue& object, const char* method, float& out);
bool IsScaleformString(const ZScaleformValue& value);
ZString GetScaleformString(const ZScaleformValue& value);

void AdvanceMovie(platform::UiMovie* movie, float seconds, uint32_t frameCatchUpCount, bool capture);
void SetMoviePaused(platform::UiMovie* movie, bool paused);

// The UI manager's list of movies rendered into render destinations: (movie, destination handle)
// pairs, each listed once; the list holds a reference on each movie.
void AddOffscreenMovie(platform::UiMovie* movie, int64_t destination);
void RemoveOffscreenMovie(platform::UiMovie* movie, int64_t destination);
bool IsOffscreenMovie(platform::UiMovie* movie, int64_t destination);
uint32_t GetOffscreenMovieCount();

// Looks a text id up in every registered localization resource, first found wins (the localization
// manager's lock in shared mode, then the registry's); false when none has it.
bool FindLocalizedText(uint32_t id, ZString& out);
