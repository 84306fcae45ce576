#pragma once
// The processor information record acquired at start-up: identification by CPUID, core and
// cache counts, installed memory and nominal frequency, and the check against the processor
// families the program supports, which writes diagnostic lines to the standard error stream.
// Nothing reads the fields but diagnostics; the detection never stops start-up.
#include <cstdint>

#include "runtime/core/string/ZString.h"

struct SProcessorInfo {
    ZString m_sBrand;               // the brand string (up to 48 bytes, leading spaces kept), or empty
    uint32_t m_nLogicalProcessors;  // logical processors this process may use
    int32_t m_nPhysicalCores;       // physical cores of those processors
    double m_fL3CacheMiB;           // level-3 cache size in MiB; 0 when there is none
    float m_fPhysicalMemoryGiB;     // installed memory in GiB
    bool m_bIsIntel;                // vendor "GenuineIntel"
    bool m_bHasFrequency;
    uint32_t m_nFrequencyMHz;       // nominal (base) frequency
    bool m_bFrequencyFromCpuid;     // from leaf 0x16 rather than from the system's description
    uint32_t m_nMaxFrequencyMHz;    // only from leaf 0x16
    int32_t m_nFamily;
    int32_t m_nModel;               // after normalisation
    int32_t m_nRawModel;            // as read
    uint32_t m_nStepping;
};

// Fills the record: vendor, brand, caches, memory, processor and core counts, then (for a
// supported processor only) the frequency.
void DetectProcessor(SProcessorInfo& info);

// Vendor, family, model and stepping; false for another vendor or a family other than 6. Writes
// a line when a hypervisor is present and when the family is not supported.
bool CheckVendorAndFamily(SProcessorInfo& info);

// Normalises the model number and tests it against the supported list; writes a line with the
// model and the cleaned brand when it is not supported.
bool CheckModel(SProcessorInfo& info);

// The codename of a model number (negative: the record's model), or "unknown".
ZString GetCodename(const SProcessorInfo& info, int32_t model);

// The codenames of all supported models in increasing model order, separated by ", ".
ZString GetSupportedCodenames(const SProcessorInfo& info);

// "Error: unsupported processor. Only Intel(R) processors are supported (Atom(R) and
// microarchitecture codename " + the supported codenames + ")."
ZString GetUnsupportedMessage(const SProcessorInfo& info);
