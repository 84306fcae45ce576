#pragma once
// A growing little-endian byte image with placeholders that are patched once their targets are
// known: the writers of the animation resource formats share it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ZByteWriter {
public:
    size_t Size() const { return m_aBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_aBytes; }
    std::vector<uint8_t> Take() { return std::move(m_aBytes); }

    // Pads with zero bytes to a multiple of alignment; returns the new size.
    size_t Align(size_t alignment) {
        while (m_aBytes.size() % alignment != 0) m_aBytes.push_back(0);
        return m_aBytes.size();
    }
    // Pads until the distance from base is a multiple of alignment (for blocks that are copied to
    // aligned memory of their own).
    size_t AlignFrom(size_t base, size_t alignment) {
        while ((m_aBytes.size() - base) % alignment != 0) m_aBytes.push_back(0);
        return m_aBytes.size();
    }
    size_t Reserve(size_t bytes) {
        const size_t at = m_aBytes.size();
        m_aBytes.resize(at + bytes, 0);
        return at;
    }
    template <typename T>
    size_t Put(const T& value) {
        const size_t at = Reserve(sizeof(T));
        std::memcpy(m_aBytes.data() + at, &value, sizeof(T));
        return at;
    }
    size_t PutBytes(const void* data, size_t bytes) {
        const size_t at = Reserve(bytes);
        if (bytes != 0) std::memcpy(m_aBytes.data() + at, data, bytes);
        return at;
    }
    size_t PutText(const std::string& text) { return PutBytes(text.c_str(), text.size() + 1); }
    template <typename T>
    void Patch(size_t at, const T& value) {
        std::memcpy(m_aBytes.data() + at, &value, sizeof(T));
    }
    template <typename T>
    T Read(size_t at) const {
        T value;
        std::memcpy(&value, m_aBytes.data() + at, sizeof(T));
        return value;
    }
    // Writes, at `at`, the 64-bit offset of `target` from `from` (0 stays for "none").
    void PatchOffset(size_t at, size_t from, size_t target) { Patch<int64_t>(at, int64_t(target) - int64_t(from)); }

private:
    std::vector<uint8_t> m_aBytes;
};
