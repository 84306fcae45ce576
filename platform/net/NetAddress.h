#pragma once
// Network addresses of the socket layer: an IPv4 or IPv6 address with a port, kept in network
// byte order, and its numeric text form.
#include <cstdint>
#include <string>

namespace platform {

enum class EAddressFamily : uint8_t {
    IPv4 = 0,
    IPv6 = 1,
};

struct SNetAddress {
    EAddressFamily m_eFamily = EAddressFamily::IPv4;
    uint16_t m_nPort = 0;       // host byte order
    uint32_t m_nScopeId = 0;    // IPv6 link-local scope (interface index), else 0
    uint8_t m_aBytes[16] = {};  // network byte order; IPv4 uses the first four bytes

    // 127.0.0.1 or ::1 with the port.
    static SNetAddress Loopback(EAddressFamily family, uint16_t port);
    // The wildcard address (0.0.0.0 or ::) with the port: bind to every interface.
    static SNetAddress Any(EAddressFamily family, uint16_t port);
    // An IPv4 address from its four bytes (a.b.c.d).
    static SNetAddress FromIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);

    // Reads a numeric address ("192.168.1.4", "::1", "fe80::1%2" is not accepted) without a port;
    // false, leaving out alone, for anything else. Names are resolved by ResolveHost instead.
    static bool ParseNumeric(const char* text, uint16_t port, SNetAddress* out);

    // "a.b.c.d:port" or "[v6]:port"; the address alone when withPort is false.
    std::string ToString(bool withPort = true) const;

    bool IsLoopback() const;
    bool operator==(const SNetAddress& other) const;
    bool operator!=(const SNetAddress& other) const { return !(*this == other); }
};

} // namespace platform
