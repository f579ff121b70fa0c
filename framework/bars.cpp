#include "framework/bars.h"

#include "framework/frame.h"

#include <string>
#include <vector>

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The old list goes first, so a failed creation leaves the object empty rather than holding
    // the earlier images.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

int CImageList::Add(HBITMAP bitmap, COLORREF mask) {
    return m_hImageList ? ImageList_AddMasked(m_hImageList, bitmap, mask) : -1;
}

void CImageList::DeleteImageList() {
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
}

void CImageList::Attach(HIMAGELIST images) {
    // The held list is destroyed before the new handle is stored, so images must not be the handle
    // already held.
    DeleteImageList();
    m_hImageList = images;
}

// The destructor no longer touches the list after this; destroying it is up to the caller.
HIMAGELIST CImageList::Detach() {
    HIMAGELIST images = m_hImageList;
    m_hImageList = nullptr;
    return images;
}

BOOL CControlBar::CreateBar(LPCSTR className, DWORD ctrlStyle, DWORD style, CWnd* parent, UINT id) {
    BarStyle = style & CBRS_OPTIONS;
    DWORD windowStyle = (style & ~CBRS_OPTIONS) | ctrlStyle;
    if (!CWnd::CreateEx(0, className, nullptr, windowStyle, 0, 0, 0, 0, parent->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    if (CFrameWnd* frame = parent->AsFrame(); frame && frame != Frame) {
        if (Frame)
            Frame->RemovedBar(this);
        Frame = frame;
        frame->AddedBar(this);
    }
    return TRUE;
}

CControlBar::~CControlBar() {
    if (Frame)
        Frame->RemovedBar(this);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, RECT borders, UINT id) {
    (void)borders; // the control keeps its own padding; our bars ask for none
    if (style & CBRS_TOOLTIPS)
        ctrlStyle |= TBSTYLE_TOOLTIPS;
    if (!(style & CBRS_TOP))
        ctrlStyle |= CCS_BOTTOM;
    if (!CreateBar(TOOLBARCLASSNAMEA, ctrlStyle | CCS_NODIVIDER, style, parent, id))
        return FALSE;
    // The control has to know the TBBUTTON size before any button or bitmap is added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(241));
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* words = loaded ? static_cast<const WORD*>(::LockResource(loaded)) : nullptr;
    DWORD bytes = found ? ::SizeofResource(module, found) : 0;
    // The four header words must be present before the count in them is read; the second size
    // check then covers the ids, so 3 buttons need 14 bytes.
    if (!words || bytes < 4 * sizeof(WORD) || words[0] != 1)
        return FALSE;
    WORD width = words[1];
    WORD height = words[2];
    WORD count = words[3];
    if (bytes < (4u + count) * sizeof(WORD))
        return FALSE;
    std::vector<TBBUTTON> buttons(count);
    int images = 0;
    for (WORD i = 0; i < count; ++i) {
        TBBUTTON& button = buttons[i];
        button = {};
        button.idCommand = words[4 + i];
        // A separator uses up no image: ids 101, 0, 102 take images 0 and 1, and images ends at 2.
        if (button.idCommand == 0) {
            button.fsStyle = BTNS_SEP;
            continue;
        }
        button.iBitmap = images++;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON;
    }
    // The image size only takes effect for bitmaps added later, so it comes before TB_ADDBITMAP.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    TBADDBITMAP bitmap = {module, id};
    if (SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&bitmap)) <
        0)
        return FALSE;
    if (!SendMessage(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons.data())))
        return FALSE;
    SendMessage(TB_AUTOSIZE);
    return TRUE;
}

void CToolBar::SetImageList(HIMAGELIST images) {
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    // The buttons fit the list's images, smaller ones too: the control only ever grows them.
    int cx = 0, cy = 0;
    if (images && ::ImageList_GetIconSize(images, &cx, &cy)) {
        // The padding holds the horizontal part in its low word and the vertical in its high word:
        // 16 x 16 images with padding 7 and 6 give buttons of 23 x 22.
        auto padding = static_cast<DWORD>(SendMessage(TB_GETPADDING));
        SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(cx, cy));
        SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(cx + LOWORD(padding), cy + HIWORD(padding)));
    }
    SendMessage(TB_AUTOSIZE);
}

int CToolBar::GetCount() const {
    return static_cast<int>(SendMessage(TB_BUTTONCOUNT));
}

// A failed query also gives 0, so callers treat a bad index like a separator.
UINT CToolBar::GetItemID(int index) const {
    TBBUTTON button = {};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return 0;
    return (button.fsStyle & BTNS_SEP) ? 0 : static_cast<UINT>(button.idCommand);
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    CCmdUI ui;
    // With Other set and no menu, CCmdUI sends its changes to this toolbar, addressing the button
    // by m_nID.
    ui.Other = m_hWnd;
    int count = GetCount();
    for (int index = 0; index < count; ++index) {
        UINT id = GetItemID(index);
        if (id == 0)
            continue;
        ui.m_nIndex = static_cast<UINT>(index);
        ui.m_nID = id;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

const MessageEntry CStatusBar::Entries[] = {
    dispatch::Msg<&CStatusBar::OnSize>(WM_SIZE),
};
// Messages without an entry here are looked up further in CWnd's map.
const MessageMap CStatusBar::Map = {&CWnd::Map, Entries};

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateBar(STATUSCLASSNAMEA, 0, style, parent, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (count < 1 || count > 255)
        return FALSE;
    Panes = count;
    (void)ids; // every pane is a separator: no indicator has a text of its own
    ApplyParts();
    return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT, UINT style, int) {
    // The choice is only replaced by another stretching pane; a call without the flag does not
    // clear it.
    if (style & SBPS_STRETCH)
        StretchPane = static_cast<UINT>(index);
    ApplyParts();
}

// The stretching pane is the last one our bars ever have, so it simply reaches to the end.
void CStatusBar::ApplyParts() {
    // Sizes can arrive before SetIndicators has set a count; there is nothing to divide then.
    if (!m_hWnd || Panes < 1)
        return;
    // Each value is a pane's right edge, and -1 means the bar's right end: three panes in 900
    // pixels get 300, 600 and -1.
    std::vector<int> edges(static_cast<size_t>(Panes), -1);
    RECT client;
    GetClientRect(&client);
    int width = Panes > 0 ? (client.right - client.left) / Panes : 0;
    for (int i = 0; i + 1 < Panes; ++i)
        edges[static_cast<size_t>(i)] = static_cast<UINT>(i) == StretchPane ? -1 : width * (i + 1);
    SendMessage(SB_SETPARTS, static_cast<WPARAM>(Panes), reinterpret_cast<LPARAM>(edges.data()));
}

LRESULT CStatusBar::OnSize(WPARAM wParam, LPARAM lParam) {
    // The control adjusts itself first, so that the edges are worked out from its new width.
    LRESULT result = Default(WM_SIZE, wParam, lParam);
    ApplyParts();
    return result;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (!SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)))
        return FALSE;
    if (update)
        ::UpdateWindow(m_hWnd);
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
    LRESULT info = SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(index));
    // The low word is the length without the terminator, hence the extra byte; the zeroed buffer
    // reads as empty text if nothing is copied.
    std::vector<char> buffer(LOWORD(info) + 1u);
    SendMessage(SB_GETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}
