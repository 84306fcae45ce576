#include "runtime/entity/ZSpatialEntity.h"

#include <atomic>
#include <cmath>

#include "platform/os/DebugOutput.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/OwnedEvent.h"

namespace {

// Guards the write of every entity's cached world transform and the clearing of bit 19.
platform::RecursiveMutex& WorldTransformLock() {
    static platform::RecursiveMutex s_Lock;
    return s_Lock;
}

float4 ToFloat4(const SVector4& v) { return float4(v.x, v.y, v.z, v.w); }
float4 PointOf(const SVector3& v) { return float4(v.x, v.y, v.z, 1.0f); }

// p·R for the rows of a quaternion, plus the translation t.
float4 RotatePoint(const float4& p, const float4& q, const float4& t) {
    __m128 x, y, z;
    vmath::QuaternionToRows(q, x, y, z);
    float4 r = float4(_mm_mul_ps(_mm_set1_ps(p.x), x)) + float4(_mm_mul_ps(_mm_set1_ps(p.y), y)) +
               float4(_mm_mul_ps(_mm_set1_ps(p.z), z));
    r = r + t;
    r.w = 1.0f;
    return r;
}

// The affine matrix of a quaternion and a position.
SMatrix MatrixOf(const float4& q, const float4& position) {
    __m128 x, y, z;
    vmath::QuaternionToRows(q, x, y, z);
    SMatrix m(float4(vmath::ClearW(x)), float4(vmath::ClearW(y)), float4(vmath::ClearW(z)),
              float4(position.x, position.y, position.z, 1.0f));
    return m;
}

// The inverse of a rigid affine matrix: transposed rotation rows, translation −T·Rᵀ.
SMatrix InverseRigid(const SMatrix& m) {
    SMatrix rotation;
    MatrixTranspose44(rotation, SMatrix(m.XAxis, m.YAxis, m.ZAxis, float4(0, 0, 0, 1)));
    const float4 t = m.Trans;
    const float tx = vmath::Lane0(vmath::Dot3(t, m.XAxis));
    const float ty = vmath::Lane0(vmath::Dot3(t, m.YAxis));
    const float tz = vmath::Lane0(vmath::Dot3(t, m.ZAxis));
    return SMatrix(float4(vmath::ClearW(rotation.XAxis)), float4(vmath::ClearW(rotation.YAxis)),
                   float4(vmath::ClearW(rotation.ZAxis)), float4(-tx, -ty, -tz, 1.0f));
}

bool Differs(float a, float b) { return a < b || a > b; } // unordered counts as equal

} // namespace

ZSpatialEntity::ZSpatialEntity(const SEntityConstructionArgs& args)
    : ZEntityImpl(args),
      m_mWorldTransform{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
      m_vLocalRotation{0, 0, 0, 1},
      m_vLocalPosition{0, 0, 0},
      m_nSpatialFlags(kInitialFlags) {}

ZSpatialEntity::~ZSpatialEntity() {
    if (m_pLinkedParent != nullptr) m_pLinkedParent->RemoveChild(this, false);
    while (ZSpatialEntity* child = m_pFirstChild) {
        RemoveChild(child, false);
        // The child's cache still holds this entity's transform: it recomputes from its own.
        child->InvalidateWorldTransform();
    }
    if (m_pTransformListeners != nullptr) {
        DeleteObject(m_pTransformListeners);
        m_pTransformListeners = nullptr;
    }
    m_eidParent.m_ref = ZEntityRef();
}

ZVariantRef ZSpatialEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZSpatialEntity>(), this); }

void* ZSpatialEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {
        {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

// ---- flags ------------------------------------------------------------------------------------------

uint32_t ZSpatialEntity::GetSpatialFlags() const {
    return std::atomic_ref<const uint32_t>(m_nSpatialFlags).load(std::memory_order_acquire);
}

void ZSpatialEntity::SetSpatialFlags(uint32_t bits, bool value) {
    std::atomic_ref<uint32_t> flags(m_nSpatialFlags);
    if (value) {
        flags.fetch_or(bits, std::memory_order_acq_rel);
    } else {
        flags.fetch_and(~bits, std::memory_order_acq_rel);
    }
}

void ZSpatialEntity::MarkChanged() {
    SetSpatialFlags(FLAG_CHANGED, true);
    if (HasSpatialFlags(FLAG_NOTIFY)) OnSpatialFlagsChanged();
}

// ---- IEntity -------------------------------------------------------------------------------------

void ZSpatialEntity::Init() {
    SetSpatialFlags(FLAG_WORLD_TRANSFORM_DIRTY, true);
    MarkBaseHookCalled();
    UpdateInheritedHiddenFlag();
    UpdateParentLink();
}

void ZSpatialEntity::PostInit() {
    SetSpatialFlags(FLAG_CHANGED, false);
    MarkBaseHookCalled();
}

bool ZSpatialEntity::DeferDeinit() { return !HasSpatialFlags(FLAG_CHANGED); }

void ZSpatialEntity::Reset() {
    if (m_eidParent.m_pInterfaceRef != nullptr && m_eidParent.m_pInterfaceRef != m_pLinkedParent) UpdateParentLink();
}

// ---- virtual operations --------------------------------------------------------------------------

void ZSpatialEntity::SetVisible(bool visible) {
    const bool previous = IsVisible();
    SetSpatialFlags(FLAG_VISIBLE, visible);
    OnVisibleChanged(previous);
}

const ZBoundedEntity* ZSpatialEntity::GetBoundedEntity() const { return nullptr; }
ZBoundedEntity* ZSpatialEntity::GetBoundedEntity() { return nullptr; }

void ZSpatialEntity::SetPrivate(bool value) {
    SetSpatialFlags(FLAG_PRIVATE, value);
    MarkChanged();
}

bool ZSpatialEntity::IsPrivate() const { return HasSpatialFlags(FLAG_PRIVATE); }

void ZSpatialEntity::SetUserFlag(bool value) {
    SetSpatialFlags(FLAG_USER, value);
    MarkChanged();
}

void ZSpatialEntity::ChangeUserCount(bool increment) {
    const uint32_t count = (GetUserCount() + (increment ? 1u : 3u)) & 3u;
    SetSpatialFlags(FLAG_USER_COUNT_MASK, false);
    SetSpatialFlags(count << kUserCountShift, true);
}

void ZSpatialEntity::SetSubtreeFlag(bool value) {
    SetSpatialFlags(FLAG_SUBTREE, value);
    MarkChanged();
    MarkSubtreeChanged(this);
}

bool ZSpatialEntity::GetSubtreeFlag() const { return HasSpatialFlags(FLAG_SUBTREE); }

void ZSpatialEntity::SetParent(TEntityRef<ZSpatialEntity>& parent) {
    if (parent.m_ref != m_eidParent.m_ref) {
        m_eidParent = parent;
        UpdateParentLink();
    }
    parent.m_ref = ZEntityRef();
}

TEntityRef<ZSpatialEntity> ZSpatialEntity::GetParent() const { return m_eidParent; }

void ZSpatialEntity::SetWorldMatrix(const SMatrix& world) {
    const SMatrix local = WorldToParentSpace(world);
    StoreLocalFromMatrix(local);
    OnTransformChanged(local);
}

void ZSpatialEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    if ((options & kBoundsIncludeChildren) == 0) return;
    for (ZSpatialEntity* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        if (!child->HasSpatialFlags(FLAG_IN_PARENT_BOUNDS)) continue;
        float4 childMin = float4::Splat(kEmptyBoundsMin);
        float4 childMax = float4::Splat(kEmptyBoundsMax);
        child->GetChildrenBounds(childMin, childMax, options, passThrough);
        if (!(childMin.x != kEmptyBoundsMin) || std::isnan(childMin.x)) continue; // empty
        const SMatrix local = child->GetLocalMatrix();
        const float4 half = (childMax - childMin) * 0.5f;
        const float4 centre = childMin + half;
        const float4 c = TransformPoint(local, float4(centre.x, centre.y, centre.z, 1.0f));
        const float4 h = float4(vmath::Abs(local.XAxis * half.x)) + float4(vmath::Abs(local.YAxis * half.y)) +
                         float4(vmath::Abs(local.ZAxis * half.z));
        max = _mm_max_ps(max, c + h);
        min = _mm_min_ps(min, c - h);
    }
}

float4 ZSpatialEntity::GetLocalBoundsCentre() { return float4::Zero(); }
float4 ZSpatialEntity::GetLocalBoundsHalfExtents() { return float4::Zero(); }

void ZSpatialEntity::OnTransformChanged(const SMatrix&) {
    if (GetBoundedEntity() != nullptr) SetSpatialFlags(FLAG_BOUNDS_DIRTY, true);
    InvalidateWorldTransform();
}

void ZSpatialEntity::UpdateParentLink() {
    if (m_pLinkedParent != nullptr) m_pLinkedParent->RemoveChild(this, false);
    ZSpatialEntity* parent = m_eidParent.m_pInterfaceRef;
    if (parent == nullptr || parent == this) return;
    for (const ZSpatialEntity* above = parent; above != nullptr; above = above->m_pLinkedParent) {
        if (above == this) {
            platform::DebugOutput("Spatial entity: a parent below the entity itself would make a cycle; the entity "
                                  "stays unlinked\n");
            return;
        }
    }
    parent->AddChild(this);
}

void ZSpatialEntity::OnVisibleChanged(const bool&) {
    if (!HasSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR)) {
        const bool visible = IsVisible();
        for (ZSpatialEntity* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
            child->SetSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR, !visible);
            child->MarkChanged();
            const bool childVisible = child->IsVisible();
            for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
                SetInheritedHidden(d, !(visible && childVisible));
            }
        }
    }
    MarkChanged();
}

void ZSpatialEntity::OnVisibleInBoxReflectionChanged(const bool&) {
    if (!HasSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR)) {
        const bool visible = HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION);
        for (ZSpatialEntity* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
            child->SetSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR, !visible);
            child->MarkChanged();
            const bool childVisible = child->HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION);
            for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
                SetInheritedReflectionHidden(d, !(visible && childVisible));
            }
        }
    }
    MarkChanged();
}

void ZSpatialEntity::OnSpatialFlagsChanged() {}
void ZSpatialEntity::OnDetachedFromParent(const ZEntityRef&) {}
bool ZSpatialEntity::IsProxyEntity() const { return false; }

// ---- the tree ------------------------------------------------------------------------------------

void ZSpatialEntity::AddChild(ZSpatialEntity* child) {
    if (child == nullptr) return;
    ZSpatialEntity* root = this;
    while (root->m_pLinkedParent != nullptr) root = root->m_pLinkedParent;

    child->m_pLinkedParent = this;
    child->m_pPreviousSibling = nullptr;
    child->m_pNextSibling = m_pFirstChild;
    if (m_pFirstChild != nullptr) m_pFirstChild->m_pPreviousSibling = child;
    m_pFirstChild = child;

    child->InvalidateWorldTransform();

    child->SetSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR, HasSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR) || !IsVisible());
    child->MarkChanged();
    const bool childHides = child->HasSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR) || !child->IsVisible();
    for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) SetInheritedHidden(d, childHides);

    child->SetSpatialFlags(FLAG_INHERITED_MARKER, HasSpatialFlags(FLAG_EFFECTIVE_MARKER));
    child->UpdateInheritedHiddenFlag();

    child->SetSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR, HasSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR) ||
                                                                   !HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION));
    child->MarkChanged();
    const bool childReflectionHides = child->HasSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR) ||
                                      !child->HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION);
    for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
        SetInheritedReflectionHidden(d, childReflectionHides);
    }

    const bool inScene = root->QueryInterface(TypeOf<ISceneEntity>()) != nullptr;
    SetSpatialFlags(FLAG_IN_SCENE, inScene);
    SetInSceneFlag(child, inScene);
}

void ZSpatialEntity::RemoveChild(ZSpatialEntity* child, bool keepWorldTransform) {
    if (child == nullptr || child->m_pLinkedParent != this) return;
    SMatrix saved;
    if (keepWorldTransform) saved = child->GetWorldMatrix();

    if (m_pFirstChild == child) m_pFirstChild = child->m_pNextSibling;
    if (child->m_pPreviousSibling != nullptr) child->m_pPreviousSibling->m_pNextSibling = child->m_pNextSibling;
    if (child->m_pNextSibling != nullptr) child->m_pNextSibling->m_pPreviousSibling = child->m_pPreviousSibling;
    child->m_pNextSibling = nullptr;
    child->m_pPreviousSibling = nullptr;
    child->m_pLinkedParent = nullptr;

    if (keepWorldTransform) child->SetWorldMatrixSilent(saved);

    // The parent hears of it with its changed bit set for the call, then put back.
    const bool wasChanged = HasSpatialFlags(FLAG_CHANGED);
    SetSpatialFlags(FLAG_CHANGED, true);
    if (HasSpatialFlags(FLAG_NOTIFY)) OnSpatialFlagsChanged();
    SetSpatialFlags(FLAG_CHANGED, wasChanged);

    child->MarkChanged();
    MarkSubtreeChanged(child);

    child->SetSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR, false);
    child->MarkChanged();
    for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
        SetInheritedHidden(d, !child->IsVisible());
    }
    child->SetSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR, false);
    child->MarkChanged();
    for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
        SetInheritedReflectionHidden(d, !child->HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION));
    }
    child->SetSpatialFlags(FLAG_IN_SCENE, false);
    for (ZSpatialEntity* d = child->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) SetInSceneFlag(d, false);
    child->SetSpatialFlags(FLAG_INHERITED_MARKER, false);
    child->UpdateInheritedHiddenFlag();
}

void ZSpatialEntity::DetachFromParent(bool keepWorldTransform) {
    const ZEntityRef previous = m_eidParent.m_ref;
    if (m_pLinkedParent != nullptr) {
        m_pLinkedParent->RemoveChild(this, keepWorldTransform);
        m_eidParent = TEntityRef<ZSpatialEntity>();
    }
    OnDetachedFromParent(previous);
}

void ZSpatialEntity::SetInheritedHidden(ZSpatialEntity* entity, bool hidden) {
    entity->SetSpatialFlags(FLAG_HIDDEN_BY_ANCESTOR, hidden);
    entity->MarkChanged();
    const bool below = hidden || !entity->IsVisible();
    for (ZSpatialEntity* d = entity->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) SetInheritedHidden(d, below);
}

void ZSpatialEntity::SetInheritedReflectionHidden(ZSpatialEntity* entity, bool hidden) {
    entity->SetSpatialFlags(FLAG_REFLECTION_HIDDEN_BY_ANCESTOR, hidden);
    entity->MarkChanged();
    const bool below = hidden || !entity->HasSpatialFlags(FLAG_VISIBLE_IN_BOX_REFLECTION);
    for (ZSpatialEntity* d = entity->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) {
        SetInheritedReflectionHidden(d, below);
    }
}

void ZSpatialEntity::SetInSceneFlag(ZSpatialEntity* entity, bool inScene) {
    entity->SetSpatialFlags(FLAG_IN_SCENE, inScene);
    for (ZSpatialEntity* d = entity->m_pFirstChild; d != nullptr; d = d->m_pNextSibling) SetInSceneFlag(d, inScene);
}

void ZSpatialEntity::MarkSubtreeChanged(ZSpatialEntity* entity) {
    for (ZSpatialEntity* child = entity->m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        child->MarkChanged();
        MarkSubtreeChanged(child);
    }
}

void ZSpatialEntity::UpdateInheritedHiddenFlag() {
    const bool marker = HasSpatialFlags(FLAG_OWN_MARKER) || GetRoomBehaviour() == ROOM_BEHAVIOUR_MARKER ||
                        HasSpatialFlags(FLAG_INHERITED_MARKER);
    if (marker == HasSpatialFlags(FLAG_EFFECTIVE_MARKER)) return;
    SetSpatialFlags(FLAG_EFFECTIVE_MARKER, marker);
    for (ZSpatialEntity* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        child->SetSpatialFlags(FLAG_INHERITED_MARKER, marker);
        child->UpdateInheritedHiddenFlag();
    }
    MarkChanged();
}

// ---- transforms ----------------------------------------------------------------------------------

void ZSpatialEntity::ComposeWorld(float4& rotation, float4& position) const {
    rotation = ToFloat4(m_vLocalRotation);
    position = PointOf(m_vLocalPosition);
    for (const ZSpatialEntity* above = m_pLinkedParent; above != nullptr; above = above->m_pLinkedParent) {
        const float4 q = ToFloat4(above->m_vLocalRotation);
        position = RotatePoint(position, q, float4(above->m_vLocalPosition.x, above->m_vLocalPosition.y,
                                                   above->m_vLocalPosition.z, 0.0f));
        float4 composed;
        QuaternionMultiply(composed, rotation, q);
        rotation = composed;
    }
}

void ZSpatialEntity::UpdateWorldTransform() {
    if (!IsWorldTransformDirty()) return;
    float4 rotation, position;
    ComposeWorld(rotation, position);
    const SMatrix world = MatrixOf(rotation, position);
    platform::ScopedLock<platform::RecursiveMutex> guard(WorldTransformLock());
    if (!IsWorldTransformDirty()) return;
    m_mWorldTransform = SMatrix43::FromSMatrix(world);
    SetSpatialFlags(FLAG_WORLD_TRANSFORM_DIRTY, false);
}

void ZSpatialEntity::InvalidateWorldTransform() {
    SetSpatialFlags(FLAG_WORLD_TRANSFORM_DIRTY, true);
    if (m_pTransformListeners != nullptr) {
        if (m_pTransformListeners->GetListenerCount() == 0 && !m_pTransformListeners->IsRaising()) {
            DeleteObject(m_pTransformListeners);
            m_pTransformListeners = nullptr;
        } else {
            UpdateWorldTransform();
            const SMatrix43 world = m_mWorldTransform;
            const ZEntityRef self = GetEntityRefDirect();
            m_pTransformListeners->Invoke(self, world);
        }
    }
    MarkChanged();
    for (ZSpatialEntity* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        child->InvalidateWorldTransform();
    }
}

void ZSpatialEntity::AddChangeListener(const TransformListener& listener) {
    AddOwnedEventListener(m_pTransformListeners, listener);
}

void ZSpatialEntity::RemoveChangeListener(const TransformListener& listener) {
    RemoveOwnedEventListener(m_pTransformListeners, listener);
}

SMatrix ZSpatialEntity::GetWorldMatrix() {
    UpdateWorldTransform();
    return m_mWorldTransform.ToSMatrix();
}

SMatrix43 ZSpatialEntity::GetWorldTransform() {
    UpdateWorldTransform();
    return m_mWorldTransform;
}

float4 ZSpatialEntity::GetWorldPosition() {
    UpdateWorldTransform();
    return PointOf(m_mWorldTransform.Trans);
}

float4 ZSpatialEntity::GetNegWorldYAxis() {
    UpdateWorldTransform();
    const SVector3& y = m_mWorldTransform.YAxis;
    return float4(-y.x, -y.y, -y.z, 0.0f);
}

void ZSpatialEntity::GetWorldRotationAndPosition(float4& rotation, SVector3& position) {
    if (IsWorldTransformDirty()) {
        float4 p;
        ComposeWorld(rotation, p);
        position = SVector3{p.x, p.y, p.z};
        return;
    }
    QuaternionFromMatrix(rotation, m_mWorldTransform.ToSMatrix());
    position = m_mWorldTransform.Trans;
}

float4 ZSpatialEntity::TransformPointToWorld(const float4& point) {
    const SMatrix world = GetWorldMatrix();
    float4 r = TransformPoint(world, float4(point.x, point.y, point.z, 1.0f));
    r.w = 1.0f;
    return r;
}

float4 ZSpatialEntity::TransformDirectionToWorld(const float4& direction) {
    const SMatrix world = GetWorldMatrix();
    float4 r = TransformDirection(world, direction);
    r.w = 0.0f;
    return r;
}

float4 ZSpatialEntity::WorldToLocal(const float4& point) {
    const SMatrix world = GetWorldMatrix();
    const float4 d = point - world.Trans;
    return float4(vmath::Lane0(vmath::Dot3(d, world.XAxis)), vmath::Lane0(vmath::Dot3(d, world.YAxis)),
                  vmath::Lane0(vmath::Dot3(d, world.ZAxis)), 1.0f);
}

float4 ZSpatialEntity::TransformDirectionToLocal(const float4& direction) {
    const SMatrix world = GetWorldMatrix();
    return float4(vmath::Lane0(vmath::Dot3(direction, world.XAxis)), vmath::Lane0(vmath::Dot3(direction, world.YAxis)),
                  vmath::Lane0(vmath::Dot3(direction, world.ZAxis)), 0.0f);
}

SMatrix ZSpatialEntity::MultiplyByInverseWorld(const SMatrix& a) {
    const SMatrix inverse = InverseRigid(GetWorldMatrix());
    SMatrix out;
    MatrixMultiplyAffine(out, inverse, a);
    return out;
}

SMatrix ZSpatialEntity::LocalToWorldMatrix(const SMatrix& a) const {
    SMatrix result = a;
    for (const ZSpatialEntity* e = this; e != nullptr; e = e->m_pLinkedParent) {
        SMatrix next;
        MatrixMultiplyAffine(next, e->GetLocalMatrix(), result);
        result = next;
    }
    return result;
}

SMatrix ZSpatialEntity::GetLocalMatrix() const { return MatrixOf(ToFloat4(m_vLocalRotation), PointOf(m_vLocalPosition)); }

SMatrix43 ZSpatialEntity::GetLocalTransform() const { return SMatrix43::FromSMatrix(GetLocalMatrix()); }

void ZSpatialEntity::StoreLocalFromMatrix(const SMatrix& local) {
    float4 q;
    QuaternionFromMatrix(q, local);
    m_vLocalRotation = SVector4{q.x, q.y, q.z, q.w};
    m_vLocalPosition = SVector3{local.Trans.x, local.Trans.y, local.Trans.z};
}

SMatrix ZSpatialEntity::WorldToParentSpace(const SMatrix& world) {
    return m_pLinkedParent != nullptr ? m_pLinkedParent->MultiplyByInverseWorld(world) : world;
}

void ZSpatialEntity::SetLocalMatrix(const SMatrix& local) {
    StoreLocalFromMatrix(local);
    OnTransformChanged(local);
}

void ZSpatialEntity::SetLocalMatrixIfChanged(const SMatrix& local) {
    float4 q;
    QuaternionFromMatrix(q, local);
    const bool changed = Differs(q.x, m_vLocalRotation.x) || Differs(q.y, m_vLocalRotation.y) ||
                         Differs(q.z, m_vLocalRotation.z) || Differs(q.w, m_vLocalRotation.w) ||
                         Differs(local.Trans.x, m_vLocalPosition.x) || Differs(local.Trans.y, m_vLocalPosition.y) ||
                         Differs(local.Trans.z, m_vLocalPosition.z);
    if (!changed) return;
    m_vLocalRotation = SVector4{q.x, q.y, q.z, q.w};
    m_vLocalPosition = SVector3{local.Trans.x, local.Trans.y, local.Trans.z};
    OnTransformChanged(local);
}

void ZSpatialEntity::SetLocalTransform(const SVector3& position, const float4& rotation) {
    m_vLocalPosition = position;
    m_vLocalRotation = SVector4{rotation.x, rotation.y, rotation.z, rotation.w};
    OnTransformChanged(GetLocalMatrix());
}

void ZSpatialEntity::SetTransformProperty(const SMatrix43& local, bool notify) {
    const SMatrix matrix = local.ToSMatrix();
    StoreLocalFromMatrix(matrix);
    if (notify) OnTransformChanged(matrix);
}

void ZSpatialEntity::SetWorldPosition(const SVector3& position) {
    SMatrix world = GetWorldMatrix();
    world.Trans = float4(position.x, position.y, position.z, 1.0f);
    SetWorldMatrix(world);
}

void ZSpatialEntity::SetWorldMatrixSilent(const SMatrix& world) {
    StoreLocalFromMatrix(WorldToParentSpace(world));
    SetSpatialFlags(FLAG_WORLD_TRANSFORM_DIRTY, true);
}

// ---- input pins -----------------------------------------------------------------------------------

void ZSpatialEntity::OnShowPin() {
    if (!IsVisible()) SetVisible(true);
}

void ZSpatialEntity::OnHidePin() {
    if (IsVisible()) SetVisible(false);
}

void ZSpatialEntity::OnSetVisiblePin(bool visible) {
    if (IsVisible() != visible) SetVisible(visible);
}

void ZSpatialEntity::OnDetachPin() { DetachFromParent(true); }

// ---- the tree walker -------------------------------------------------------------------------------

bool ZSpatialEntityTreeWalker::Next() {
    if (m_pCurrent == nullptr) {
        m_pCurrent = m_pFirst;
    } else if (m_pCurrent->GetFirstChild() != nullptr) {
        m_pCurrent = m_pCurrent->GetFirstChild();
    } else {
        ZSpatialEntity* at = m_pCurrent;
        while (at != nullptr && at != m_pRoot && at->GetNextSibling() == nullptr) at = at->GetLinkedParent();
        m_pCurrent = (at == nullptr || at == m_pRoot) ? nullptr : at->GetNextSibling();
        if (m_pCurrent == nullptr) m_pFirst = nullptr; // stays at the end
    }
    return m_pCurrent != nullptr;
}
