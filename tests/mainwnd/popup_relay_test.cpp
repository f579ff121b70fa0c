// The camera-area popup as a relay of the main menu: under a frame of the test's own, which
// notes what reaches it, each popup item's command and update arrive as those of the main menu's
// item in the same place, read from the two menu resources side by side.
#include "framework/frame.h"
#include "mainwnd/mdi_client.h"
#include "shell/lumo_app.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Arrival {
    UINT Id;
    bool Update;
    bool operator==(const Arrival&) const = default;
};

void PrintTo(const Arrival& a, std::ostream* out) {
    *out << (a.Update ? "update " : "command ") << a.Id;
}

// Takes every command and update; an update checks the item that asked when it asks for Marked
// and unchecks it otherwise.
class WatchFrame : public CMDIFrameWnd {
public:
    std::vector<Arrival> Arrivals;
    UINT Marked = 0;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override {
        Arrivals.push_back({id, ui != nullptr});
        if (ui) {
            EXPECT_EQ(ui->m_nID, id);
            ui->SetCheck(id == Marked ? 1 : 0);
        }
        return TRUE;
    }
};

struct Item {
    HMENU Menu;
    int Position;
    UINT Popup; // the popup's number
    UINT Main;  // the number in the main menu's same place
};

// The items both menus have, submenus walked into; what one of them has beyond the other's end
// is left out.
void Pair(HMENU popup, HMENU main, std::vector<Item>* items) {
    int count = std::min(::GetMenuItemCount(popup), ::GetMenuItemCount(main));
    for (int i = 0; i < count; ++i) {
        HMENU popupSub = ::GetSubMenu(popup, i);
        HMENU mainSub = ::GetSubMenu(main, i);
        ASSERT_EQ(popupSub != nullptr, mainSub != nullptr) << "position " << i;
        if (popupSub) {
            Pair(popupSub, mainSub, items);
            continue;
        }
        UINT popupId = ::GetMenuItemID(popup, i);
        UINT mainId = ::GetMenuItemID(main, i);
        ASSERT_EQ(popupId == 0, mainId == 0) << "a separator in one only, position " << i;
        if (popupId != 0)
            items->push_back({popup, i, popupId, mainId});
    }
}

bool Arrangement(UINT id) {
    return id >= ID_POPUP_TILE_HORZ && id <= ID_POPUP_ARRANGE_FIT;
}

class PopupRelay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "relay", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                   nullptr, nullptr));
        ASSERT_TRUE(client.SubclassWindow(frame.m_hWndMDIClient));
        popupMenu = CMDIClientWnd::LoadContextMenu(theApp.CameraList);
        mainMenu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
        ASSERT_NE(popupMenu, nullptr);
        ASSERT_NE(mainMenu, nullptr);
        ASSERT_NO_FATAL_FAILURE(Pair(::GetSubMenu(popupMenu, 0), mainMenu, &items));
        // The two menus as they stand hold 28 commands each.
        ASSERT_GE(items.size(), 28u);
    }
    void TearDown() override {
        ::DestroyMenu(popupMenu);
        ::DestroyMenu(mainMenu);
    }

    CMDIClientWnd client{theApp};
    WatchFrame frame;
    HMENU popupMenu = nullptr;
    HMENU mainMenu = nullptr;
    std::vector<Item> items;
};

TEST_F(PopupRelay, EachCommandArrivesAsTheMainMenusInItsPlace) {
    for (const Item& item : items) {
        SCOPED_TRACE("popup command " + std::to_string(item.Popup));
        frame.Arrivals.clear();
        client.SendMessage(WM_COMMAND, item.Popup, 0);
        // An arrangement goes to the topmost camera view, and there is none here.
        std::vector<Arrival> expected;
        if (!Arrangement(item.Popup))
            expected.push_back({item.Main, false});
        EXPECT_EQ(frame.Arrivals, expected);
    }
    // The double click is the popup's Frameless.
    frame.Arrivals.clear();
    client.SendMessage(WM_LBUTTONDBLCLK, 0, LParamFromPoint({20, 20}));
    EXPECT_EQ(frame.Arrivals, (std::vector<Arrival>{{ID_WINDOW_FRAMELESS, false}}));
}

TEST_F(PopupRelay, EachUpdateMarksThePopupsOwnItemAsTheMainMenusAsks) {
    for (const Item& item : items) {
        SCOPED_TRACE("popup item " + std::to_string(item.Popup));
        frame.Marked = item.Main;
        client.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.Menu), 0);
        for (const Item& other : items) {
            if (other.Menu != item.Menu)
                continue;
            UINT state =
                ::GetMenuState(other.Menu, static_cast<UINT>(other.Position), MF_BYPOSITION);
            // The arrangements' own entry leaves them unmarked and enabled.
            EXPECT_EQ((state & MF_CHECKED) != 0,
                      other.Position == item.Position && !Arrangement(item.Popup))
                << "popup item " << other.Popup;
            EXPECT_FALSE(state & MF_GRAYED) << "popup item " << other.Popup;
        }
    }
    // The main menu's items are not the ones marked.
    for (const Item& item : items)
        EXPECT_FALSE(::GetMenuState(mainMenu, item.Main, MF_BYCOMMAND) & MF_CHECKED) << item.Main;
}

} // namespace
