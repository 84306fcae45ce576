#pragma once
// AISlotRunTable: kept beside the record array of an AI data pool to walk its occupied slots in
// runs. One int16 per slot: 0 a free slot; a maximal run of L consecutive occupied slots stores L
// in its first and last entries (a run of one stores 1) and -1 in every entry inside it.
#include <cstdint>

#include "runtime/core/containers/TArray.h"

class AISlotRunTable {
public:
    explicit AISlotRunTable(uint32_t slots = 0) { m_aEntries.Resize(slots, int16_t(0)); }

    // Occupies a free slot, joining the runs next to it. The result: the slot for a new run of one,
    // the new run's last slot when it joined two runs, else 0xFFFF.
    uint16_t Occupy(uint16_t slot);
    // Frees a slot, shortening or splitting its run; a free slot stays free.
    void Free(uint16_t slot);
    // Every slot occupied: one run.
    void FillAll();

    uint32_t Size() const { return m_aEntries.Size(); }
    int16_t operator[](uint32_t slot) const { return m_aEntries[slot]; }
    const TArray<int16_t>& GetEntries() const { return m_aEntries; }

private:
    int16_t JoinRun(uint32_t slot, uint32_t neighbour);
    void SplitRun(uint32_t slot);

    TArray<int16_t> m_aEntries;
};
