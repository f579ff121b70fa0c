// The frame's bars and the image list the toolbar draws from. A bar takes its place at the top
// or bottom of its frame's client area; the frame lays them out (CFrameWnd::RecalcLayout).
#pragma once

#include "framework/wnd.h"

#include <commctrl.h>

#include <string>

// Bar options, given with the window styles and kept by the bar (never passed to the system).
// They live in the low word, where a bar's own control styles go separately.
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_GRIPPER = 0x0040;
constexpr DWORD CBRS_TOP = 0x1000;
constexpr DWORD CBRS_BOTTOM = 0x4000;
constexpr DWORD CBRS_OPTIONS = 0xFFFF;

// A status bar pane that takes the width the others leave.
constexpr UINT SBPS_STRETCH = 0x0001;
constexpr UINT ID_SEPARATOR = 0;

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The bitmap's pixels of the mask colour become transparent. Index of the first image
    // added, -1 on failure.
    int Add(HBITMAP bitmap, COLORREF mask);
    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    void DeleteImageList();
    // Takes over a list (the one held before is destroyed), or gives the held one away.
    void Attach(HIMAGELIST images);
    HIMAGELIST Detach();
};

class CFrameWnd;

class CControlBar : public CWnd {
public:
    ~CControlBar() override;
    DWORD GetBarStyle() const { return BarStyle; }
    BOOL IsTop() const { return (BarStyle & CBRS_TOP) != 0; }
    // The frame the bar was made in has gone.
    void LeftFrame() { Frame = nullptr; }

protected:
    BOOL CreateBar(LPCSTR className, DWORD ctrlStyle, DWORD style, CWnd* parent, UINT id);
    DWORD BarStyle = 0;

private:
    CFrameWnd* Frame = nullptr;
};

class CToolBar : public CControlBar {
public:
    // borders: insets around the buttons (left, top, right, bottom).
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, RECT borders, UINT id);
    // The button list of the toolbar resource (version, width, height, count, ids; 0 is a
    // separator) with the images of the bitmap of the same number, one per button.
    BOOL LoadToolBar(UINT id);
    // The list replaces the resource's images, and the buttons take its images' size; the bar
    // does not own it.
    void SetImageList(HIMAGELIST images);
    int GetCount() const;
    // Command id of the button at index (0 for a separator).
    UINT GetItemID(int index) const;
    // Asks target's route for every button's state.
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler);
};

class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    // With update the pane is repainted at once.
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;

private:
    int Panes = 0;
    UINT StretchPane = static_cast<UINT>(-1);
    void ApplyParts();
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    static const MessageEntry Entries[];

public:
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
