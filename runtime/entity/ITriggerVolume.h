#pragma once
// ITriggerVolume and IBoxVolumeEntity: the interfaces of the trigger volumes, and the listener
// list they share.
//
// A volume answers whether a world point lies inside it, gives its box in its own space, and
// tells listeners when its shape changes. Listeners are delegates called with the volume's
// reference. The operations of IComponentInterface forward to the entity's own.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/ZEntityRef.h"

using VolumeListener = ZDelegate<void(const ZEntityRef&)>;

class ITriggerVolume : public IComponentInterface {
public:
    // Whether the world point lies inside the volume.
    virtual bool ContainsPoint(const float4& worldPoint) = 0;
    // The volume's box in its own space (x, y, z meaningful).
    virtual void GetLocalBox(float4& min, float4& max) = 0;
    virtual void AddVolumeListener(const VolumeListener& listener) = 0;
    virtual void RemoveVolumeListener(const VolumeListener& listener) = 0;

    static TypeID StaticTypeID() { return TypeOf<ITriggerVolume>(); }
};

class IBoxVolumeEntity : public ITriggerVolume {
public:
    // The box's full size along the entity's own X, Y and Z.
    virtual const SVector3& GetGlobalSize() = 0;

    static TypeID StaticTypeID() { return TypeOf<IBoxVolumeEntity>(); }
};

// The volume listeners: a singly linked list with a count; nodes from the default allocator.
// Adding appends at the tail. Removing erases the first equal delegate (a delegate that is not
// there is ignored). Raising walks a copy of the list, so listeners may add or remove listeners
// (themselves included) while being called: a listener removed during a raise is still called in
// that raise if it was there when the raise began, and not in the next.
class ZVolumeListenerList {
public:
    ZVolumeListenerList() = default;
    ~ZVolumeListenerList() { Clear(); }
    ZVolumeListenerList(const ZVolumeListenerList&) = delete;
    ZVolumeListenerList& operator=(const ZVolumeListenerList&) = delete;

    void Add(const VolumeListener& listener);
    void Remove(const VolumeListener& listener);
    // Calls every listener with the volume's reference.
    void Raise(const ZEntityRef& volume) const;
    // Frees every node; listeners are not told.
    void Clear();

    int32_t GetCount() const { return m_nCount; }

private:
    struct SNode {
        SNode* m_pNext;
        VolumeListener m_Listener;
    };
    int32_t m_nCount = 0;
    SNode* m_pHead = nullptr;
};
