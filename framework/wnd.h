// CWnd: a C++ object bound to one window. The binding lives in the window's extra bytes when its
// class is one of ours (WindowProcThunk's, with WindowExtraBytes), so that finding the object of
// each message asks nothing of the window server; a subclassed window of a system class keeps it
// in a window property, and in a list of the thread that runs it, which finds it without that
// round trip. Never in GWLP_USERDATA, which is left to the program.
//
// Lifetime. An object and its window end together, whichever goes first. A window that goes
// first (DestroyWindow, or its parent's end) lets go of its object at WM_NCDESTROY, and
// PostNcDestroy follows (a self-deleting frame or view deletes itself there); the object is whole
// and every handler runs. An object that goes first ends its window from ~CWnd, but by then C++
// has destroyed every derived part: the window's last messages reach CWnd's own handling only, so
// a derived class's WM_DESTROY handler and PostNcDestroy do not run, and the members they would
// use are gone. The rule: clean-up that must run however the window ends (giving back what
// queued messages carry, releasing what the object owns) belongs in the destructor path. A class
// whose WM_DESTROY handling must run calls DestroyWindowInDestructor() in its own destructor,
// where the object is still whole, or does that clean-up in the destructor itself; a WM_DESTROY
// handler alone is only for what may be skipped.
//
// Ending during one's own message. A window often ends while one of its own messages is still
// being handled (a close box's click whose SC_CLOSE closes the camera's window, a dialog's OK
// that destroys it). The object then stays whole until the outermost of its messages has been
// handled: PostNcDestroy (where a self-deleting object deletes itself) waits for that, so every
// handler still on the stack may use its object, though its window is gone (m_hWnd is null).
// What the dispatch needs of a message is kept on the dispatching stack frame, never written
// into the object after a handler returns, and an object deleted some other way during its own
// message (its destructor run by an owner) is never touched again by the dispatch either.
#pragma once

#include "framework/cmdtarget.h"

#include <windows.h>

#include <string>

class CDC;
class CFrameWnd;

// The text of any window (a control's contents, a frame's caption), whatever its length.
std::string WindowText(HWND window);

// The application's idle pass sends this to its main window, which brings what its bars show
// up to date.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creates the window with our window class (or a class of the caller's that uses
    // CWnd::WindowProcThunk) and binds this object to it from its first message on. A window
    // of a system class is bound by subclassing right after its creation. PreCreateWindow may
    // change every parameter or refuse the creation.
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    BOOL DestroyWindow();

    // Binds this object to an existing window and routes its messages through this object
    // first; the window's own procedure becomes the default handling.
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    // The object bound to hWnd, or null for a window of no object of ours.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // The message loop offers keys and mouse messages to the objects of their window and the
    // windows above it, and every message to the main window: TRUE when it was dealt with (an
    // accelerator, a dialog's key) and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }
    // Offers a keyboard or mouse message to the objects of its window and the windows above it,
    // up to stop (included) or to the top; TRUE when one dealt with it. Other messages (camera
    // pictures, many a second) pass untouched: nothing of ours translates them.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    static bool IsInputMessage(UINT message) {
        return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
               (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
    }

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const {
        return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
    }
    // flags are extra SetWindowPos flags; with none the style changes without a frame update.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void SetWindowText(LPCSTR text) const { ::SetWindowTextA(m_hWnd, text); }
    HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
    CWnd* GetParent() const;
    // The nearest frame window above this one (the MDI frame for its client and children).
    CFrameWnd* GetParentFrame() const;
    // This object as a frame window, or null when it is none.
    virtual CFrameWnd* AsFrame() { return nullptr; }

    // Sends to every child (with deep, to every descendant), depth first; with onlyPermanent
    // only to windows of our own window classes that are bound to an object of ours, not to
    // subclassed system controls (whose children are still reached).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL deep = TRUE, BOOL onlyPermanent = FALSE) const;
    static void SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         BOOL deep, BOOL onlyPermanent);

    // The window class every CWnd-made window uses unless the caller names its own.
    static LPCSTR DefaultClassName();
    // The same with a DC of each window's own (CS_OWNDC), for a window that draws often outside
    // its paints: the DC and what is selected into it stay between one drawing and the next,
    // instead of being made ready again from the shared ones each time.
    static LPCSTR OwnDcClassName();
    // The extra bytes (cbWndExtra) of a window class of ours, which hold the binding.
    static constexpr int WindowExtraBytes = sizeof(CWnd*);
    // Registers a window class of ours bound through WindowProcThunk.
    static ATOM RegisterOwnClass(LPCSTR name, UINT style);
    static LRESULT CALLBACK WindowProcThunk(HWND hWnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual void PreSubclassWindow() {}
    virtual int OnCreate(LPCREATESTRUCTA cs);
    // The whole handling of one message: OnWndMsg first, the default handling when it
    // declines.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE when the message was handled, its result in *result.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A WM_COMMAND from a menu, an accelerator or a control: TRUE when a route handled it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The handling a message gets without us: the subclassed procedure or DefWindowProc.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProc(message, wParam, lParam);
    }
    // The default handling of the message being handled now.
    LRESULT Default();
    // Called after the last message, once the object is no longer bound; not for a window
    // ended by DestroyWindowInDestructor.
    virtual void PostNcDestroy() {}
    // Ends the window from a derived class's destructor, while the object is whole: every
    // handler sees the window's last messages, but PostNcDestroy is skipped, as the object is
    // being deleted already (a self-deleting one would be deleted twice).
    void DestroyWindowInDestructor();

    WNDPROC SuperWndProc = nullptr;

private:
    // One message of this window being handled, on the stack of its handling; the innermost is
    // Handling, the one Default() completes.
    struct Dispatch {
        MessageArgs Args;
        Dispatch* Outer;
        bool ObjectAlive;
    };
    Dispatch* Handling = nullptr;
    bool EndingInDestructor = false;
    // The window has gone during one of its messages; PostNcDestroy follows the outermost.
    bool NcDestroyPending = false;

    void Attach(HWND hWnd);
    void Detach();
};

// Lets target follow the mouse as if its caption were dragged, from a left-button press at
// clientPoint (a mouse message's lParam) in source. The system's move loop compares later
// cursor positions with the starting one on the screen's scale, so the point is converted.
void StartCaptionDrag(HWND source, HWND target, LPARAM clientPoint);
