#pragma once
// IAsyncInputStream: an input stream whose reads are started with one call and waited for with
// another. After the operations of IBaseInputStream come, in slot order:
//   StartRead(buffer, size): starts reading size bytes at the current position into buffer (which
//     must stay alive until the matching Wait) and moves the position on;
//   Wait(): waits for the oldest started read; true when it succeeded. Every StartRead is matched
//     by exactly one Wait.
#include <cstdint>

#include "system/io/IInputStream.h"

class IAsyncInputStream : public IBaseInputStream {
public:
    virtual void StartRead(void* buffer, int64_t size) = 0;
    virtual bool Wait() = 0;

    static TypeID StaticTypeID() { return TypeOf<IAsyncInputStream>(); }
};
