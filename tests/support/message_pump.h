// Letting a test thread's windows get their messages for a while.
#pragma once

#include <windows.h>

namespace testsupport {

// Lets posted and sent messages arrive, for about ms milliseconds. A camera without a rate limit
// keeps the queue from ever running dry: the time is the bound, not an empty queue.
void Pump(DWORD ms = 50);

} // namespace testsupport
