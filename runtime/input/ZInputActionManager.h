#pragma once
// ZInputActionManager: the owner of the action-map tree. Every action map any subsystem parses
// ends up under its root "Root". It holds the switches the evaluator reads (input enabled, debug
// keys, fast repeat, all controllers, the reset time) and offers what game code uses actions
// through: action handles that find their node by name and find it again after every parse,
// digital and analog queries for one game controller or all of them, unblocking and re-stamping
// maps, clearing the buttons behind an action, and the name of the button an action is bound to.
//
// The action-map generation counter is process-wide: it counts the creations of action managers
// and the parses of action-map texts; a handle looks its node up again whenever it has changed.
// Main thread only.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/input/ZActionMapTree.h"

// An action handle: a plain record that callers keep (usually in static tables), one per action.
struct SActionHandle {
    const char* m_pName = nullptr;
    ZActionMapTree* m_pNode = nullptr;
    int32_t m_nGeneration = 0;

    constexpr SActionHandle() = default;
    constexpr explicit SActionHandle(const char* name) : m_pName(name) {}
};

class ZInputActionManager : public IComponentInterface {
public:
    // Makes the root "Root", increments the generation counter; input enabled, everything else
    // off, reset time 0.
    ZInputActionManager();
    // Destroys the whole tree.
    ~ZInputActionManager() override;
    ZInputActionManager(const ZInputActionManager&) = delete;
    ZInputActionManager& operator=(const ZInputActionManager&) = delete;

    // IComponentInterface: one process-wide object, not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // Parses every action-map text registered at static initialisation, in registration order
    // (a text that does not parse stops the program), then sets the reset time to 0.
    void ParseRegisteredActionMaps();

    // ---- the tree ----
    ZActionMapTree* GetRoot() const { return m_pRoot; }
    ZActionMapTree* GetCurrentMap() const { return m_pCurrentMap; }
    void SetCurrentMap(ZActionMapTree* map) { m_pCurrentMap = map; }
    // Depth-first from `start` (itself first, then each child's subtree in order): the first node
    // of that exact name; null when none (or for a null name or start).
    static ZActionMapTree* FindActionNode(ZActionMapTree* start, const char* name);
    // Takes the node out of the tree, clears every reference ("get") into its subtree, and frees
    // it with its subtree. A node flagged permanent stops the program instead.
    void DestroyActionNode(ZActionMapTree* node);
    // Clears the references of the tree's nodes, and of the nodes of `also` (a subtree not yet in
    // the tree, may be null), that point into `dying`'s subtree.
    void ClearReferencesInto(const ZActionMapTree* dying, ZActionMapTree* also);

    // ---- handles and queries ----
    bool ResolveActionHandle(SActionHandle& handle) const;
    // controller: a game-controller number, or -1 for the current bindings.
    bool IsActionActive(SActionHandle& handle, int32_t controller);
    float GetActionValue(SActionHandle& handle, int32_t controller);
    bool IsRecentlyPressed(SActionHandle& handle);
    // Moves the bindings of the node's subtree whose device has the type of `device` to `device`.
    static void RetargetActionNode(ZActionMapTree* node, int32_t device);
    // Stamps the node and its subtree with the time, skipping blocked subtrees.
    static void SetActionNodeTimestamp(ZActionMapTree* node, int64_t time);
    // Clears the blocked flag and stamps the subtree with the current time.
    static void UnblockActionMap(ZActionMapTree* node);
    // Clears every button the subtree is bound to.
    static void ClearActionButtons(ZActionMapTree* node);
    // The name of the button or axis the named action is bound to; "" when there is none.
    const char* GetActionBindingName(const char* name) const;

    // ---- switches ----
    bool m_bDebugKeys = false;
    bool m_bInputEnabled = true;
    bool m_bFastRepeat = false;
    bool m_bAllControllers = false;
    int64_t m_tResetTime = 0;
    int32_t m_nParsedCharacters = 0;

    static TypeID StaticTypeID() { return TypeOf<ZInputActionManager>(); }

private:
    static bool CheckRecentlyPressed(const ZActionMapTree* node);

    ZActionMapTree* m_pRoot = nullptr;
    ZActionMapTree* m_pCurrentMap = nullptr;
};

// The process's action manager (constructed by the runtime input module); null before.
ZInputActionManager* GetInputActionManager();
// Installs it (null removes it); returns the previous one.
ZInputActionManager* SetInputActionManager(ZInputActionManager* manager);

// The action-map generation counter.
int32_t GetActionMapGeneration();
void IncrementActionMapGeneration();

// An action-map text that the action manager parses when it is created: define one at namespace
// scope (a static object) and it is appended to the process-wide list at static initialisation.
// The text must outlive the program's start.
class ZActionMapTextRegistration {
public:
    explicit ZActionMapTextRegistration(const char* text);
    ~ZActionMapTextRegistration();
    ZActionMapTextRegistration(const ZActionMapTextRegistration&) = delete;
    ZActionMapTextRegistration& operator=(const ZActionMapTextRegistration&) = delete;

    const char* GetText() const { return m_pText; }
    const ZActionMapTextRegistration* GetNext() const { return m_pNext; }
    static const ZActionMapTextRegistration* GetFirst();

private:
    const char* m_pText;
    ZActionMapTextRegistration* m_pNext = nullptr;
};
