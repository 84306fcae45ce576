#pragma once
// The UI kit layer: the movie and display-object runtime that UI movies (menus, the HUD, video boxes)
// run in, as the engine's UI runtime drives it. What is here so far is the object model the game
// entities need: values (undefined, null, booleans, numbers, strings, objects, functions), objects
// with members and a display list of attached library symbols, native functions that script calls
// reach, movies with their root, view settings, pause and advance, and the loader that makes movie
// instances from the definitions registered under their URLs. A symbol's scripted methods stand in
// for its ActionScript; every method call made on an object is recorded on it (the recording test
// double, see MakeRecordingVideoBoxDefinition).
//
// Every movie and value operation of the engine runs under the one kit lock (GetUiKitLock); the
// layer itself takes no other lock. Objects, movies, definitions and functions are reference counted
// (AddRef / Release); values hold a reference on what they name.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os/RecursiveMutex.h"

namespace platform {

class UiObject;
class UiMovie;
class UiFunction;

class UiRefCounted {
public:
    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t GetRefCount() const { return m_nRefs.load(std::memory_order_acquire); }

protected:
    UiRefCounted() = default;
    virtual ~UiRefCounted() = default;
    UiRefCounted(const UiRefCounted&) = delete;
    UiRefCounted& operator=(const UiRefCounted&) = delete;

private:
    std::atomic<int32_t> m_nRefs{1};
};

class UiValue {
public:
    enum class Kind : uint8_t { Undefined, Null, Bool, Number, String, Object, Function };

    UiValue() = default;
    UiValue(const UiValue& other);
    UiValue& operator=(const UiValue& other);
    ~UiValue();

    static UiValue MakeNull();
    static UiValue MakeBool(bool value);
    static UiValue MakeNumber(double value);
    static UiValue MakeString(const std::string& value);
    // Take a reference on the object or function.
    static UiValue MakeObject(UiObject* object);
    static UiValue MakeFunction(UiFunction* function);

    Kind GetKind() const { return m_eKind; }
    bool IsUndefined() const { return m_eKind == Kind::Undefined; }
    bool IsNull() const { return m_eKind == Kind::Null; }
    bool IsString() const { return m_eKind == Kind::String; }
    bool IsNumber() const { return m_eKind == Kind::Number; }
    bool IsObject() const { return m_eKind == Kind::Object; }
    bool IsFunction() const { return m_eKind == Kind::Function; }
    bool GetBool() const { return m_bBool; }
    double GetNumber() const { return m_fNumber; }
    const std::string& GetString() const { return m_sString; }
    UiObject* GetObject() const { return m_eKind == Kind::Object ? m_pObject : nullptr; }
    UiFunction* GetFunction() const { return m_eKind == Kind::Function ? m_pFunction : nullptr; }
    // Back to undefined, giving the reference back.
    void Reset();

private:
    Kind m_eKind = Kind::Undefined;
    bool m_bBool = false;
    double m_fNumber = 0.0;
    std::string m_sString;
    UiObject* m_pObject = nullptr;
    UiFunction* m_pFunction = nullptr;
};

// A native function that scripts call (the kit's function handler).
class UiFunction : public UiRefCounted {
public:
    virtual void Call(UiMovie* movie, UiObject* self, const UiValue* arguments, uint32_t count, UiValue& result) = 0;
};

// A method of a library symbol, standing in for its script.
using UiScriptedMethod = std::function<UiValue(UiObject& self, const std::vector<UiValue>& arguments)>;

// One call made on an object: the method and its arguments.
struct SUiCall {
    std::string m_sMethod;
    std::vector<UiValue> m_aArguments;
};

class UiObject : public UiRefCounted {
public:
    UiObject(UiMovie* movie, std::string symbol);

    UiMovie* GetMovie() const { return m_pMovie; }
    const std::string& GetSymbol() const { return m_sSymbol; }

    bool SetMember(const std::string& name, const UiValue& value);
    bool GetMember(const std::string& name, UiValue& out) const;
    bool HasMember(const std::string& name) const { return m_Members.count(name) != 0; }

    // Attaches a new instance of the library symbol as a child under the instance name at the depth
    // (also its member of that name); false when the movie's library has no such symbol or the depth
    // is taken.
    bool AttachMovie(const std::string& symbol, const std::string& instanceName, int32_t depth, UiValue& out);
    // The depth above every child's.
    int32_t GetNextHighestDepth() const;
    uint32_t GetChildCount() const { return uint32_t(m_Children.size()); }

    // Calls the method: the function held by the member of that name, else the symbol's scripted
    // method; recorded either way. False when there is neither.
    bool Invoke(const std::string& method, const UiValue* arguments, uint32_t count, UiValue* result);
    const std::vector<SUiCall>& GetCalls() const { return m_aCalls; }
    // The calls of one method.
    std::vector<SUiCall> GetCalls(const std::string& method) const;
    void ClearCalls() { m_aCalls.clear(); }

    // The scripted methods (set by the symbol's definition).
    void SetScriptedMethod(const std::string& method, UiScriptedMethod body) { m_Scripted[method] = std::move(body); }

private:
    UiMovie* m_pMovie;
    std::string m_sSymbol;
    std::map<std::string, UiValue> m_Members;
    std::map<int32_t, UiValue> m_Children;
    std::map<std::string, UiScriptedMethod> m_Scripted;
    std::vector<SUiCall> m_aCalls;
};

// A movie definition: the library of symbols its instances can attach. A symbol's setup gives each
// new instance its scripted methods and members.
class UiMovieDefinition : public UiRefCounted {
public:
    using SymbolSetup = std::function<void(UiObject& instance)>;

    void AddSymbol(const std::string& name, SymbolSetup setup) { m_Symbols[name] = std::move(setup); }
    const SymbolSetup* FindSymbol(const std::string& name) const;

private:
    std::map<std::string, SymbolSetup> m_Symbols;
};

class UiMovie : public UiRefCounted {
public:
    explicit UiMovie(UiMovieDefinition* definition);
    ~UiMovie() override;

    UiMovieDefinition* GetDefinition() const { return m_pDefinition; }
    // A variable by path: "_root" is the root display object; other paths are members of the root.
    bool GetVariable(const std::string& path, UiValue& out) const;

    void SetBackgroundAlpha(float alpha) { m_fBackgroundAlpha = alpha; }
    // 0xAARRGGBB.
    void SetBackgroundColor(uint32_t argb) { m_nBackgroundColor = argb; }
    void SetViewScaleMode(int32_t mode) { m_nViewScaleMode = mode; }
    void SetViewAlignment(int32_t alignment) { m_nViewAlignment = alignment; }
    void SetRenderFlags(uint32_t flags) { m_nRenderFlags = flags; }
    float GetBackgroundAlpha() const { return m_fBackgroundAlpha; }
    uint32_t GetBackgroundColor() const { return m_nBackgroundColor; }
    int32_t GetViewScaleMode() const { return m_nViewScaleMode; }
    int32_t GetViewAlignment() const { return m_nViewAlignment; }
    uint32_t GetRenderFlags() const { return m_nRenderFlags; }

    void SetPause(bool paused) { m_bPaused = paused; }
    bool IsPaused() const { return m_bPaused; }
    // Advances the movie's time (not while paused).
    void Advance(float seconds, uint32_t frameCatchUpCount, bool capture);
    double GetTime() const { return m_fTime; }
    uint32_t GetAdvanceCount() const { return m_nAdvances; }
    void ForceCollectGarbage(int32_t mode);
    uint32_t GetGarbageCollections() const { return m_nCollections; }

    UiObject* GetRoot() const { return m_pRoot; }

private:
    UiMovieDefinition* m_pDefinition;
    UiObject* m_pRoot;
    float m_fBackgroundAlpha = 1.0f;
    uint32_t m_nBackgroundColor = 0;
    int32_t m_nViewScaleMode = 0;
    int32_t m_nViewAlignment = 0;
    uint32_t m_nRenderFlags = 0;
    bool m_bPaused = false;
    double m_fTime = 0.0;
    uint32_t m_nAdvances = 0;
    uint32_t m_nCollections = 0;
};

// ---- the loader -------------------------------------------------------------------------------

// Registers a definition under a URL (null removes it); the loader keeps a reference.
void RegisterUiMovieDefinition(const std::string& url, UiMovieDefinition* definition);
// A new movie instance of the definition under the URL (one reference, the caller's); null when
// no definition is registered under it.
UiMovie* CreateUiMovie(const std::string& url);

// The one lock every movie and value operation of the engine runs under.
RecursiveMutex& GetUiKitLock();

// ---- the recording video box ------------------------------------------------------------------

// A movie definition whose library has the symbol "basic.VideoBox" as the video player movie's
// script has it: the methods "onSetData", "onSetSize", "seekoffset" and "stop" record their calls,
// "getVideoDuration" answers the box's member "duration" (0 when unset). A test calls the box's
// "CallEntity" function as the script does (CallVideoBoxEntity).
UiMovieDefinition* MakeRecordingVideoBoxDefinition();
// Calls the box's "CallEntity" member function with (kind, text); false when it has none.
bool CallVideoBoxEntity(UiObject& box, double kind, const std::string& text);

} // namespace platform
