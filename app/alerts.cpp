// Alerts when a started camera stops and when it shows pictures again: a balloon from the tray
// icon, which the shell shows also while the main window is hidden in the tray, or, without a
// tray icon, the taskbar button flashing until the user comes to the window.
#include "app/camera_menu_state.h"
#include "app/lumo_services.h"

using lumo::Flipped;

void CLumoServices::ShowDueAlerts() {
    // Made even while they are off, so that turning them on tells of no old news.
    for (const CameraAlert& alert : DueAlerts)
        if (Alerts)
            ShowAlert(alert);
    DueAlerts.clear();
}

void CLumoServices::ShowAlert(const CameraAlert& alert) {
    HWND window = MainWindow();
    if (!window)
        return;
    ++AlertsShown;
    // One sound of our own, the same with the balloon and the flash; the shell's stays off.
    if (AlertSound)
        ::MessageBeep(alert.What == CameraAlert::Kind::Stopped ? MB_ICONWARNING
                                                               : MB_ICONINFORMATION);
    if (TrayIconAdded) {
        FormatAlert(alert, TrayIconData.szInfoTitle, sizeof TrayIconData.szInfoTitle,
                    TrayIconData.szInfo, sizeof TrayIconData.szInfo);
        TrayIconData.uFlags = NIF_INFO;
        TrayIconData.dwInfoFlags =
            (alert.What == CameraAlert::Kind::Stopped ? NIIF_WARNING : NIIF_INFO) | NIIF_NOSOUND;
        TrayIconData.uTimeout = 10000; // ignored from Vista on; the system's own time counts
        ::Shell_NotifyIconA(NIM_MODIFY, &TrayIconData);
        // The next change of the icon or its tip must not show the balloon again.
        TrayIconData.uFlags &= ~static_cast<UINT>(NIF_INFO);
        return;
    }
    FLASHWINFO flash = {};
    flash.cbSize = sizeof flash;
    flash.hwnd = window;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&flash);
}

void CLumoServices::OnAlerts() {
    Alerts = Flipped(Alerts);
}

void CLumoServices::OnAlertSound() {
    AlertSound = Flipped(AlertSound);
}

void CLumoServices::OnUpdateAlerts(CCmdUI* ui) {
    ui->SetCheck(Alerts);
}

void CLumoServices::OnUpdateAlertSound(CCmdUI* ui) {
    ui->SetCheck(AlertSound);
}
