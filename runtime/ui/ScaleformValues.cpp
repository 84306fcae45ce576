#include "runtime/ui/ScaleformValues.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "runtime/localization/LocalizationResourceRegistry.h"

namespace {

platform::UiObject* ObjectOf(const ZScaleformValue& value) { return value.GetObject(); }

bool Invoke(const ZScaleformValue& object, const char* method, const ZScaleformValue* arguments, uint32_t count,
            ZScaleformValue* result) {
    ZScaleformLockGuard lock;
    platform::UiObject* target = ObjectOf(object);
    return target != nullptr && method != nullptr && target->Invoke(method, arguments, count, result);
}

struct SOffscreenMovie {
    platform::UiMovie* m_pMovie;
    int64_t m_nDestination;
};

std::vector<SOffscreenMovie>& OffscreenMovies() {
    static std::vector<SOffscreenMovie> s_Movies;
    return s_Movies;
}

} // namespace

ZString ToDecimalString(const ZRuntimeResourceID& id) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, id.GetID());
    return ZString::FromCString(text);
}

platform::UiMovie* CreateMovieFromResource(const ZResourcePtr& movie) {
    const ZResourcePtr held = movie; // the resource stays while the instance is made
    if (held.IsNull()) return nullptr;
    const ZString url = ToDecimalString(held.GetRuntimeResourceID());
    ZScaleformLockGuard lock;
    return platform::CreateUiMovie(url.CStr());
}

void ReleaseScaleformMovie(platform::UiMovie*& movie) {
    if (movie == nullptr) return;
    ZScaleformLockGuard lock;
    movie->ForceCollectGarbage(2);
    movie->Release();
    movie = nullptr;
}

bool GetMovieVariable(platform::UiMovie* movie, const char* path, ZScaleformValue& out) {
    ZScaleformLockGuard lock;
    if (movie == nullptr) {
        out.Reset();
        return false;
    }
    return movie->GetVariable(path, out);
}

bool AttachScaleformMovieClip(const ZScaleformValue& parent, const char* symbol, const char* instanceName, int32_t depth,
                              ZScaleformValue& out) {
    ZScaleformLockGuard lock;
    platform::UiObject* object = ObjectOf(parent);
    if (object == nullptr) {
        out.Reset();
        return false;
    }
    return object->AttachMovie(symbol, instanceName, depth, out);
}

int32_t GetNextHighestDepth(const ZScaleformValue& displayObject) {
    ZScaleformLockGuard lock;
    const platform::UiObject* object = ObjectOf(displayObject);
    return object != nullptr ? object->GetNextHighestDepth() : 0;
}

void AssignScaleformValue(ZScaleformValue& target, const ZScaleformValue& source) {
    ZScaleformLockGuard lock;
    target = source;
}

void ReleaseScaleformValue(ZScaleformValue& value) {
    ZScaleformLockGuard lock;
    value.Reset();
}

ZScaleformValue CreateScaleformFunction(platform::UiMovie* movie, platform::UiFunction* handler) {
    ZScaleformLockGuard lock;
    if (movie == nullptr || handler == nullptr) return ZScaleformValue();
    return ZScaleformValue::MakeFunction(handler);
}

bool SetScaleformMember(const ZScaleformValue& object, const char* member, const ZScaleformValue& value) {
    ZScaleformLockGuard lock;
    platform::UiObject* target = ObjectOf(object);
    return target != nullptr && member != nullptr && target->SetMember(member, value);
}

bool SetScaleformMemberBool(const ZScaleformValue& object, const char* member, bool value) {
    return SetScaleformMember(object, member, ZScaleformValue::MakeBool(value));
}

bool CallASMethod(const ZScaleformValue& object, const char* method) { return Invoke(object, method, nullptr, 0, nullptr); }

bool CallASMethodCString(const ZScaleformValue& object, const char* method, const char* text) {
    const ZScaleformValue argument = ZScaleformValue::MakeString(text != nullptr ? text : "");
    return Invoke(object, method, &argument, 1, nullptr);
}

bool CallASMethodTwoNumbers(const ZScaleformValue& object, const char* method, float a, float b) {
    const ZScaleformValue arguments[2] = {ZScaleformValue::MakeNumber(double(a)), ZScaleformValue::MakeNumber(double(b))};
    return Invoke(object, method, arguments, 2, nullptr);
}

bool InvokeUIMethodWithNumber(const ZScaleformValue& object, const char* method, double number) {
    const ZScaleformValue argument = ZScaleformValue::MakeNumber(number);
    return Invoke(object, method, &argument, 1, nullptr);
}

bool CallASMethodGetNumber(const ZScaleformValue& object, const char* method, float& out) {
    ZScaleformValue result;
    if (method == nullptr) {
        ZScaleformLockGuard lock;
        platform::UiFunction* function = object.GetFunction();
        if (function == nullptr) return false;
        function->Call(nullptr, nullptr, nullptr, 0, result);
    } else if (!Invoke(object, method, nullptr, 0, &result)) {
        return false;
    }
    if (!result.IsNumber()) return false;
    out = float(result.GetNumber());
    return true;
}

bool IsScaleformString(const ZScaleformValue& value) { return value.IsString(); }

ZString GetScaleformString(const ZScaleformValue& value) {
    return value.IsString() ? ZString::FromBytes(value.GetString().data(), uint32_t(value.GetString().size())) : ZString();
}

void AdvanceMovie(platform::UiMovie* movie, float seconds, uint32_t frameCatchUpCount, bool capture) {
    ZScaleformLockGuard lock;
    if (movie != nullptr) movie->Advance(seconds, frameCatchUpCount, capture);
}

void SetMoviePaused(platform::UiMovie* movie, bool paused) {
    ZScaleformLockGuard lock;
    if (movie != nullptr) movie->SetPause(paused);
}

void AddOffscreenMovie(platform::UiMovie* movie, int64_t destination) {
    ZScaleformLockGuard lock;
    if (movie == nullptr || IsOffscreenMovie(movie, destination)) return;
    movie->AddRef();
    OffscreenMovies().push_back(SOffscreenMovie{movie, destination});
}

void RemoveOffscreenMovie(platform::UiMovie* movie, int64_t destination) {
    ZScaleformLockGuard lock;
    std::vector<SOffscreenMovie>& movies = OffscreenMovies();
    for (auto it = movies.begin(); it != movies.end(); ++it) {
        if (it->m_pMovie == movie && it->m_nDestination == destination) {
            it->m_pMovie->Release();
            movies.erase(it);
            return;
        }
    }
}

bool IsOffscreenMovie(platform::UiMovie* movie, int64_t destination) {
    ZScaleformLockGuard lock;
    for (const SOffscreenMovie& listed : OffscreenMovies()) {
        if (listed.m_pMovie == movie && listed.m_nDestination == destination) return true;
    }
    return false;
}

uint32_t GetOffscreenMovieCount() {
    ZScaleformLockGuard lock;
    return uint32_t(OffscreenMovies().size());
}

bool FindLocalizedText(uint32_t id, ZString& out) { return FindTextInLocalizationResources(id, out); }
