#include "application/NetworkStart.h"

#include <atomic>
#include <vector>

#include "platform/net/Socket.h"

namespace {

std::atomic<bool> g_bNetworkStarted{false};
std::atomic<uint32_t> g_nLocalAddress{0};

} // namespace

bool StartNetwork() {
    const platform::SocketHandle socket =
        platform::CreateSocket(platform::EAddressFamily::IPv4, platform::ESocketType::Stream);
    if (socket == platform::kInvalidSocket) {
        g_bNetworkStarted.store(false);
        g_nLocalAddress.store(0);
        return false;
    }
    platform::CloseSocket(socket);
    g_bNetworkStarted.store(true);

    uint32_t local = 0;
    std::vector<platform::SNetInterfaceAddress> interfaces;
    if (platform::GetInterfaceAddresses(&interfaces)) {
        for (const platform::SNetInterfaceAddress& entry : interfaces) {
            const platform::SNetAddress& address = entry.m_Address;
            if (address.m_eFamily != platform::EAddressFamily::IPv4 || !entry.m_bUp || entry.m_bLoopback ||
                address.IsLoopback())
                continue;
            local = uint32_t(address.m_aBytes[0]) << 24 | uint32_t(address.m_aBytes[1]) << 16 |
                    uint32_t(address.m_aBytes[2]) << 8 | uint32_t(address.m_aBytes[3]);
        }
    }
    g_nLocalAddress.store(local);
    return true;
}

bool IsNetworkStarted() { return g_bNetworkStarted.load(); }

uint32_t GetLocalNetworkAddress() { return g_nLocalAddress.load(); }
