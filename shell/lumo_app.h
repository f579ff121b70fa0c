// The application object: it composes the program. It owns the services (its base), makes the
// main window with them, registers the camera windows' host, and holds the single instance.
#pragma once

#include "app/lumo_services.h"

class CHelp;
class CMainFrame;

// The name every copy of the program opens; a second copy finds it taken. Defined on its own
// so that test programs can take a name of their own (tests/support/test_instance_name.cpp).
extern const char InstanceMutexName[];

class CLumoApp : public CLumoServices {
public:
    // Creates the single-instance mutex and keeps the error that creation left.
    CLumoApp();
    ~CLumoApp() override;

    BOOL InitInstance() override;
    // A camera's picture changes nothing the bars show: it is followed by no idle pass.
    BOOL IsIdleMessage(const MSG* msg) override;

    CMainFrame* MainFrame = nullptr;
    CWnd* MainFrameWindow() const override;
    CHelp* HelpWindow = nullptr;
    HANDLE InstanceMutex = nullptr;
    DWORD MutexError = 0;

    // The about box, modal over the main window.
    void OnAppAbout();
    // The modeless help window: shown again when it exists, otherwise made anew.
    void OnHelp();

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    void ApplyMainFrameMode(BOOL restoreOnly) override;

private:
    static const MessageEntry Entries[];
};

extern CLumoApp theApp;
