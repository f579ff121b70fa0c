/*
 * Runs the thread's message loop for a set time or until a condition holds, or polls a condition
 * without touching the queue, with tick-count deadlines throughout.
 */
#include "tests/support/message_pump.h"

namespace testsupport {

namespace {

// Signed, so a deadline beyond the tick count's wrap still compares correctly for spans under 2^31
// ms.
bool Passed(DWORD end) {
    return static_cast<LONG>(::GetTickCount() - end) >= 0;
}

// Handles what is queued, until the queue is empty or the time is up.
void HandleQueued(DWORD end, const std::function<BOOL(MSG*)>& preTranslate) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!preTranslate || !preTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Tested after each message, so a steady flood cannot hold the loop past its deadline.
        if (Passed(end))
            break;
    }
}

} // namespace

void Pump(DWORD ms) {
    DWORD end = ::GetTickCount() + ms;
    do {
        HandleQueued(end, nullptr);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (!Passed(end));
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs,
               const std::function<BOOL(MSG*)>& preTranslate) {
    DWORD end = ::GetTickCount() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (Passed(end))
            return false;
        HandleQueued(end, preTranslate);
        // Checked again before the wait, so a condition those messages fulfilled costs no extra 10
        // ms.
        if (condition())
            return true;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD end = ::GetTickCount() + timeoutMs;
    while (!condition()) {
        if (Passed(end))
            return false;
        ::Sleep(2);
    }
    return true;
}

} // namespace testsupport
