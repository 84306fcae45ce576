#include "game/ai/AISlotRunTable.h"

uint16_t AISlotRunTable::Occupy(uint16_t slot) {
    const uint32_t n = m_aEntries.Size();
    const uint32_t s = slot;
    if (s >= n || m_aEntries[s] != 0) return 0xFFFF; // only free slots can be occupied
    const bool left = s > 0 && m_aEntries[s - 1] >= 1;
    const bool right = s + 1 < n && m_aEntries[s + 1] >= 1;
    if (left && right) {
        const int32_t e = m_aEntries[s - 1], d = m_aEntries[s + 1];
        m_aEntries[s - 1] = m_aEntries[s] = m_aEntries[s + 1] = -1;
        m_aEntries[s - uint32_t(e)] = m_aEntries[s + uint32_t(d)] = int16_t(d + e + 1);
        return uint16_t(s + uint32_t(d));
    }
    if (left) return uint16_t(JoinRun(s, s - 1));
    if (right) return uint16_t(JoinRun(s, s + 1));
    m_aEntries[s] = 1;
    return slot;
}

int16_t AISlotRunTable::JoinRun(uint32_t slot, uint32_t neighbour) {
    const int32_t d = m_aEntries[neighbour];
    if (d == 1) {
        m_aEntries[slot] = m_aEntries[neighbour] = 2;
        return -1;
    }
    const uint32_t farEnd = neighbour < slot ? slot - uint32_t(d) : slot + uint32_t(d);
    m_aEntries[farEnd] = m_aEntries[slot] = int16_t(d + 1);
    m_aEntries[neighbour] = -1;
    return -1;
}

void AISlotRunTable::SplitRun(uint32_t slot) {
    uint32_t begin = slot;
    while (begin > 0 && m_aEntries[begin - 1] == -1) --begin;
    begin = begin > 0 ? begin - 1 : 0; // the run's first entry holds its length
    const uint32_t leftLength = slot - begin;
    uint32_t end = slot;
    while (end + 1 < m_aEntries.Size() && m_aEntries[end + 1] == -1) ++end;
    end = end + 1 < m_aEntries.Size() ? end + 1 : end;
    const uint32_t rightLength = end - slot;
    m_aEntries[slot] = 0;
    m_aEntries[begin] = m_aEntries[begin + leftLength - 1] = int16_t(leftLength);
    m_aEntries[slot + 1] = m_aEntries[end] = int16_t(rightLength);
}

void AISlotRunTable::Free(uint16_t slot) {
    const uint32_t s = slot;
    if (s >= m_aEntries.Size()) return;
    const int32_t length = m_aEntries[s];
    if (length == 0) return;
    if (length == 1) {
        m_aEntries[s] = 0;
        return;
    }
    if (length == -1) {
        SplitRun(s);
        return;
    }
    // An end of a run longer than one: the run keeps the rest.
    m_aEntries[s] = 0;
    const bool towardsRight = s + 1 < m_aEntries.Size() && m_aEntries[s + 1] != 0;
    const int32_t direction = towardsRight ? 1 : -1;
    const int32_t shorter = length - 1;
    const uint32_t newEnd = uint32_t(int32_t(s) + direction);
    if (shorter == 1) {
        m_aEntries[newEnd] = 1;
    } else {
        m_aEntries[newEnd] = m_aEntries[uint32_t(int32_t(s) + shorter * direction)] = int16_t(shorter);
    }
}

void AISlotRunTable::FillAll() {
    const uint32_t n = m_aEntries.Size();
    if (n == 0) return;
    if (n == 1) {
        m_aEntries[0] = 1;
        return;
    }
    for (uint32_t i = 1; i + 1 < n; ++i) m_aEntries[i] = -1;
    m_aEntries[0] = m_aEntries[n - 1] = int16_t(n);
}
