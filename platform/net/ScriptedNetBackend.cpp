#include "platform/net/ScriptedNetBackend.h"

#include <cstring>

namespace platform {

namespace {
void SetError(ENetError* error, ENetError value) {
    if (error != nullptr) *error = value;
}
} // namespace

ScriptedNetBackend::SSocket* ScriptedNetBackend::Find(SocketHandle socket) {
    auto it = m_Sockets.find(socket);
    return it != m_Sockets.end() ? &it->second : nullptr;
}

const ScriptedNetBackend::SSocket* ScriptedNetBackend::Find(SocketHandle socket) const {
    auto it = m_Sockets.find(socket);
    return it != m_Sockets.end() ? &it->second : nullptr;
}

ScriptedNetBackend::SSocket* ScriptedNetBackend::FindOpen(SocketHandle socket, ENetError* error) {
    SSocket* entry = Find(socket);
    if (entry == nullptr || !entry->m_bOpen) {
        SetError(error, ENetError::InvalidArgument);
        return nullptr;
    }
    SetError(error, ENetError::None);
    return entry;
}

SocketHandle ScriptedNetBackend::AddSocket() {
    std::lock_guard<std::mutex> guard(m_Lock);
    const SocketHandle handle = m_nNextHandle++;
    m_Sockets[handle] = SSocket{};
    return handle;
}

void ScriptedNetBackend::Queue(SocketHandle socket, SStep step) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (SSocket* entry = Find(socket)) entry->m_Steps.push_back(std::move(step));
}

void ScriptedNetBackend::QueueData(SocketHandle socket, std::string_view bytes) {
    if (!bytes.empty()) Queue(socket, SStep{EStep::Data, std::string(bytes)});
}

void ScriptedNetBackend::QueueWouldBlock(SocketHandle socket, int32_t times) {
    for (int32_t i = 0; i < times; ++i) Queue(socket, SStep{EStep::WouldBlock, {}});
}

void ScriptedNetBackend::QueueError(SocketHandle socket, ENetError error) {
    Queue(socket, SStep{EStep::Error, {}, error});
}

void ScriptedNetBackend::QueuePeerClose(SocketHandle socket) { Queue(socket, SStep{EStep::PeerClose, {}}); }

std::string ScriptedNetBackend::GetSentBytes(SocketHandle socket) const {
    return Inspect(socket, std::string(), [](const SSocket& s) { return s.m_sSent; });
}

int32_t ScriptedNetBackend::GetReceiveCalls(SocketHandle socket) const {
    return Inspect(socket, 0, [](const SSocket& s) { return s.m_nReceiveCalls; });
}

int32_t ScriptedNetBackend::GetWaitCalls(SocketHandle socket) const {
    return Inspect(socket, 0, [](const SSocket& s) { return s.m_nWaitCalls; });
}

int32_t ScriptedNetBackend::GetCloseCalls(SocketHandle socket) const {
    return Inspect(socket, 0, [](const SSocket& s) { return s.m_nCloseCalls; });
}

bool ScriptedNetBackend::IsOpen(SocketHandle socket) const {
    return Inspect(socket, false, [](const SSocket& s) { return s.m_bOpen; });
}

int64_t ScriptedNetBackend::GetLargestReceiveRequest(SocketHandle socket) const {
    return Inspect(socket, int64_t(0), [](const SSocket& s) { return s.m_nLargestRequest; });
}

int64_t ScriptedNetBackend::GetPendingBytes(SocketHandle socket) const {
    return Inspect(socket, int64_t(0), [](const SSocket& s) {
        int64_t total = 0;
        for (const SStep& step : s.m_Steps)
            if (step.m_eKind == EStep::Data) total += int64_t(step.m_sBytes.size());
        return total;
    });
}

SocketHandle ScriptedNetBackend::CreateSocket(EAddressFamily, ESocketType, ENetError* error) {
    SetError(error, ENetError::None);
    return AddSocket();
}

bool ScriptedNetBackend::CloseSocket(SocketHandle socket) {
    std::lock_guard<std::mutex> guard(m_Lock);
    SSocket* entry = Find(socket);
    if (entry == nullptr) return false;
    ++entry->m_nCloseCalls;
    const bool wasOpen = entry->m_bOpen;
    entry->m_bOpen = false;
    return wasOpen;
}

bool ScriptedNetBackend::CheckOpen(SocketHandle socket, ENetError* error) {
    std::lock_guard<std::mutex> guard(m_Lock);
    return FindOpen(socket, error) != nullptr;
}

bool ScriptedNetBackend::SetNonBlocking(SocketHandle socket, bool, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::SetReuseAddress(SocketHandle socket, bool, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::SetNoDelay(SocketHandle socket, bool, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::SetBroadcast(SocketHandle socket, bool, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::SetBufferSizes(SocketHandle socket, int32_t, int32_t, ENetError* error) {
    return CheckOpen(socket, error);
}
bool ScriptedNetBackend::Bind(SocketHandle socket, const SNetAddress&, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::Listen(SocketHandle socket, int32_t, ENetError* error) { return CheckOpen(socket, error); }
bool ScriptedNetBackend::Shutdown(SocketHandle socket, EShutdownMode, ENetError* error) {
    return CheckOpen(socket, error);
}

SocketHandle ScriptedNetBackend::Accept(SocketHandle socket, SNetAddress*, ENetError* error) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (FindOpen(socket, error) != nullptr) SetError(error, ENetError::WouldBlock);
    return kInvalidSocket;
}

ENetError ScriptedNetBackend::Connect(SocketHandle socket, const SNetAddress&) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ENetError error = ENetError::None;
    FindOpen(socket, &error);
    return error;
}

ENetError ScriptedNetBackend::GetSocketError(SocketHandle socket) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ENetError error = ENetError::None;
    FindOpen(socket, &error);
    return error;
}

int64_t ScriptedNetBackend::Send(SocketHandle socket, const void* data, int64_t count, ENetError* error) {
    std::lock_guard<std::mutex> guard(m_Lock);
    SSocket* entry = FindOpen(socket, error);
    if (entry == nullptr) return -1;
    if (count < 0 || (data == nullptr && count > 0)) {
        SetError(error, ENetError::InvalidArgument);
        return -1;
    }
    entry->m_sSent.append(static_cast<const char*>(data), size_t(count));
    return count;
}

int64_t ScriptedNetBackend::Receive(SocketHandle socket, void* buffer, int64_t count, uint32_t, ENetError* error) {
    std::lock_guard<std::mutex> guard(m_Lock);
    SSocket* entry = FindOpen(socket, error);
    if (entry == nullptr) return -1;
    ++entry->m_nReceiveCalls;
    if (count > entry->m_nLargestRequest) entry->m_nLargestRequest = count;
    if (count < 0 || (buffer == nullptr && count > 0)) {
        SetError(error, ENetError::InvalidArgument);
        return -1;
    }
    if (entry->m_Steps.empty()) {
        SetError(error, ENetError::WouldBlock);
        return -1;
    }
    SStep& step = entry->m_Steps.front();
    switch (step.m_eKind) {
    case EStep::Data: {
        const size_t n = count < int64_t(step.m_sBytes.size()) ? size_t(count) : step.m_sBytes.size();
        std::memcpy(buffer, step.m_sBytes.data(), n);
        step.m_sBytes.erase(0, n);
        if (step.m_sBytes.empty()) entry->m_Steps.pop_front();
        return int64_t(n);
    }
    case EStep::WouldBlock:
        entry->m_Steps.pop_front();
        SetError(error, ENetError::WouldBlock);
        return -1;
    case EStep::Error: {
        const ENetError value = step.m_eError;
        entry->m_Steps.pop_front();
        SetError(error, value);
        return -1;
    }
    case EStep::PeerClose:
        return 0;
    }
    return -1;
}

int64_t ScriptedNetBackend::SendTo(SocketHandle socket, const void* data, int64_t count, const SNetAddress&,
                                   ENetError* error) {
    return Send(socket, data, count, error);
}

int64_t ScriptedNetBackend::ReceiveFrom(SocketHandle socket, void* buffer, int64_t count, SNetAddress* sender,
                                        uint32_t flags, ENetError* error) {
    const int64_t result = Receive(socket, buffer, count, flags, error);
    if (result >= 0 && sender != nullptr) *sender = SNetAddress::Loopback(EAddressFamily::IPv4, 0);
    return result;
}

int32_t ScriptedNetBackend::WaitReadable(SocketHandle socket, uint32_t) {
    std::lock_guard<std::mutex> guard(m_Lock);
    SSocket* entry = Find(socket);
    if (entry == nullptr || !entry->m_bOpen) return -1;
    ++entry->m_nWaitCalls;
    return !entry->m_Steps.empty() && entry->m_Steps.front().m_eKind != EStep::WouldBlock ? 1 : 0;
}

int32_t ScriptedNetBackend::WaitWritable(SocketHandle socket, uint32_t) {
    std::lock_guard<std::mutex> guard(m_Lock);
    SSocket* entry = Find(socket);
    return entry != nullptr && entry->m_bOpen ? 1 : -1;
}

bool ScriptedNetBackend::GetLocalAddress(SocketHandle socket, SNetAddress* out, ENetError* error) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (FindOpen(socket, error) == nullptr || out == nullptr) return false;
    *out = SNetAddress::Loopback(EAddressFamily::IPv4, 0);
    return true;
}

bool ScriptedNetBackend::GetPeerAddress(SocketHandle socket, SNetAddress* out, ENetError* error) {
    return GetLocalAddress(socket, out, error);
}

bool ScriptedNetBackend::ResolveHost(const char* host, uint16_t port, ESocketType, std::vector<SNetAddress>* out,
                                     ENetError* error) {
    if (out == nullptr) {
        SetError(error, ENetError::InvalidArgument);
        return false;
    }
    out->clear();
    SNetAddress address;
    if (host == nullptr || host[0] == '\0' || std::strcmp(host, "localhost") == 0) {
        out->push_back(SNetAddress::Loopback(EAddressFamily::IPv4, port));
    } else if (SNetAddress::ParseNumeric(host, port, &address)) {
        out->push_back(address);
    }
    SetError(error, out->empty() ? ENetError::HostNotFound : ENetError::None);
    return !out->empty();
}

bool ScriptedNetBackend::GetInterfaceAddresses(std::vector<SNetInterfaceAddress>* out) {
    if (out == nullptr) return false;
    out->clear();
    SNetInterfaceAddress loopback;
    loopback.m_sInterfaceName = "lo";
    loopback.m_nInterfaceIndex = 1;
    loopback.m_Address = SNetAddress::Loopback(EAddressFamily::IPv4, 0);
    loopback.m_Netmask = SNetAddress::FromIPv4(255, 0, 0, 0, 0);
    loopback.m_bUp = true;
    loopback.m_bLoopback = true;
    out->push_back(loopback);
    return true;
}

} // namespace platform
