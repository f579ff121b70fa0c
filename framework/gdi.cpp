/*
 * Ties GDI handles to the lifetime of C++ objects. The window contexts get their DC in the
 * constructor and give it back to the same window in the destructor. An image's handle and cached
 * shape change together: Attach first empties the object through Destroy, which uses Detach.
 */
#include "framework/gdi.h"

#include "framework/wnd.h"

#include <utility>

BOOL CFont::CreateFontIndirect(const LOGFONTA& font) {
    HFONT made = ::CreateFontIndirectA(&font);
    // On failure the font held before stays in place.
    if (!made)
        return FALSE;
    Font.Reset(made);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) : Window(wnd->GetSafeHwnd()) {
    m_hDC = ::BeginPaint(Window, &m_ps);
}

CPaintDC::~CPaintDC() {
    ::EndPaint(Window, &m_ps);
}

CClientDC::CClientDC(HWND window) : Window(window) {
    m_hDC = ::GetDC(Window);
}

CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(Window, m_hDC);
}

void CImage::Attach(HBITMAP bitmap) {
    // Deletes the bitmap held so far, so the new one must be a different handle.
    Destroy();
    Bitmap = bitmap;
    DIBSECTION section = {};
    // Only a DIB section fills the whole structure; a plain bitmap takes the branch below.
    if (bitmap && ::GetObjectA(bitmap, sizeof section, &section) == sizeof section) {
        Width = section.dsBm.bmWidth;
        Height = section.dsBmih.biHeight < 0 ? -section.dsBmih.biHeight : section.dsBmih.biHeight;
        BitCount = section.dsBm.bmBitsPixel;
        // A bottom-up 24-bit DIB 101 pixels wide has 304-byte rows, so Pitch becomes -304.
        Pitch =
            section.dsBmih.biHeight < 0 ? section.dsBm.bmWidthBytes : -section.dsBm.bmWidthBytes;
    } else if (BITMAP plain = {}; bitmap && ::GetObjectA(bitmap, sizeof plain, &plain)) {
        Width = plain.bmWidth;
        Height = plain.bmHeight;
        BitCount = plain.bmBitsPixel;
        Pitch = plain.bmWidthBytes;
    }
}

HBITMAP CImage::Detach() {
    HBITMAP bitmap = Bitmap;
    Bitmap = nullptr;
    Width = Height = BitCount = Pitch = 0;
    return bitmap;
}

void CImage::Swap(CImage& other) noexcept {
    std::swap(Bitmap, other.Bitmap);
    std::swap(Width, other.Width);
    std::swap(Height, other.Height);
    std::swap(BitCount, other.BitCount);
    std::swap(Pitch, other.Pitch);
}

void CImage::Destroy() {
    if (HBITMAP bitmap = Detach())
        ::DeleteObject(bitmap);
}
