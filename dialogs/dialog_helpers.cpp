#include "dialogs/dialog_helpers.h"

#include "framework/msgbox.h"

#include <commdlg.h>

bool PickColor(HWND owner, COLORREF start, COLORREF (&customColors)[16], COLORREF* chosen) {
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = owner;
    choice.rgbResult = start;
    choice.lpCustColors = customColors;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!::ChooseColorA(&choice))
        return false;
    *chosen = choice.rgbResult;
    return true;
}

HBRUSH SwatchBrush(HDC dc, HWND control, UINT ctlColor,
                   std::initializer_list<std::pair<int, HBRUSH>> swatches) {
    ::SetBkMode(dc, TRANSPARENT);
    if (ctlColor != CTLCOLOR_STATIC)
        return nullptr;
    int id = ::GetDlgCtrlID(control);
    for (const auto& [swatch, brush] : swatches)
        if (swatch == id)
            return brush;
    return nullptr;
}

void ShowFormatHelp(HWND owner) {
    MSGBOXPARAMSA box = {};
    box.cbSize = sizeof box;
    box.hwndOwner = owner;
    box.lpszText = "Name:\t\t%n\nDescription:\t%d\nIP Address:\t%a\nPort:\t\t%p\nFrames/Sec:\t%f\n"
                   "Data received:\t%x\nTotal received:\t%r\nCamera index:\t%i\nTimestamp:\t%t\n"
                   "Stop formatting:\t%s\nStopped:\t\t%h\nPercent:\t\t%%";
    box.lpszCaption = "Info";
    // The system's own icon: no module, and the icon's number.
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = IDI_INFORMATION;
    LumoMessageBoxIndirect(box);
}

void RepaintAll(HWND dialog) {
    ::RedrawWindow(dialog, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
