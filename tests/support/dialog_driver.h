// Driving real dialogs from a test: a script runs inside the dialog's own modal loop once the
// dialog is up, and acts on its controls as a user's keyboard and mouse would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace dialogtest {

// Runs script with the dialog's window as soon as a visible dialog box (class "#32770") of this
// thread is active; call it right before the call that opens the dialog. The script must end
// the dialog (it is not ended for it). Scripts may nest: one started inside a script waits for
// the next dialog, such as a colour dialog that the script's click opens.
void WhenDialogOpens(std::function<void(HWND dialog)> script);

// Replaces the text of a control, as typing over its selection would.
void Type(HWND dialog, int id, const std::string& text);
std::string Text(HWND dialog, int id);
// Moves the focus to the control, taking it from the one that had it (EN_KILLFOCUS and the
// like follow).
void Focus(HWND dialog, int id);
// A click on a button (BN_CLICKED through the button itself); the button takes the focus.
void Click(HWND dialog, int id);
// Enter (IDOK) or Escape (IDCANCEL) of the dialog's keyboard: the focus stays where it is.
void Press(HWND dialog, int id);
// A key as the keyboard delivers it: to the control with the focus, through the dialog's
// keyboard handling (IsDialogMessage) as its modal loop takes it. Enter in an edit box is the
// default button, with the focus staying in the box.
void PressKey(HWND dialog, UINT key);
// Alt with a letter: the control whose label has that mnemonic ("&Apply" is Alt+A).
void PressAlt(HWND dialog, char letter);
// A mouse click on the upper (up) or lower arrow of an up-down control.
void ClickSpin(HWND dialog, int id, bool up);
bool Checked(HWND dialog, int id);

} // namespace dialogtest
