#pragma once
// The input layer's identifiers as the engine's GUIDs and back (the same 16 bytes), and the
// identifier form the raw device manager keys its devices by (the instance GUID with its last
// eight bytes in reverse order).
#include <cstring>

#include "platform/input/InputBackEnd.h"
#include "runtime/core/reflection/ZGuid.h"

inline ZGuid ToZGuid(const platform::SInputGuid& guid) {
    ZGuid out;
    out._a = guid.m_nData1;
    out._b = guid.m_nData2;
    out._c = guid.m_nData3;
    std::memcpy(out.Bytes(), guid.m_aData4, 8);
    return out;
}

inline platform::SInputGuid ToInputGuid(const ZGuid& guid) {
    platform::SInputGuid out;
    out.m_nData1 = guid._a;
    out.m_nData2 = guid._b;
    out.m_nData3 = guid._c;
    std::memcpy(out.m_aData4, guid.Bytes(), 8);
    return out;
}

inline ZGuid ToDeviceIdentifier(const ZGuid& instance) {
    ZGuid out = instance;
    for (int32_t i = 0; i < 8; ++i) out.Bytes()[i] = instance.Bytes()[7 - i];
    return out;
}
