#pragma once
// Who and where the program runs, for the sender of error reports: the user's account name and
// the machine's host name. Neither allocates through the engine.
#include <cstddef>

namespace platform {

// The account name of the user the process runs as (from the user database, else $USER or
// $LOGNAME), zero-terminated, cut to the buffer; the domain buffer gets the empty text (accounts
// have no domain here). False when no name is known; the buffers then hold empty texts.
bool GetCurrentUserName(char* name, size_t nameSize, char* domain, size_t domainSize);

// The machine's host name, zero-terminated, cut to the buffer. False when it cannot be read.
bool GetLocalHostName(char* buffer, size_t size);

} // namespace platform
