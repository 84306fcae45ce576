#include "game/ai/ZGridValidityFieldJob.h"

#include "game/ai/ZDisableGridArea.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/SPFLocation.h"

bool SGridValidityVolume::Contains(const float4& point) const {
    if (m_eShape == SHAPE_SPHERE) {
        const float4 d = point - m_vCentre;
        return d.x * d.x + d.y * d.y + d.z * d.z < m_fRadiusSquared;
    }
    return m_Box.ContainsPoint(point);
}

namespace {

// The shape of a present volume entity, taken now; false when the entity has no place in the
// world to take it from.
bool TakeShape(const TEntityRef<ITriggerVolume>& volume, SGridValidityVolume& out) {
    ITriggerVolume* trigger = volume.GetRawPointer();
    ZSpatialEntity* spatial = volume.GetEntityRef().QueryInterface<ZSpatialEntity>();
    if (trigger == nullptr || spatial == nullptr) return false;
    const SMatrix world = spatial->GetWorldMatrix();
    if (ZSphereVolumeEntity* sphere = volume.GetEntityRef().QueryInterface<ZSphereVolumeEntity>(); sphere != nullptr) {
        out.m_eShape = SGridValidityVolume::SHAPE_SPHERE;
        out.m_vCentre = world.Trans;
        out.m_fRadiusSquared = sphere->m_fRadius * sphere->m_fRadius;
        return true;
    }
    float4 min, max;
    if (IBoxVolumeEntity* box = volume.GetEntityRef().QueryInterface<IBoxVolumeEntity>(); box != nullptr) {
        const SVector3& size = box->GetGlobalSize();
        max = float4(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f);
        min = -max;
    } else {
        trigger->GetLocalBox(min, max);
    }
    // The local box under the world transform (unit axes assumed, as the box volumes test).
    const float4 centre = (min + max) * 0.5f;
    out.m_eShape = SGridValidityVolume::SHAPE_BOX;
    out.m_Box.XAxis = world.XAxis;
    out.m_Box.YAxis = world.YAxis;
    out.m_Box.ZAxis = world.ZAxis;
    out.m_Box.Centre = TransformPoint(world, float4(centre.x, centre.y, centre.z, 1.0f));
    out.m_Box.HalfX = (max.x - min.x) * 0.5f;
    out.m_Box.HalfY = (max.y - min.y) * 0.5f;
    out.m_Box.HalfZ = (max.z - min.z) * 0.5f;
    return true;
}

} // namespace

SGridValidityFieldInput::SGridValidityFieldInput(const SGridValidityFieldInput& other)
    : m_nAreaCount(other.m_nAreaCount), m_aVolumes(other.m_aVolumes) {
    AssignGridField(m_pField, other.m_pField);
    for (uint32_t i = 0; i < ZQK5GridManager::kMaxDisableAreas; ++i) m_aAreas[i] = other.m_aAreas[i];
}

SGridValidityFieldInput::~SGridValidityFieldInput() { AssignGridField(m_pField, static_cast<ZGridByteField*>(nullptr)); }

void SGridValidityFieldInput::TakeAreas(const ZQK5GridManager& manager) {
    m_nAreaCount = manager.GetDisableAreaCount();
    m_aVolumes.Reset();
    for (uint32_t i = 0; i < m_nAreaCount; ++i) {
        m_aAreas[i] = manager.GetDisableArea(i);
        const ZDisableGridArea* area = m_aAreas[i].m_pArea;
        if (area == nullptr) continue;
        for (const TEntityRef<ITriggerVolume>& volume : area->m_aVolumes) {
            SGridValidityVolume shape;
            if (TakeShape(volume, shape)) m_aVolumes.PushBack(shape);
        }
    }
}

bool ZGridValidityFieldJob::Execute(SGridSearchState&, bool firstCall) {
    const SReasoningGrid* grid = GetActiveReasoningGrid();
    if (firstCall) {
        if (m_Input.m_pField != nullptr) {
            m_Input.m_pField->Fill(0);
        } else {
            m_Input.m_pField = NewObject<ZGridByteField>(0); // the construction reference is the job's
        }
    }
    const uint32_t count = grid != nullptr ? grid->m_nNodeCount : 0;
    ZGridByteField* field = m_Input.m_pField;
    for (uint32_t done = 0; m_nCursor < count; ++done) {
        if (done == kWaypointsPerCall) return false;
        const float4& p = grid->m_WaypointList[m_nCursor].vPos;
        bool invalid = false;
        for (const SGridValidityVolume& volume : m_Input.m_aVolumes) {
            if (volume.Contains(p)) {
                invalid = true;
                break;
            }
        }
        if (!invalid) {
            SPFLocation location = PathfinderFindNearestLocation(SVector3{p.x, p.y, p.z}, 2.0f, g_EmptyPolygonHandle);
            invalid = !PathfinderLocationIsValid(location);
        }
        if (invalid && m_nCursor < field->Size()) field->Set(m_nCursor, 1);
        ++m_nCursor;
    }
    return true;
}

ZGridJobHandle StartGridValidityFieldJob(const SGridValidityFieldInput& request) {
    ZGridManager* grids = ZGridManager::GetInstance();
    return grids != nullptr ? grids->SubmitJob<ZGridValidityFieldJob>(request) : ZGridJobHandle();
}
