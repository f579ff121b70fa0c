// The two fatal-error reports every part of the program uses: a box without owner window, then,
// when asked, the end of the process.
#include "app/lumo_services.h"
#include "framework/msgbox.h"
#include "framework/system_error.h"

#include <cstdio>
#include <cstdlib>

namespace {

// System-modal gives the box the top-most style: with no owner to sit on, it must still come up
// above an always-on-top main window, or the program would look hung with its only way out
// covered.
constexpr UINT FatalBoxType = MB_OK | MB_ICONERROR | MB_SYSTEMMODAL;

} // namespace

void CLumoServices::FatalError(int code, LPCSTR text, BOOL exitNow) {
    char message[256];
    // snprintf cuts an over-long text at the buffer's end.
    std::snprintf(message, sizeof message, "Fatal error: (%d) %s", code, text ? text : "");
    LumoMessageBox(nullptr, message, "Fatal error", FatalBoxType);
    if (exitNow)
        std::exit(1);
}

void CLumoServices::FatalSystemError(int code, BOOL exitNow, DWORD systemError) {
    char systemText[256];
    bool known = SystemErrorText(systemError, systemText, sizeof systemText);
    char message[256];
    if (known)
        std::snprintf(message, sizeof message, "Lumo Fatal error: (%d) %s", code, systemText);
    else
        std::snprintf(message, sizeof message, "Lumo Fatal error: (%d) %lx", code,
                      static_cast<unsigned long>(systemError));
    LumoMessageBox(nullptr, message, "Lumo Fatal error", FatalBoxType);
    if (exitNow)
        std::exit(1);
}
