// The socket layer against the loopback interface, and its scripted double.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/net/INetBackend.h"
#include "platform/net/ScriptedNetBackend.h"
#include "platform/net/Socket.h"

using namespace platform;

namespace {

// A listening socket on 127.0.0.1 with a connected client and the accepted server side.
struct SLoopbackPair {
    SocketHandle m_nListener = kInvalidSocket;
    SocketHandle m_nClient = kInvalidSocket;
    SocketHandle m_nServer = kInvalidSocket;

    SLoopbackPair() {
        m_nListener = CreateSocket(EAddressFamily::IPv4, ESocketType::Stream);
        EXPECT_NE(m_nListener, kInvalidSocket);
        EXPECT_TRUE(SetReuseAddress(m_nListener, true));
        EXPECT_TRUE(Bind(m_nListener, SNetAddress::Loopback(EAddressFamily::IPv4, 0)));
        EXPECT_TRUE(Listen(m_nListener, 4));
        SNetAddress bound;
        EXPECT_TRUE(GetLocalAddress(m_nListener, &bound));
        EXPECT_NE(bound.m_nPort, 0);

        m_nClient = CreateSocket(EAddressFamily::IPv4, ESocketType::Stream);
        EXPECT_EQ(Connect(m_nClient, bound), ENetError::None);
        SNetAddress peer;
        m_nServer = Accept(m_nListener, &peer);
        EXPECT_NE(m_nServer, kInvalidSocket);
        EXPECT_TRUE(peer.IsLoopback());
    }
    ~SLoopbackPair() {
        CloseSocket(m_nClient);
        CloseSocket(m_nServer);
        CloseSocket(m_nListener);
    }
};

} // namespace

TEST(NetAddress, NumericTextRoundTrips) {
    struct SCase {
        const char* m_pText;
        uint16_t m_nPort;
        bool m_bValid;
        const char* m_pExpected;
    };
    const SCase cases[] = {
        {"127.0.0.1", 80, true, "127.0.0.1:80"},
        {"10.1.2.3", 0, true, "10.1.2.3:0"},
        {"::1", 443, true, "[::1]:443"},
        {"256.0.0.1", 1, false, nullptr},
        {"localhost", 1, false, nullptr},
        {"", 1, false, nullptr},
    };
    for (const SCase& c : cases) {
        SNetAddress address;
        EXPECT_EQ(SNetAddress::ParseNumeric(c.m_pText, c.m_nPort, &address), c.m_bValid) << c.m_pText;
        if (c.m_bValid) {
            EXPECT_EQ(address.ToString(), c.m_pExpected);
        }
    }
    EXPECT_TRUE(SNetAddress::Loopback(EAddressFamily::IPv6, 1).IsLoopback());
    EXPECT_FALSE(SNetAddress::FromIPv4(10, 0, 0, 1, 1).IsLoopback());
}

TEST(Socket, StreamBytesCrossTheLoopback) {
    SLoopbackPair pair;
    const char message[] = "hello, server";
    EXPECT_EQ(Send(pair.m_nClient, message, sizeof message), int64_t(sizeof message));
    ASSERT_EQ(WaitReadable(pair.m_nServer, 5000), 1);
    char buffer[64] = {};
    int64_t got = 0;
    while (got < int64_t(sizeof message)) {
        const int64_t n = Receive(pair.m_nServer, buffer + got, int64_t(sizeof buffer) - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_STREQ(buffer, message);

    // A connected stream tells no sender: ReceiveFrom leaves the caller's address as it was.
    EXPECT_EQ(Send(pair.m_nClient, "x", 1), 1);
    ASSERT_EQ(WaitReadable(pair.m_nServer, 5000), 1);
    const SNetAddress marker = SNetAddress::FromIPv4(10, 9, 8, 7, 6);
    SNetAddress sender = marker;
    EXPECT_EQ(ReceiveFrom(pair.m_nServer, buffer, 1, &sender), 1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(sender, marker);
}

TEST(Socket, QuietSocketWouldBlockAndPeerCloseReadsZero) {
    SLoopbackPair pair;
    char buffer[8];
    ENetError error = ENetError::None;
    EXPECT_EQ(Receive(pair.m_nServer, buffer, sizeof buffer, RECEIVE_DONTWAIT, &error), -1);
    EXPECT_EQ(error, ENetError::WouldBlock);
    EXPECT_EQ(WaitReadable(pair.m_nServer, 0), 0);

    ASSERT_TRUE(SetNonBlocking(pair.m_nServer, true));
    EXPECT_EQ(Receive(pair.m_nServer, buffer, sizeof buffer, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::WouldBlock);

    CloseSocket(pair.m_nClient);
    pair.m_nClient = kInvalidSocket;
    ASSERT_EQ(WaitReadable(pair.m_nServer, 5000), 1);
    EXPECT_EQ(Receive(pair.m_nServer, buffer, sizeof buffer, RECEIVE_DEFAULT, &error), 0);
}

TEST(Socket, SendToAClosedPeerReportsAnErrorInsteadOfASignal) {
    SLoopbackPair pair;
    CloseSocket(pair.m_nServer);
    pair.m_nServer = kInvalidSocket;
    std::string block(65536, 'x');
    ENetError error = ENetError::None;
    int64_t result = 0;
    // The first sends may still be taken by the kernel; a reset arrives soon after.
    for (int i = 0; i < 200 && result >= 0; ++i) result = Send(pair.m_nClient, block.data(), int64_t(block.size()), &error);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ENetError::ConnectionReset);
}

TEST(Socket, DatagramsCarryTheirSender) {
    SocketHandle a = CreateSocket(EAddressFamily::IPv4, ESocketType::Datagram);
    SocketHandle b = CreateSocket(EAddressFamily::IPv4, ESocketType::Datagram);
    ASSERT_TRUE(Bind(a, SNetAddress::Loopback(EAddressFamily::IPv4, 0)));
    ASSERT_TRUE(Bind(b, SNetAddress::Loopback(EAddressFamily::IPv4, 0)));
    SNetAddress addressA, addressB;
    ASSERT_TRUE(GetLocalAddress(a, &addressA));
    ASSERT_TRUE(GetLocalAddress(b, &addressB));

    EXPECT_EQ(SendTo(a, "ping", 4, addressB), 4);
    ASSERT_EQ(WaitReadable(b, 5000), 1);
    char buffer[16] = {};
    SNetAddress sender;
    EXPECT_EQ(ReceiveFrom(b, buffer, sizeof buffer, &sender), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(sender, addressA);
    CloseSocket(a);
    CloseSocket(b);
}

TEST(Socket, BadHandlesAndArgumentsFailCleanly) {
    ENetError error = ENetError::None;
    char buffer[4];
    EXPECT_EQ(Receive(kInvalidSocket, buffer, 4, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::InvalidArgument);
    EXPECT_EQ(Send(int64_t(1) << 40, buffer, 4, &error), -1);
    EXPECT_EQ(error, ENetError::InvalidArgument);
    EXPECT_FALSE(CloseSocket(kInvalidSocket));
    EXPECT_EQ(WaitReadable(kInvalidSocket, 0), -1);

    SLoopbackPair pair;
    EXPECT_EQ(Receive(pair.m_nServer, buffer, -1, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::InvalidArgument);
}

TEST(Socket, NamesAndInterfacesIncludeTheLoopback) {
    std::vector<SNetAddress> addresses;
    ASSERT_TRUE(ResolveHost("localhost", 8080, ESocketType::Stream, &addresses));
    ASSERT_FALSE(addresses.empty());
    for (const SNetAddress& address : addresses) {
        EXPECT_TRUE(address.IsLoopback()) << address.ToString();
        EXPECT_EQ(address.m_nPort, 8080);
    }
    ASSERT_TRUE(ResolveHost("127.0.0.1", 1, ESocketType::Datagram, &addresses));
    EXPECT_EQ(addresses.size(), 1u);

    std::vector<SNetInterfaceAddress> interfaces;
    ASSERT_TRUE(GetInterfaceAddresses(&interfaces));
    bool sawLoopback = false;
    for (const SNetInterfaceAddress& entry : interfaces) sawLoopback = sawLoopback || (entry.m_bLoopback && entry.m_Address.IsLoopback());
    EXPECT_TRUE(sawLoopback);
}

TEST(ScriptedNetBackend, FollowsItsScriptAndRecordsWhatIsSent) {
    ScriptedNetBackend scripted;
    ScopedNetBackend scope(&scripted);
    const SocketHandle socket = CreateSocket(EAddressFamily::IPv4, ESocketType::Stream);
    scripted.QueueData(socket, "abcdef");
    scripted.QueueWouldBlock(socket);
    scripted.QueueError(socket, ENetError::ConnectionReset);
    scripted.QueuePeerClose(socket);

    char buffer[8] = {};
    ENetError error = ENetError::None;
    EXPECT_EQ(WaitReadable(socket, 10), 1);
    EXPECT_EQ(Receive(socket, buffer, 4, RECEIVE_DEFAULT, &error), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), 2);
    EXPECT_EQ(WaitReadable(socket, 10), 0);
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::WouldBlock);
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::ConnectionReset);
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), 0);
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), 0);

    EXPECT_EQ(Send(socket, "xyz", 3), 3);
    EXPECT_EQ(scripted.GetSentBytes(socket), "xyz");
    EXPECT_EQ(scripted.GetReceiveCalls(socket), 6);
    EXPECT_TRUE(CloseSocket(socket));
    EXPECT_FALSE(scripted.IsOpen(socket));
    EXPECT_EQ(Receive(socket, buffer, 8, RECEIVE_DEFAULT, &error), -1);
    EXPECT_EQ(error, ENetError::InvalidArgument);
}

TEST(ScriptedNetBackend, ScopeRestoresTheSystemBackEnd) {
    {
        ScriptedNetBackend scripted;
        ScopedNetBackend scope(&scripted);
        EXPECT_EQ(GetNetBackend(), &scripted);
    }
    EXPECT_EQ(GetNetBackend(), GetSystemNetBackend());
}
