#include "platform/net/NetAddress.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace platform {

SNetAddress SNetAddress::Loopback(EAddressFamily family, uint16_t port) {
    SNetAddress address;
    address.m_eFamily = family;
    address.m_nPort = port;
    if (family == EAddressFamily::IPv4) {
        address.m_aBytes[0] = 127;
        address.m_aBytes[3] = 1;
    } else {
        address.m_aBytes[15] = 1;
    }
    return address;
}

SNetAddress SNetAddress::Any(EAddressFamily family, uint16_t port) {
    SNetAddress address;
    address.m_eFamily = family;
    address.m_nPort = port;
    return address;
}

SNetAddress SNetAddress::FromIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    SNetAddress address;
    address.m_eFamily = EAddressFamily::IPv4;
    address.m_nPort = port;
    address.m_aBytes[0] = a;
    address.m_aBytes[1] = b;
    address.m_aBytes[2] = c;
    address.m_aBytes[3] = d;
    return address;
}

bool SNetAddress::ParseNumeric(const char* text, uint16_t port, SNetAddress* out) {
    if (text == nullptr || out == nullptr) return false;
    SNetAddress address;
    address.m_nPort = port;
    if (inet_pton(AF_INET, text, address.m_aBytes) == 1) {
        address.m_eFamily = EAddressFamily::IPv4;
    } else if (inet_pton(AF_INET6, text, address.m_aBytes) == 1) {
        address.m_eFamily = EAddressFamily::IPv6;
    } else {
        return false;
    }
    *out = address;
    return true;
}

std::string SNetAddress::ToString(bool withPort) const {
    char text[INET6_ADDRSTRLEN] = {};
    const int family = m_eFamily == EAddressFamily::IPv4 ? AF_INET : AF_INET6;
    if (inet_ntop(family, m_aBytes, text, sizeof text) == nullptr) text[0] = '\0';
    if (!withPort) return text;
    char result[INET6_ADDRSTRLEN + 16];
    if (m_eFamily == EAddressFamily::IPv4) {
        std::snprintf(result, sizeof result, "%s:%u", text, unsigned(m_nPort));
    } else {
        std::snprintf(result, sizeof result, "[%s]:%u", text, unsigned(m_nPort));
    }
    return result;
}

bool SNetAddress::IsLoopback() const {
    if (m_eFamily == EAddressFamily::IPv4) return m_aBytes[0] == 127;
    static const uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::memcmp(m_aBytes, kLoopback6, 16) == 0) return true;
    // An IPv4 loopback address mapped into IPv6 (::ffff:127.x.y.z).
    static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(m_aBytes, kMapped, 12) == 0 && m_aBytes[12] == 127;
}

bool SNetAddress::operator==(const SNetAddress& other) const {
    const size_t length = m_eFamily == EAddressFamily::IPv4 ? 4 : 16;
    return m_eFamily == other.m_eFamily && m_nPort == other.m_nPort && m_nScopeId == other.m_nScopeId &&
           std::memcmp(m_aBytes, other.m_aBytes, length) == 0;
}

} // namespace platform
