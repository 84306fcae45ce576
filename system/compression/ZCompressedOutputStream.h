#pragma once
// "System.Compression.CompressedOutputStream": deflates what is written to it into a target
// output stream as one zlib stream (RFC 1950). The stream is complete, with its trailer, only
// after Flush or Close, both of which finish it: writes after that are dropped and answer 0.
//
// Creation argument (typed list): the target output stream, optional. It is taken when it is an
// IOutputStream* (or an IComponentInterface* that offers IOutputStream); any other type leaves the
// stream without target, with a message to the debug output.
#include <atomic>
#include <cstdint>

#include "runtime/core/module/IModule.h"
#include "system/compression/ZCompressor.h"
#include "system/io/IOutputStream.h"

class ZCompressedOutputStream final : public IOutputStream {
public:
    explicit ZCompressedOutputStream(const SComponentArguments& arguments);
    // Holds a reference on the target (which may be null).
    explicit ZCompressedOutputStream(IOutputStream* target);
    ~ZCompressedOutputStream() override; // releases the compressor and the target
    ZCompressedOutputStream(const ZCompressedOutputStream&) = delete;
    ZCompressedOutputStream& operator=(const ZCompressedOutputStream&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Target present and open.
    bool IsOpen() override;
    // The sum of the target's answers during this call (compressed bytes, not count); zlib may
    // keep input back until a later call or the finish. -1 without target, for a negative count
    // or a null source, when the compressor could not be set up or the target refused a block;
    // 0 after the finish.
    int64_t Write(const void* source, int64_t count) override;
    // Finish the zlib stream, then the target's Flush or Close. False without target, and when
    // the target refused part of the finished stream (the target is still flushed or closed).
    bool Flush() override;
    bool Close() override;
    bool CanSeek() override;                             // false
    int64_t Seek(int64_t offset, int32_t origin) override; // -1
    ZString GetErrorText() override;                     // the target's; empty without target

    static TypeID StaticTypeID() { return TypeOf<ZCompressedOutputStream>(); }

    std::atomic<int32_t> m_nRefCount;
    ZCompressor* m_pCompressor;
    IOutputStream* m_pTarget;

private:
    void Start(IOutputStream* target);
};

// A new compressed output stream (count 1) that writes into target (may be null); release it
// with Release().
ZCompressedOutputStream* CreateCompressedOutputStream(IOutputStream* target);
