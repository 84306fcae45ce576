#pragma once
// ZScaleformGfxFunctionHandler<TRef>: a function object that scripts of a UI movie can call. It holds
// a reference to its owner (an entity reference) and an event of delegates; a call raises the event
// with the reference and the call's parameters. Reference counted by the UI kit (made with new, freed
// by its last Release). The same template serves every owner kind.
#include <cstdint>

#include "platform/uikit/UiKit.h"
#include "runtime/core/containers/ZEvent.h"

// What a call passes on: the movie, the object the function was called on, the arguments and the
// result slot.
struct SScaleformCallParams {
    platform::UiMovie* m_pMovie = nullptr;
    platform::UiObject* m_pThis = nullptr;
    const platform::UiValue* m_pArguments = nullptr;
    uint32_t m_nArgumentCount = 0;
    platform::UiValue* m_pResult = nullptr;
};

class ZScaleformGfxFunctionHandlerBase : public platform::UiFunction {};

template <typename TRef>
class ZScaleformGfxFunctionHandler final : public ZScaleformGfxFunctionHandlerBase {
public:
    using Delegate = ZDelegate<void(const TRef&, const SScaleformCallParams&)>;

    explicit ZScaleformGfxFunctionHandler(const TRef& owner) : m_Owner(owner) {}

    void AddDelegate(const Delegate& delegate) { m_Event.AddListener(delegate); }

    void Call(platform::UiMovie* movie, platform::UiObject* self, const platform::UiValue* arguments, uint32_t count,
              platform::UiValue& result) override {
        const SScaleformCallParams params{movie, self, arguments, count, &result};
        m_Event.Invoke(m_Owner, params);
    }

    const TRef& GetOwner() const { return m_Owner; }

private:
    TRef m_Owner;
    ZEvent<void(const TRef&, const SScaleformCallParams&)> m_Event;
};
