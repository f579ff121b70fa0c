// Letting a test thread's windows get their messages for a while.
#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Lets posted and sent messages arrive, for about ms milliseconds. A camera without a rate limit
// keeps the queue from ever running dry: the time is the bound, not an empty queue.
void Pump(DWORD ms = 50);

// Lets messages arrive until condition holds, for at most timeoutMs; whether it held. The
// deadline is a bound for a slow machine, not a measure: the wait ends as soon as it can. With
// preTranslate each message is offered to it first, as the program's own loop offers it to the
// application (accelerators, MDI keys, dialog keys).
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000,
               const std::function<BOOL(MSG*)>& preTranslate = nullptr);

// Waits until condition holds, for at most timeoutMs, and handles no message meanwhile: for a
// test whose windows must leave their queue alone. Whether it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

} // namespace testsupport
