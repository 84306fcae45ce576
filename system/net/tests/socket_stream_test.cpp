// The Socket component and the socket input stream: scripted sockets for the exact call sequences,
// real loopback connections for the end-to-end paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/net/INetBackend.h"
#include "platform/net/ScriptedNetBackend.h"
#include "platform/os/Thread.h"
#include "runtime/core/module/ZModuleManager.h"
#include "system/net/ZSocket.h"
#include "system/net/ZSocketInputStream.h"
#include "system/net/ZSystemNetModule.h"

using platform::ENetError;
using platform::ScriptedNetBackend;
using platform::ScopedNetBackend;
using platform::SocketHandle;

namespace {

// Owns a component reference.
template <typename T>
struct TRef {
    T* m_p = nullptr;
    explicit TRef(T* p) : m_p(p) {}
    ~TRef() {
        if (m_p != nullptr) m_p->Release();
    }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
};

// A Socket attached to a new scripted socket, and a stream over it.
struct SScriptedStream {
    ScriptedNetBackend m_Backend;
    ScopedNetBackend m_Scope{&m_Backend};
    SocketHandle m_nHandle = m_Backend.AddSocket();
    TRef<ZSocket> m_Socket{NewObject<ZSocket>()};
    TRef<ZSocketInputStream> m_Stream{nullptr};

    SScriptedStream() {
        m_Socket->Attach(m_nHandle);
        m_Stream.m_p = NewObject<ZSocketInputStream>(m_Socket.Get());
    }
};

} // namespace

TEST(SystemNetModule, CreatesItsComponentsByName) {
    ZModuleManager manager;
    ZSystemNetModule module;
    ASSERT_TRUE(manager.RegisterModule(&module));
    ASSERT_TRUE(module.Initialize());

    TRef<ZSocket> socket(manager.FindComponent<ZSocket>("System.Net.Socket"_zs));
    ASSERT_NE(socket.Get(), nullptr);
    EXPECT_EQ(socket->GetHandle(), platform::kInvalidSocket);
    EXPECT_EQ(socket->GetState(), 0);

    ZSocket* argument = socket.Get();
    const ZVariantRef arguments[] = {ZVariantRef(argument)};
    TRef<IInputStream> stream(static_cast<IInputStream*>(
        manager.FindComponent("System.Net.SocketInputStream"_zs, IInputStream::StaticTypeID(), 1, arguments)));
    ASSERT_NE(stream.Get(), nullptr);
    EXPECT_EQ(static_cast<ZSocketInputStream*>(stream.Get())->GetSocket(), socket.Get());
    EXPECT_EQ(socket->AddRef(), 3); // the test, the stream and this call
    socket->Release();

    // Without arguments the stream has no Socket to read from.
    TRef<IInputStream> empty(manager.FindComponent<IInputStream>("System.Net.SocketInputStream"_zs));
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_FALSE(empty->IsOpen());
    char byte;
    EXPECT_EQ(empty->Read(&byte, 1), -1);
    EXPECT_EQ(empty->ReadByte(), -1);
    EXPECT_EQ(empty->Skip(10), 0);

    EXPECT_EQ(manager.FindComponent<IInputStream>("System.Net.NoSuchThing"_zs), nullptr);
    module.Shutdown();
}

TEST(SocketInputStream, AStreamWithoutAHandleReadsNothing) {
    TRef<ZSocket> socket(NewObject<ZSocket>());
    TRef<ZSocketInputStream> stream(NewObject<ZSocketInputStream>(socket.Get()));
    char buffer[4];
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(stream->Read(buffer, 4), 0);
    EXPECT_EQ(socket->GetState(), 0);
    EXPECT_FALSE(stream->CanSeek());
    EXPECT_EQ(stream->GetSize(), -1);
    EXPECT_EQ(stream->GetPosition(), -1);
    EXPECT_EQ(stream->Seek(5, SEEK_ORIGIN_BEGIN), 0);
    EXPECT_TRUE(stream->GetErrorText().IsEmpty());
}

TEST(SocketInputStream, WaitsForTheRestOfARead) {
    SScriptedStream s;
    s.m_Backend.QueueData(s.m_nHandle, "0123456789");
    s.m_Backend.QueueWouldBlock(s.m_nHandle, 3);
    s.m_Backend.QueueData(s.m_nHandle, "abcdef");
    char buffer[16];
    EXPECT_EQ(s.m_Stream->Read(buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), "0123456789abcdef");
    EXPECT_GE(s.m_Backend.GetWaitCalls(s.m_nHandle), 3); // it waited between the attempts
    EXPECT_TRUE(s.m_Stream->IsOpen());
}

TEST(SocketInputStream, ClosesOnPeerCloseAndErrorsButNotOnWouldBlock) {
    struct SCase {
        const char* m_pName;
        bool m_bPeerClose;
        ENetError m_eError;
    };
    const SCase cases[] = {
        {"peer close", true, ENetError::None},
        {"reset", false, ENetError::ConnectionReset},
        {"other error", false, ENetError::Other},
    };
    for (const SCase& c : cases) {
        SScriptedStream s;
        s.m_Backend.QueueData(s.m_nHandle, "hello");
        s.m_Backend.QueueWouldBlock(s.m_nHandle);
        if (c.m_bPeerClose) {
            s.m_Backend.QueuePeerClose(s.m_nHandle);
        } else {
            s.m_Backend.QueueError(s.m_nHandle, c.m_eError);
        }
        char buffer[16];
        EXPECT_EQ(s.m_Stream->Read(buffer, 16), 5) << c.m_pName;
        EXPECT_FALSE(s.m_Stream->IsOpen()) << c.m_pName;
        EXPECT_EQ(s.m_Socket->GetHandle(), platform::kInvalidSocket) << c.m_pName;
        EXPECT_EQ(s.m_Backend.GetCloseCalls(s.m_nHandle), 1) << c.m_pName;
        EXPECT_EQ(s.m_Stream->Read(buffer, 16), 0) << c.m_pName;
    }
}

TEST(SocketInputStream, ASilentPeerTimesOutAndTheSocketStaysOpen) {
    SScriptedStream s;
    s.m_Socket->SetReadTimeout(20);
    s.m_Backend.QueueData(s.m_nHandle, "abc");
    char buffer[8];
    EXPECT_EQ(s.m_Stream->Read(buffer, 8), 3);
    EXPECT_TRUE(s.m_Stream->IsOpen());
    // Bytes that arrive later are read by the next call.
    s.m_Backend.QueueData(s.m_nHandle, "defgh");
    EXPECT_EQ(s.m_Stream->Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "defgh");
}

TEST(SocketInputStream, SkipGoesThroughAFixedBuffer) {
    SScriptedStream s;
    s.m_Backend.QueueData(s.m_nHandle, std::string(10000, 'x'));
    s.m_Backend.QueuePeerClose(s.m_nHandle);
    // A peer-given count far beyond what arrives allocates nothing of that size.
    EXPECT_EQ(s.m_Stream->Skip(int64_t(1) << 40), 10000);
    EXPECT_LE(s.m_Backend.GetLargestReceiveRequest(s.m_nHandle), ZSocketInputStream::kSkipBufferSize);
    EXPECT_FALSE(s.m_Stream->IsOpen());
    EXPECT_EQ(s.m_Stream->Skip(-5), 0);
}

TEST(SocketInputStream, SkipStopsAtTheCountAndKeepsTheRest) {
    SScriptedStream s;
    s.m_Backend.QueueData(s.m_nHandle, std::string(5000, 'a') + "tail");
    EXPECT_EQ(s.m_Stream->Skip(5000), 5000);
    char buffer[4];
    EXPECT_EQ(s.m_Stream->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "tail");
}

TEST(SocketInputStream, ReadByteTellsTheByte0xFFFromTheEndAndBadArgumentsFail) {
    SScriptedStream s;
    s.m_Backend.QueueData(s.m_nHandle, std::string("\x41\xFF\x80", 3));
    s.m_Backend.QueuePeerClose(s.m_nHandle);
    EXPECT_EQ(s.m_Stream->ReadByte(), 0x41);
    EXPECT_EQ(s.m_Stream->ReadByte(), 0xFF);
    EXPECT_EQ(s.m_Stream->ReadByte(), 0x80);
    EXPECT_EQ(s.m_Stream->ReadByte(), -1); // the peer closed: the end of the stream
    EXPECT_FALSE(s.m_Stream->IsOpen());
    char buffer[4];
    EXPECT_EQ(s.m_Stream->Read(buffer, -1), -1);
    EXPECT_EQ(s.m_Stream->Read(nullptr, 4), -1);
    EXPECT_EQ(s.m_Stream->Read(buffer, 0), 0);
}

TEST(SocketInputStream, ClosingTheStreamClosesTheSharedSocket) {
    SScriptedStream s;
    TRef<ZSocketInputStream> second(NewObject<ZSocketInputStream>(s.m_Socket.Get()));
    EXPECT_TRUE(second->IsOpen());
    s.m_Stream->Close();
    EXPECT_FALSE(second->IsOpen());
    EXPECT_FALSE(s.m_Backend.IsOpen(s.m_nHandle));
    s.m_Stream->Close(); // a second close does nothing
    EXPECT_EQ(s.m_Backend.GetCloseCalls(s.m_nHandle), 1);
}

TEST(Socket, AttachDetachAndDestruction) {
    ScriptedNetBackend backend;
    ScopedNetBackend scope(&backend);
    const SocketHandle first = backend.AddSocket();
    const SocketHandle second = backend.AddSocket();
    ZSocket* socket = NewObject<ZSocket>();
    socket->Attach(first);
    EXPECT_TRUE(socket->IsConnected());
    socket->Attach(second); // the first handle is closed
    EXPECT_FALSE(backend.IsOpen(first));
    EXPECT_EQ(socket->Detach(), second);
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_TRUE(backend.IsOpen(second)); // detached, not closed
    socket->Attach(second);
    EXPECT_EQ(socket->Release(), 0); // the last reference closes it
    EXPECT_FALSE(backend.IsOpen(second));
}

// ---- real loopback connections -------------------------------------------------------------------

namespace {

struct SLoopback {
    SocketHandle m_nListener = platform::kInvalidSocket;
    SocketHandle m_nClient = platform::kInvalidSocket;
    SocketHandle m_nServer = platform::kInvalidSocket;

    SLoopback() {
        using namespace platform;
        m_nListener = CreateSocket(EAddressFamily::IPv4, ESocketType::Stream);
        Bind(m_nListener, SNetAddress::Loopback(EAddressFamily::IPv4, 0));
        Listen(m_nListener, 1);
        SNetAddress address;
        GetLocalAddress(m_nListener, &address);
        m_nClient = CreateSocket(EAddressFamily::IPv4, ESocketType::Stream);
        EXPECT_EQ(Connect(m_nClient, address), ENetError::None);
        m_nServer = Accept(m_nListener);
        EXPECT_NE(m_nServer, kInvalidSocket);
        SetNonBlocking(m_nServer, true);
    }
    ~SLoopback() {
        platform::CloseSocket(m_nClient);
        platform::CloseSocket(m_nListener);
    }
};

} // namespace

TEST(SocketInputStreamLoopback, ReadsBytesThatArriveInTwoParts) {
    SLoopback loopback;
    TRef<ZSocket> socket(NewObject<ZSocket>());
    socket->Attach(loopback.m_nServer);
    TRef<ZSocketInputStream> stream(NewObject<ZSocketInputStream>(socket.Get()));

    std::thread peer([&] {
        platform::Send(loopback.m_nClient, "0123456789", 10);
        platform::SleepMilliseconds(20);
        platform::Send(loopback.m_nClient, "abcdef", 6);
    });
    char buffer[16];
    EXPECT_EQ(stream->Read(buffer, 16), 16);
    peer.join();
    EXPECT_EQ(std::string(buffer, 16), "0123456789abcdef");
    EXPECT_TRUE(stream->IsOpen());
}

TEST(SocketInputStreamLoopback, APeerThatClosesEarlyGivesWhatArrived) {
    SLoopback loopback;
    TRef<ZSocket> socket(NewObject<ZSocket>());
    socket->Attach(loopback.m_nServer);
    TRef<ZSocketInputStream> stream(NewObject<ZSocketInputStream>(socket.Get()));

    platform::Send(loopback.m_nClient, "12345", 5);
    platform::CloseSocket(loopback.m_nClient);
    loopback.m_nClient = platform::kInvalidSocket;
    char buffer[16];
    EXPECT_EQ(stream->Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "12345");
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(socket->GetHandle(), platform::kInvalidSocket);
}

TEST(SocketInputStreamLoopback, BlockingSocketsTimeOutToo) {
    SLoopback loopback;
    platform::SetNonBlocking(loopback.m_nServer, false);
    TRef<ZSocket> socket(NewObject<ZSocket>());
    socket->Attach(loopback.m_nServer);
    socket->SetReadTimeout(30);
    char buffer[4];
    EXPECT_EQ(socket->ReceiveAll(buffer, 4), 0);
    EXPECT_TRUE(socket->IsConnected());
}
