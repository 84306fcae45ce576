#pragma once
// ZCoverPlane: level markup that marks something to take cover behind. The plane is a vertical
// rectangle standing on its entity's position: its bottom edge runs along the entity's local X
// axis for m_fCoverLength axis units, centred on the position, and its height follows
// m_eCoverSize. The one taking cover stands on the side its horizontal normal points to; the
// threat is expected behind it. End 0 is the end at +X, end 1 the end at -X.
//
// The plane keeps a cached copy of its world frame (refreshed when its transform changes), which
// the cover tests read: they read the plane only and may run on grid job workers while the main
// thread leaves the plane alone. The linking of ends to neighbouring planes (the end flags and the
// end inset) belongs to the cover manager; here the flags are plain members that it (or a test)
// sets.
//
// A plane may be reserved by one NPC at a time: bit 0 of the reservation flags and the reserving
// NPC's identity (kNoReservation for none).
#include <cstdint>

#include "runtime/core/math/float4.h"
#include "runtime/entity/ZBoundedEntity.h"

class ZCoverPlane : public ZBoundedEntity {
public:
    // Type 2 planes are never offered to NPCs; type 1 behaves as type 0 here.
    enum ECoverType : int32_t { COVERTYPE_STANDARD = 0, COVERTYPE_ALTERNATIVE = 1, COVERTYPE_HERO_ONLY = 2 };
    // Height classes: 1.0 m, 1.3 m, 2.0 m (other values count as 1.0 m).
    enum ECoverSize : int32_t { COVERSIZE_LOW = 0, COVERSIZE_MEDIUM = 1, COVERSIZE_HIGH = 2 };

    // End flags (m_nEndFlags): open, step end, open end whose corner the designer disabled.
    static constexpr uint8_t kEnd0Open = 0x01, kEnd0Step = 0x04, kEnd0CornerDisabled = 0x08;
    static constexpr uint8_t kEnd1Open = 0x10, kEnd1Step = 0x40, kEnd1CornerDisabled = 0x80;
    // State flags (m_nStateFlags).
    static constexpr uint8_t kStateStarted = 0x01, kStateEnabled = 0x02, kStateRail = 0x04, kStateSuppressed = 0x40;
    // Reservation flags (m_nReservationFlags).
    static constexpr uint8_t kReserved = 0x01;
    static constexpr uint64_t kNoReservation = 0xFFFFFFFFull;

    explicit ZCoverPlane(const SEntityConstructionArgs& args);
    ~ZCoverPlane() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCoverPlane>(), this); }
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZCoverPlane>() ? this : ZBoundedEntity::QueryInterface(type);
    }
    static TypeID StaticTypeID() { return TypeOf<ZCoverPlane>(); }

    // Caches the frame and follows later transform changes.
    void Init() override;
    void Deinit() override;
    // Sets the started flag; a plane whose m_bStartEnabled is false starts disabled, one whose
    // m_bRailStartEnabled is false without the rail flag.
    void Start() override;
    void Stop() override;

    // Takes the cached frame from the world transform (position, axis, horizontal normal).
    void CacheFrame(const SMatrix& world);
    void SetCoverEnabled(bool enabled);

    // ---- geometry from the cached frame ----
    float GetCoverHeight() const;
    // An end of the bottom edge: end 0 at +axis, end 1 at -axis (w = 1).
    float4 GetEdgePosition(int32_t end) const;
    // End 0 bottom, end 0 top, end 1 bottom, end 1 top (w = 1).
    void GetCorners(float4 (&corners)[4]) const;
    // Open, not a step end, corner not disabled.
    bool IsEndUsable(int32_t end) const;
    bool IsCoverSpot() const;
    // Long enough (0.79 m horizontally), and not a cover spot unless a corner is enabled.
    bool IsUsable() const;
    // Started, enabled, for NPCs, at least 0.75 long, with a usable end unless it is low and may be
    // shot over, and not of type 2.
    bool IsUsableByNPC() const;

    // ---- cover against threats ----
    // Where to stand against the threat: the nearest point of the bottom edge, pushed out along the
    // normal (0.3 m for the high size, else 0.4 m).
    float4 GetCoverPoint(const float4& threat) const;
    // Whether the plane shields its cover point from the threat: usable by NPCs; not a high plane
    // with the threat within its extent; the end on the threat's side usable for the medium and high
    // sizes; the threat within 60 degrees of straight behind the cover point; farther than 2 m (3 m
    // when it lies beyond an end) and nearer than 250 m; the peek limits in line; the plane usable.
    // The flag, when given, is set to 1 when the direction or distance test fails.
    bool ProvidesCoverFrom(const float4& threat, uint8_t* failedFlag = nullptr) const;
    // The second, looser test: usable by NPCs, the threat within 90 degrees of straight behind the
    // cover point (else the flag is set), and the plane usable.
    bool ProvidesCoverFromAlt(const float4& threat, uint8_t* failedFlag = nullptr) const;
    // The point on the line in front of the plane from which one leaning out past the end sees the
    // threat (the zero vector when the sight line runs along the plane).
    float4 GetPeekLimit(const float4& threat, int32_t end) const;
    bool IsBetweenPeekLimits(const float4& point, const float4& threat) const;

    // ---- reservation ----
    bool IsReserved() const { return (m_nReservationFlags & kReserved) != 0; }
    uint64_t GetReservingNPC() const { return m_nReservedBy; }
    // Free, or reserved by the NPC.
    bool IsAvailableTo(uint64_t npc) const { return !IsReserved() || m_nReservedBy == npc; }
    void Reserve(uint64_t npc);
    void ReleaseReservation();

    // ---- reflected properties ----
    ECoverType m_eCoverType = COVERTYPE_STANDARD;
    ECoverSize m_eCoverSize = COVERSIZE_LOW;
    float m_fCoverLength = 1.0f;
    bool m_bCornerRightEnabled = false;
    bool m_bCornerLeftEnabled = false;
    bool m_bForceCoverSpot = false;
    bool m_bStartEnabled = true;
    bool m_bRailStartEnabled = true;
    bool m_bNPCUseCover = true;
    bool m_bNPCShootOverCover = false;

    // ---- runtime members ----
    float4 m_vPosition = float4(0, 0, 0, 1);
    float4 m_vAxis = float4(1, 0, 0, 0);
    float4 m_vNormal = float4(0, 1, 0, 0); // horizontal, z = 0
    float m_fEndInset = 0.0f;
    uint8_t m_nEndFlags = 0;
    uint8_t m_nStateFlags = kStateEnabled | kStateRail;
    uint8_t m_nReservationFlags = 0;
    uint64_t m_nReservedBy = kNoReservation;

private:
    void OnOwnTransformChanged(const ZEntityRef& entity, const SMatrix43& world);
    // The push-out in front of the plane for cover points (false) or peek positions (true).
    float FrontDistance(bool peek) const;

    bool m_bListening = false;
};
