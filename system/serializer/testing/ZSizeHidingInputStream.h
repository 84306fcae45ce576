#pragma once
// Support for the serializers' tests and fuzz targets (header only): an input stream over a range
// of bytes that can hide its size and position, as a decompressing or network stream does, so
// that the readers' paths for streams of unknown length are exercised too.
#include <cstdint>

#include "system/io/ZMemoryInputStream.h"

class ZSizeHidingInputStream final : public IInputStream {
public:
    ZSizeHidingInputStream(const uint8_t* begin, const uint8_t* end, bool knowsSize)
        : m_Inner(begin, end), m_bKnowsSize(knowsSize) {}

    // Not reference counted: it lives on its user's frame.
    ZVariantRef GetTypedSelf() override { return {}; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* QueryInterface(TypeID) override { return nullptr; }

    bool IsOpen() override { return true; }
    bool CanSeek() override { return false; }
    int64_t GetSize() override { return m_bKnowsSize ? m_Inner.GetSize() : -1; }
    int64_t GetPosition() override { return m_bKnowsSize ? m_Inner.GetPosition() : -1; }
    void Close() override {}
    ZString GetErrorText() override { return {}; }
    int64_t Skip(int64_t count) override { return m_Inner.Skip(count); }
    int64_t Seek(int64_t, int32_t) override { return -1; }
    int64_t Read(void* destination, int64_t count) override { return m_Inner.Read(destination, count); }
    int32_t ReadByte() override { return m_Inner.ReadByte(); }

private:
    ZMemoryInputStream m_Inner;
    bool m_bKnowsSize;
};
