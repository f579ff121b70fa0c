#include "framework/wnd.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

const char BindingProperty[] = "LumoCWnd";

// The object whose window this thread is creating: its first messages arrive inside
// CreateWindowEx, before the handle is known to CreateEx.
thread_local CWnd* CreatingWnd = nullptr;

// A window of one of our classes, which keep the binding in their extra bytes. Both are read from
// the process's own window and class data, without a round trip to the window server.
bool HasBindingBytes(HWND hWnd) {
    return reinterpret_cast<WNDPROC>(::GetClassLongPtrA(hWnd, GCLP_WNDPROC)) ==
               &CWnd::WindowProcThunk &&
           ::GetClassLongPtrA(hWnd, GCL_CBWNDEXTRA) >= CWnd::WindowExtraBytes;
}

// A window property is one round trip to the window server under Wine, and the object of a
// subclassed system control is looked up for each of its messages: the toolbar's dozens in every
// idle pass, the status bar's at each line. So the thread that runs such a window keeps its
// binding in a list of its own too, and the property serves the other threads.
struct PropertyBinding {
    HWND Window;
    CWnd* Object;
};
thread_local std::vector<PropertyBinding> BoundOnThisThread;
// A window let go of by a thread other than its own may still be listed on its own: from then on
// no list is trusted, and the property alone answers.
std::atomic<bool> ListsTrusted{true};

bool IsOwnThreads(HWND hWnd) {
    return ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId();
}

void ListBinding(HWND hWnd, CWnd* wnd) {
    if (IsOwnThreads(hWnd))
        BoundOnThisThread.push_back({hWnd, wnd});
}

void UnlistBinding(HWND hWnd) {
    auto listed = std::find_if(BoundOnThisThread.begin(), BoundOnThisThread.end(),
                               [hWnd](const PropertyBinding& b) { return b.Window == hWnd; });
    if (listed != BoundOnThisThread.end())
        BoundOnThisThread.erase(listed);
    else if (!IsOwnThreads(hWnd))
        ListsTrusted = false;
}

CWnd* ListedBinding(HWND hWnd) {
    if (!ListsTrusted)
        return nullptr;
    for (const PropertyBinding& b : BoundOnThisThread)
        if (b.Window == hWnd)
            return b.Object;
    return nullptr;
}

} // namespace

std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    int length = ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

const MessageMap CWnd::Map = {&CCmdTarget::Map, {}};

CWnd::~CWnd() {
    // Bound to the end: the window's last messages take the same way as when the window goes
    // first, and WM_NCDESTROY lets go of this object. Only a window of another thread cannot be
    // destroyed from here; it is let go of as it is.
    if (m_hWnd && !::DestroyWindow(m_hWnd) && m_hWnd) {
        if (SuperWndProc)
            UnsubclassWindow();
        else
            Detach();
    }
    // Deleted while messages of its own are still being handled: their dispatch must not come
    // back to this memory.
    for (Dispatch* dispatch = Handling; dispatch; dispatch = dispatch->Outer)
        dispatch->ObjectAlive = false;
}

void CWnd::DestroyWindowInDestructor() {
    if (!m_hWnd)
        return;
    EndingInDestructor = true;
    DestroyWindow();
}

ATOM CWnd::RegisterOwnClass(LPCSTR name, UINT style) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = WindowProcThunk;
    wc.cbWndExtra = WindowExtraBytes;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    return ::RegisterClassExA(&wc);
}

LPCSTR CWnd::DefaultClassName() {
    static const char name[] = "LumoWnd";
    static ATOM atom = RegisterOwnClass(name, CS_DBLCLKS);
    (void)atom;
    return name;
}

LPCSTR CWnd::OwnDcClassName() {
    static const char name[] = "LumoOwnDcWnd";
    static ATOM atom = RegisterOwnClass(name, CS_DBLCLKS | CS_OWNDC);
    (void)atom;
    return name;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = DefaultClassName();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = ::GetModuleHandleA(nullptr);
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;
    CWnd* outer = CreatingWnd;
    CreatingWnd = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    CreatingWnd = outer;
    if (!hWnd)
        return FALSE;
    // A system class never ran our procedure: bind it now.
    if (!m_hWnd && !FromHandlePermanent(hWnd))
        SubclassWindow(hWnd);
    return m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (m_hWnd || !hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    Attach(hWnd);
    PreSubclassWindow();
    SuperWndProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WindowProcThunk)));
    if (!SuperWndProc) {
        Detach();
        return FALSE;
    }
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hWnd = m_hWnd;
    if (!hWnd || !SuperWndProc)
        return nullptr;
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SuperWndProc));
    SuperWndProc = nullptr;
    Detach();
    return hWnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    if (HasBindingBytes(hWnd))
        return reinterpret_cast<CWnd*>(::GetWindowLongPtrA(hWnd, 0));
    if (CWnd* listed = ListedBinding(hWnd))
        return listed;
    return static_cast<CWnd*>(::GetPropA(hWnd, BindingProperty));
}

CWnd* CWnd::GetParent() const {
    return FromHandlePermanent(::GetParent(m_hWnd));
}

CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND up = ::GetParent(m_hWnd); up; up = ::GetParent(up)) {
        if (CWnd* wnd = FromHandlePermanent(up); wnd && wnd->AsFrame())
            return wnd->AsFrame();
    }
    return nullptr;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    DWORD style = GetExStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

namespace {

struct DescendantMessage {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    BOOL OnlyPermanent;
};

} // namespace

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    BOOL deep, BOOL onlyPermanent) {
    DescendantMessage m = {message, wParam, lParam, onlyPermanent};
    auto send = [](HWND child, LPARAM context) -> BOOL {
        const auto& sent = *reinterpret_cast<const DescendantMessage*>(context);
        // A control of a system class keeps its own procedure behind ours, and the program's
        // WM_USER messages mean something else to it (SB_SETTEXT to a status bar): it is
        // bound, but not one of the windows the program talks to.
        CWnd* wnd = FromHandlePermanent(child);
        if (!sent.OnlyPermanent || (wnd && !wnd->SuperWndProc))
            ::SendMessageA(child, sent.Message, sent.WParam, sent.LParam);
        return TRUE;
    };
    auto context = reinterpret_cast<LPARAM>(&m);
    if (deep) {
        // The system lists a window's children in one round trip to the window server, where
        // a walk from child to child costs one a step. The order is the walk's: each window
        // before its children.
        ::EnumChildWindows(hWnd, send, context);
        return;
    }
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT))
        send(child, context);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent) const {
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void CWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    if (HasBindingBytes(hWnd)) {
        ::SetWindowLongPtrA(hWnd, 0, reinterpret_cast<LONG_PTR>(this));
    } else {
        ::SetPropA(hWnd, BindingProperty, this);
        ListBinding(hWnd, this);
    }
}

void CWnd::Detach() {
    if (HasBindingBytes(m_hWnd)) {
        ::SetWindowLongPtrA(m_hWnd, 0, 0);
    } else {
        UnlistBinding(m_hWnd);
        ::RemovePropA(m_hWnd, BindingProperty);
    }
    m_hWnd = nullptr;
}

int CWnd::OnCreate(LPCREATESTRUCTA) {
    return static_cast<int>(Default());
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), nullptr);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_CREATE) {
        *result = OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));
        return TRUE;
    }
    const MessageEntry* entry = FindEntry(GetMessageMap(), MessageEntry::Kind::Message, message);
    if (!entry)
        return FALSE;
    MessageArgs args{message, wParam, lParam, 0, nullptr};
    *result = entry->Call(this, args);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (SuperWndProc)
        return ::CallWindowProcA(SuperWndProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    if (!Handling)
        return DefWindowProc(0, 0, 0);
    return DefWindowProc(Handling->Args.Message, Handling->Args.WParam, Handling->Args.LParam);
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
    Dispatch dispatch{MessageArgs{message, wParam, lParam, 0, nullptr}, wnd->Handling, true};
    wnd->Handling = &dispatch;
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (!dispatch.ObjectAlive)
        return result;
    wnd->Handling = dispatch.Outer;
    if (message == WM_NCDESTROY) {
        // The window's own procedure saw its last message; give it back before letting go.
        if (wnd->SuperWndProc)
            wnd->UnsubclassWindow();
        else if (wnd->m_hWnd)
            wnd->Detach();
        wnd->NcDestroyPending = !wnd->EndingInDestructor;
    }
    if (wnd->NcDestroyPending && !wnd->Handling) {
        wnd->NcDestroyPending = false;
        wnd->PostNcDestroy(); // may delete the object: nothing of it is used after this
    }
    return result;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    if (!IsInputMessage(msg->message))
        return FALSE;
    for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* wnd = FromHandlePermanent(hWnd); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hWnd == stop)
            break;
    }
    return FALSE;
}

void StartCaptionDrag(HWND source, HWND target, LPARAM clientPoint) {
    POINT at = PointFromLParam(clientPoint);
    ::ClientToScreen(source, &at);
    ::SendMessageA(target, WM_NCLBUTTONDOWN, HTCAPTION, LParamFromPoint(at));
}
