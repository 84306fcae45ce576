#include "platform/uikit/UiKit.h"

#include <mutex>

namespace platform {

// ---- values -----------------------------------------------------------------------------------

UiValue::UiValue(const UiValue& other) { *this = other; }

UiValue& UiValue::operator=(const UiValue& other) {
    if (this == &other) return *this;
    if (other.m_pObject != nullptr) other.m_pObject->AddRef();
    if (other.m_pFunction != nullptr) other.m_pFunction->AddRef();
    Reset();
    m_eKind = other.m_eKind;
    m_bBool = other.m_bBool;
    m_fNumber = other.m_fNumber;
    m_sString = other.m_sString;
    m_pObject = other.m_pObject;
    m_pFunction = other.m_pFunction;
    return *this;
}

UiValue::~UiValue() { Reset(); }

void UiValue::Reset() {
    if (m_pObject != nullptr) m_pObject->Release();
    if (m_pFunction != nullptr) m_pFunction->Release();
    m_pObject = nullptr;
    m_pFunction = nullptr;
    m_eKind = Kind::Undefined;
    m_sString.clear();
}

UiValue UiValue::MakeNull() {
    UiValue value;
    value.m_eKind = Kind::Null;
    return value;
}

UiValue UiValue::MakeBool(bool b) {
    UiValue value;
    value.m_eKind = Kind::Bool;
    value.m_bBool = b;
    return value;
}

UiValue UiValue::MakeNumber(double number) {
    UiValue value;
    value.m_eKind = Kind::Number;
    value.m_fNumber = number;
    return value;
}

UiValue UiValue::MakeString(const std::string& text) {
    UiValue value;
    value.m_eKind = Kind::String;
    value.m_sString = text;
    return value;
}

UiValue UiValue::MakeObject(UiObject* object) {
    UiValue value;
    if (object == nullptr) return MakeNull();
    object->AddRef();
    value.m_eKind = Kind::Object;
    value.m_pObject = object;
    return value;
}

UiValue UiValue::MakeFunction(UiFunction* function) {
    UiValue value;
    if (function == nullptr) return MakeNull();
    function->AddRef();
    value.m_eKind = Kind::Function;
    value.m_pFunction = function;
    return value;
}

// ---- objects ------------------------------------------------------------------------------------

UiObject::UiObject(UiMovie* movie, std::string symbol) : m_pMovie(movie), m_sSymbol(std::move(symbol)) {}

bool UiObject::SetMember(const std::string& name, const UiValue& value) {
    if (name.empty()) return false;
    m_Members[name] = value;
    return true;
}

bool UiObject::GetMember(const std::string& name, UiValue& out) const {
    const auto found = m_Members.find(name);
    if (found == m_Members.end()) {
        out.Reset();
        return false;
    }
    out = found->second;
    return true;
}

bool UiObject::AttachMovie(const std::string& symbol, const std::string& instanceName, int32_t depth, UiValue& out) {
    out.Reset();
    const UiMovieDefinition* definition = m_pMovie != nullptr ? m_pMovie->GetDefinition() : nullptr;
    const UiMovieDefinition::SymbolSetup* setup = definition != nullptr ? definition->FindSymbol(symbol) : nullptr;
    if (setup == nullptr || instanceName.empty() || m_Children.count(depth) != 0) return false;
    UiObject* child = new UiObject(m_pMovie, symbol);
    (*setup)(*child);
    out = UiValue::MakeObject(child);
    child->Release();
    m_Children[depth] = out;
    m_Members[instanceName] = out;
    return true;
}

int32_t UiObject::GetNextHighestDepth() const { return m_Children.empty() ? 0 : m_Children.rbegin()->first + 1; }

bool UiObject::Invoke(const std::string& method, const UiValue* arguments, uint32_t count, UiValue* result) {
    SUiCall call;
    call.m_sMethod = method;
    call.m_aArguments.assign(arguments, arguments + count);
    m_aCalls.push_back(call);
    UiValue local;
    UiValue& out = result != nullptr ? *result : local;
    out.Reset();
    const auto member = m_Members.find(method);
    if (member != m_Members.end() && member->second.IsFunction()) {
        const UiValue function = member->second; // held through the call
        function.GetFunction()->Call(m_pMovie, this, arguments, count, out);
        return true;
    }
    const auto scripted = m_Scripted.find(method);
    if (scripted == m_Scripted.end()) return false;
    out = scripted->second(*this, call.m_aArguments);
    return true;
}

std::vector<SUiCall> UiObject::GetCalls(const std::string& method) const {
    std::vector<SUiCall> out;
    for (const SUiCall& call : m_aCalls) {
        if (call.m_sMethod == method) out.push_back(call);
    }
    return out;
}

// ---- definitions and movies -----------------------------------------------------------------------

const UiMovieDefinition::SymbolSetup* UiMovieDefinition::FindSymbol(const std::string& name) const {
    const auto found = m_Symbols.find(name);
    return found != m_Symbols.end() ? &found->second : nullptr;
}

UiMovie::UiMovie(UiMovieDefinition* definition) : m_pDefinition(definition), m_pRoot(new UiObject(this, "_root")) {
    if (m_pDefinition != nullptr) m_pDefinition->AddRef();
}

UiMovie::~UiMovie() {
    m_pRoot->Release();
    if (m_pDefinition != nullptr) m_pDefinition->Release();
}

bool UiMovie::GetVariable(const std::string& path, UiValue& out) const {
    if (path == "_root") {
        out = UiValue::MakeObject(m_pRoot);
        return true;
    }
    return m_pRoot->GetMember(path, out);
}

void UiMovie::Advance(float seconds, uint32_t, bool) {
    ++m_nAdvances;
    if (!m_bPaused) m_fTime += seconds;
}

void UiMovie::ForceCollectGarbage(int32_t) { ++m_nCollections; }

// ---- the loader -----------------------------------------------------------------------------------

namespace {

std::mutex g_LoaderLock;

std::map<std::string, UiMovieDefinition*>& Definitions() {
    static std::map<std::string, UiMovieDefinition*> s_Definitions;
    return s_Definitions;
}

} // namespace

void RegisterUiMovieDefinition(const std::string& url, UiMovieDefinition* definition) {
    std::lock_guard<std::mutex> guard(g_LoaderLock);
    auto& definitions = Definitions();
    const auto found = definitions.find(url);
    if (found != definitions.end()) {
        found->second->Release();
        definitions.erase(found);
    }
    if (definition == nullptr) return;
    definition->AddRef();
    definitions[url] = definition;
}

UiMovie* CreateUiMovie(const std::string& url) {
    std::lock_guard<std::mutex> guard(g_LoaderLock);
    const auto found = Definitions().find(url);
    return found != Definitions().end() ? new UiMovie(found->second) : nullptr;
}

RecursiveMutex& GetUiKitLock() {
    static RecursiveMutex s_Lock;
    return s_Lock;
}

// ---- the recording video box -------------------------------------------------------------------------

UiMovieDefinition* MakeRecordingVideoBoxDefinition() {
    UiMovieDefinition* definition = new UiMovieDefinition();
    definition->AddSymbol("basic.VideoBox", [](UiObject& box) {
        for (const char* method : {"onSetData", "onSetSize", "seekoffset", "stop"}) {
            box.SetScriptedMethod(method, [](UiObject&, const std::vector<UiValue>&) { return UiValue(); });
        }
        box.SetScriptedMethod("getVideoDuration", [](UiObject& self, const std::vector<UiValue>&) {
            UiValue duration;
            return self.GetMember("duration", duration) && duration.IsNumber() ? duration : UiValue::MakeNumber(0.0);
        });
    });
    return definition;
}

bool CallVideoBoxEntity(UiObject& box, double kind, const std::string& text) {
    const UiValue arguments[2] = {UiValue::MakeNumber(kind), UiValue::MakeString(text)};
    UiValue function;
    if (!box.GetMember("CallEntity", function) || !function.IsFunction()) return false;
    UiValue result;
    function.GetFunction()->Call(box.GetMovie(), &box, arguments, 2, result);
    return true;
}

} // namespace platform
