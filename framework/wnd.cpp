#include "framework/wnd.h"

namespace {

const char BindingProperty[] = "LumoCWnd";

// The object whose window this thread is creating: its first messages arrive inside
// CreateWindowEx, before the handle is known to CreateEx.
thread_local CWnd* CreatingWnd = nullptr;

} // namespace

CWnd::~CWnd() {
    if (m_hWnd) {
        HWND hWnd = m_hWnd;
        Detach();
        ::DestroyWindow(hWnd);
    }
}

LPCSTR CWnd::DefaultClassName() {
    static const char name[] = "LumoWnd";
    static ATOM atom = [] {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProcThunk;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = name;
        return ::RegisterClassExA(&wc);
    }();
    (void)atom;
    return name;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId) {
    if (m_hWnd)
        return FALSE;
    CWnd* outer = CreatingWnd;
    CreatingWnd = this;
    HWND hWnd =
        ::CreateWindowExA(exStyle, className ? className : DefaultClassName(), windowName, style, x,
                          y, width, height, parent, menuOrId, ::GetModuleHandleA(nullptr), nullptr);
    CreatingWnd = outer;
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(::GetPropA(hWnd, BindingProperty)) : nullptr;
}

void CWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    ::SetPropA(hWnd, BindingProperty, this);
}

void CWnd::Detach() {
    ::RemovePropA(m_hWnd, BindingProperty);
    m_hWnd = nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::WindowProcThunk(HWND hWnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    CWnd* wnd = FromHandlePermanent(hWnd);
    if (!wnd && CreatingWnd && !CreatingWnd->m_hWnd) {
        wnd = CreatingWnd;
        wnd->Attach(hWnd);
    }
    if (!wnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return result;
}
