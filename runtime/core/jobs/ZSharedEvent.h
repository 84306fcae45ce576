#pragma once
// The shared event that managers with worker threads use to wake them: an auto-reset event,
// counted by its owners through ISharedPointerTarget. Owners Signal it; the thread waits on it.
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"

namespace platform {
class Event;
}

// Gives IComponentInterface's counting operations names of their own, so that a class can offer
// them beside ISharedPointerTarget's (whose AddRef and Release differ in kind).
class IComponentInterfaceFace : public IComponentInterface {
public:
    int32_t AddRef() final { return ComponentAddRef(); }
    int32_t Release() final { return ComponentRelease(); }

protected:
    virtual int32_t ComponentAddRef() = 0;
    virtual int32_t ComponentRelease() = 0;
};

struct ZSharedEvent {
    class Impl final : public ZSharedPointerTarget, public IComponentInterfaceFace {
    public:
        Impl();
        // Closes the event.
        ~Impl() override;

        // Owners count through the ISharedPointerTarget face.
        using ZSharedPointerTarget::AddRef;
        using ZSharedPointerTarget::Release;

        // The IComponentInterface face counts nothing: add reference answers -1, release
        // deletes the object at once and answers 0.
        ZVariantRef GetTypedSelf() override { return {StaticTypeID(), this}; }
        // The object itself, asked for as its class or as ISharedPointerTarget; else null.
        void* QueryInterface(TypeID type) override;

        // The class's type identity (TypeOf).
        static TypeID StaticTypeID() { return TypeOf<Impl>(); }

        // Wakes the waiting thread (one waiter per signal; the signal waits for a waiter).
        void Signal();
        // Waits until signalled.
        void Wait();
        // As Wait, giving up after the time-out; false on time-out.
        bool WaitFor(uint32_t milliseconds);
        platform::Event* GetEvent() const { return m_pEvent; }

    protected:
        int32_t ComponentAddRef() override { return -1; }
        int32_t ComponentRelease() override;

    private:

        platform::Event* m_pEvent;
    };
};

// Makes a shared event with one reference and stores it in `out` (null when memory runs out).
void CreateSharedEvent(ZSharedEvent::Impl*& out);
