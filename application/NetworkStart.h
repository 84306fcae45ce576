#pragma once
// The network start of the application's Init: whether the sockets layer works (one TCP socket
// can be made and closed) and the machine's local IPv4 address. Both are process-wide; start-up
// goes on whatever they are.
#include <cstdint>

// Checks the sockets layer and takes the local address: the last IPv4 address of an interface
// that is up and not the loopback. Answers the network flag.
bool StartNetwork();
// Whether StartNetwork found the sockets layer working.
bool IsNetworkStarted();
// The local IPv4 address in host byte order (192.168.1.4 is 0xC0A80104); 0 when none is known.
uint32_t GetLocalNetworkAddress();
