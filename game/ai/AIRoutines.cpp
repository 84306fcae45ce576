#include "game/ai/AIRoutines.h"

#include <algorithm>
#include <cmath>

#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/entity/ZGameTimeManager.h"

bool CountRecentEvents(const TArray<int64_t>& eventTimes, int32_t n, float seconds, int64_t now) {
    const int64_t threshold = int64_t(float(now - int64_t(seconds * 1048576.0f)));
    int32_t count = 0;
    for (uint32_t i = eventTimes.Size(); i > 0 && eventTimes[i - 1] > threshold; --i) ++count;
    return count >= n;
}

bool CountRecentEvents(const TArray<int64_t>& eventTimes, int32_t n, float seconds) {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return CountRecentEvents(eventTimes, n, seconds, clock != nullptr ? clock->m_nGameTime : 0);
}

bool IsInsideEntityBounds(const float4& point, ZBoundedEntity* entity) {
    if (entity == nullptr) return false;
    const float4 local = entity->WorldToLocal(point);
    const float4 centre = entity->GetLocalBoundsCentre();
    const float4 half = entity->GetLocalBoundsHalfExtents();
    return centre.x - half.x <= local.x && local.x <= centre.x + half.x && centre.y - half.y <= local.y &&
           local.y <= centre.y + half.y && centre.z - half.z <= local.z && local.z <= centre.z + half.z;
}

float GetHeadingAngle(const float4& a, const float4& b, const float4& d) {
    constexpr float kNear = 0.000244140625f;
    if (std::fabs(a.x - b.x) <= kNear && std::fabs(a.y - b.y) <= kNear && std::fabs(a.z - b.z) <= kNear) return 0.0f;
    const float ex = -d.x, ey = -d.y, ez = -d.z;
    if (std::sqrt(ex * ex + ey * ey) <= kNear) return 0.0f;
    const float ax = a.x - b.x, ay = a.y - b.y, az = a.z - b.z;
    const float u = ex * ay - ey * ax;
    const float v = ex * ax + ey * ay + ez * az;
    float angle = std::clamp(std::atan2(u, v), -3.1415927f, 3.1415927f);
    if (angle <= 0.0f) angle += 6.2831855f;
    return angle * 57.295776f;
}
