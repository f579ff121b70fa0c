// The one way the program shows a modal message box. Tests can see and answer every box here:
// in-process through a hook, or across processes through a record file named by the environment
// variable LUMO_MSGBOX_LOG (the box is then not shown; LUMO_MSGBOX_ANSWER may give the answer,
// otherwise the box's default button answers).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct MessageBoxCall {
    HWND Owner = nullptr;
    std::string Text;
    std::string Caption;
    UINT Type = 0;
};

// Shows the box (or hands it to the test seam) and returns the button that closed it.
int LumoMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The same for a box that needs MessageBoxIndirectA (its own icon); the seam sees its owner,
// texts and style.
int LumoMessageBoxIndirect(const MSGBOXPARAMSA& params);

// A box with the application's name as caption, owned by the main window when there is one.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);
// The same with a text from the string table.
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK);

// The answer a box gets when nobody clicks: its default button.
int DefaultMessageBoxAnswer(UINT type);

// Test seam: every box goes to the hook instead of the screen; its result is the answer. An
// empty hook restores the normal way.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Reads the record file back; false when it cannot be read or holds a malformed line.
bool ReadMessageBoxLog(const char* path, std::vector<MessageBoxCall>* calls);
