// CWnd: a C++ object bound to one window. The binding lives in a window property, never in
// GWLP_USERDATA, which belongs to the program (a camera view keeps its camera's number there).
#pragma once

#include <windows.h>

class CDC;

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creates the window with our window class (or a class of the caller's that uses
    // CWnd::WindowProcThunk) and binds this object to it from its first message on.
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId);
    BOOL DestroyWindow();

    // The object bound to hWnd, or null for a window of no object of ours.
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }

    // The window class every CWnd-made window uses unless the caller names its own.
    static LPCSTR DefaultClassName();
    static LRESULT CALLBACK WindowProcThunk(HWND hWnd, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the last message, once the object is no longer bound.
    virtual void PostNcDestroy() {}

private:
    void Attach(HWND hWnd);
    void Detach();
};
