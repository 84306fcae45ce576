#pragma once
// An output stream that appends to a caller's byte array (component "System.IO.MemoryOutputStream").
// The stream owns nothing: the array must outlive it.
//
// When the array's capacity is short, it is reserved at needed × growth factor + extra growth
// bytes first (needed exactly when that comes out smaller), so a run of writes reallocates
// rarely; arrays of up to 16 bytes stay inside the array object.
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "system/io/IOutputStream.h"

class ZMemoryOutputStream final : public IOutputStream {
public:
    static constexpr float kDefaultGrowthFactor = 3.0f;

    // Appends to target (null: a stream that takes nothing). Count 1.
    explicit ZMemoryOutputStream(TArray<uint8_t>* target, float growthFactor = kDefaultGrowthFactor,
                                 uint32_t extraGrowth = 0);
    ~ZMemoryOutputStream() override = default;

    // A new stream from the default allocator; null when memory ran out.
    static ZMemoryOutputStream* Create(TArray<uint8_t>* target, float growthFactor = kDefaultGrowthFactor,
                                       uint32_t extraGrowth = 0);

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZMemoryOutputStream and IOutputStream.
    void* QueryInterface(TypeID type) override;

    bool IsOpen() override; // a target array is present
    // Appends count bytes and answers count; 0 without target or for a count of 0; -1 (nothing
    // appended) for a negative count, a null source, or when the array would outgrow the
    // 4 GiB - 1 bytes an array can hold.
    int64_t Write(const void* source, int64_t count) override;
    bool Flush() override;   // true
    bool Close() override;   // true
    bool CanSeek() override; // false
    // Does not move; answers the array's current size (-1 without target).
    int64_t Seek(int64_t offset, int32_t origin) override;
    ZString GetErrorText() override; // always empty

    TArray<uint8_t>* GetArray() const { return m_pArray; }

    static TypeID StaticTypeID() { return TypeOf<ZMemoryOutputStream>(); }

private:
    std::atomic<int32_t> m_nRefCount;
    TArray<uint8_t>* m_pArray;
    float m_fGrowthFactor;
    uint32_t m_nExtraGrowth;

    friend struct ZMemoryOutputStreamLayout;
};
