// Owners of the system handles that would otherwise be released by hand on every way out of a
// function: each releases its handle when it goes. None can be copied; a handle can be handed on
// (Release) or replaced (Reset).
#pragma once

#include <windows.h>

template <class Handle, class Releaser> class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : Value(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }

    Handle Get() const { return Value; }
    explicit operator bool() const { return Value != nullptr; }
    // For the calls that hand out a new handle through a pointer; a handle held is released
    // first.
    Handle* Receive() {
        Reset();
        return &Value;
    }
    // The caller owns the handle from now on.
    Handle Release() {
        Handle handle = Value;
        Value = nullptr;
        return handle;
    }
    void Reset(Handle handle = nullptr) {
        if (Value)
            Releaser{}(Value);
        Value = handle;
    }

private:
    Handle Value = nullptr;
};

struct CloseRegKey {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct DestroyMenuHandle {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};

// An open registry key.
using RegKey = OwnedHandle<HKEY, CloseRegKey>;
// A pen, brush, font, bitmap or region of our own.
template <class Gdi> using GdiObject = OwnedHandle<Gdi, DeleteGdiObject>;
// A loaded or created menu that no window holds.
using MenuHandle = OwnedHandle<HMENU, DestroyMenuHandle>;

// A window's device context (GetDC), given back to the window (ReleaseDC).
class WindowDC {
public:
    explicit WindowDC(HWND window) : Window(window), Dc(::GetDC(window)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() {
        if (Dc)
            ::ReleaseDC(Window, Dc);
    }
    HDC Get() const { return Dc; }

private:
    HWND Window;
    HDC Dc;
};

// One paint cycle of a window, BeginPaint to EndPaint.
class PaintDC {
public:
    explicit PaintDC(HWND window) : Window(window), Dc(::BeginPaint(window, &Paint)) {}
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() { ::EndPaint(Window, &Paint); }
    HDC Get() const { return Dc; }
    const PAINTSTRUCT& Info() const { return Paint; }

private:
    HWND Window;
    PAINTSTRUCT Paint = {};
    HDC Dc;
};
