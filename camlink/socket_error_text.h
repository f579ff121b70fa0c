// The sentences shown for Windows Sockets error codes.
#pragma once

#include <cstddef>

namespace lumo {

// Size of a fallback text buffer: "Unknown socket error: %d" in at most 255 characters.
constexpr size_t SOCKET_ERROR_TEXT_SIZE = 256;

// Returns the fixed text for a Windows Sockets error code; for a code the table does not know,
// formats "Unknown socket error: <code>" into the caller's fallback buffer and returns that.
const char* SocketErrorText(int code, char* fallback, size_t size);

} // namespace lumo
