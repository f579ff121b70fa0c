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
struct DeleteDcHandle {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};

// An open registry key.
using RegKey = OwnedHandle<HKEY, CloseRegKey>;
// A pen, brush, font, bitmap or region of our own.
template <class Gdi> using GdiObject = OwnedHandle<Gdi, DeleteGdiObject>;
// A loaded or created menu that no window holds.
using MenuHandle = OwnedHandle<HMENU, DestroyMenuHandle>;
// A memory device context of our own (CreateCompatibleDC). A window's DC and a paint cycle are
// CClientDC and CPaintDC (framework/gdi.h).
using MemoryDC = OwnedHandle<HDC, DeleteDcHandle>;
