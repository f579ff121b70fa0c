// Device contexts and the image class a view draws with. CDC wraps a handle it does not own;
// CPaintDC owns one paint cycle; CImage owns a bitmap and reads its shape from the handle.
#pragma once

#include "framework/handles.h"

#include <windows.h>

class CWnd;

class CDC {
public:
    CDC() = default;
    explicit CDC(HDC dc) : m_hDC(dc) {}
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
};

// Owns one font, deleted with the object or when another is made.
class CFont {
public:
    BOOL CreateFontIndirect(const LOGFONTA& font);
    void DeleteObject() { Font.Reset(); }
    HFONT GetSafeHandle() const { return Font.Get(); }
    operator HFONT() const { return Font.Get(); }

private:
    GdiObject<HFONT> Font;
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps = {};

private:
    HWND Window;
};

// GetDC in the constructor, ReleaseDC in the destructor.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window);
    ~CClientDC() override;

private:
    HWND Window;
};

class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() { Destroy(); }

    // Takes ownership of the bitmap and reads its width, height, bit count and pitch. A
    // bottom-up DIB has a negative pitch, as the rows run upwards in memory.
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();
    void Destroy();
    // Trades bitmaps, and their shapes, with another image.
    void Swap(CImage& other) noexcept;
    bool IsNull() const { return Bitmap == nullptr; }
    operator HBITMAP() const { return Bitmap; }

    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int GetBPP() const { return BitCount; }
    int GetPitch() const { return Pitch; }

private:
    HBITMAP Bitmap = nullptr;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int Pitch = 0;
};
