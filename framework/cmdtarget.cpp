/*
 * Finds the handler for a message or command in a chain of message maps, and lets the same route
 * set the state of menu items and toolbar buttons. A null CCmdUI means run the command; a non-null
 * one means ask for its state. UpdateMenuPopup fills in a CCmdUI per item and calls DoUpdate,
 * which goes through OnCmdMsg to DispatchCommand, and the handler found there answers by calling
 * back into the CCmdUI.
 */
#include "framework/cmdtarget.h"

#include <commctrl.h>

// The null base ends every walk that reaches this map.
const MessageMap CCmdTarget::Map = {nullptr, {}};

// Maps are searched from the given one towards its bases and the first match wins, so a derived
// class's entry hides its base's. Messages match exactly, other kinds by an inclusive id range.
const MessageEntry* CCmdTarget::FindEntry(const MessageMap* map, MessageEntry::Kind kind,
                                          UINT messageOrId) {
    for (; map; map = map->Base) {
        for (const MessageEntry& entry : map->Entries) {
            if (entry.Type != kind)
                continue;
            if (kind == MessageEntry::Kind::Message
                    ? entry.Message == messageOrId
                    : entry.First <= messageOrId && messageOrId <= entry.Last)
                return &entry;
        }
    }
    return nullptr;
}

// Here both must fit: the code exactly and the id within the entry's range.
const MessageEntry* CCmdTarget::FindEntry(const MessageMap* map, MessageEntry::Kind kind, UINT code,
                                          UINT id) {
    for (; map; map = map->Base) {
        for (const MessageEntry& entry : map->Entries) {
            if (entry.Type == kind && entry.Message == code && entry.First <= id &&
                id <= entry.Last)
                return &entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchCommand(UINT id, CCmdUI* ui) {
    const MessageMap* map = GetMessageMap();
    MessageArgs args;
    args.Id = id;
    args.Ui = ui;
    if (!ui) {
        const MessageEntry* entry = FindEntry(map, MessageEntry::Kind::Command, id);
        if (!entry)
            return FALSE;
        entry->Call(this, args);
        return TRUE;
    }
    // An update handler takes precedence and counts as handled even if it changes nothing, so
    // auto-disable then leaves the item as it is.
    if (const MessageEntry* update = FindEntry(map, MessageEntry::Kind::CommandUpdate, id)) {
        update->Call(this, args);
        return TRUE;
    }
    // No update handler: a command handler still counts, so auto-disable leaves it enabled.
    if (FindEntry(map, MessageEntry::Kind::Command, id)) {
        ui->Enable(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui) {
    return DispatchCommand(id, ui);
}

// The first alias for id decides, and later ones are not tried. FALSE means no alias, no target,
// or a target that did not handle it.
BOOL RelayCommand(std::span<const CommandAlias> aliases, UINT id, CCmdUI* ui, CCmdTarget* target) {
    for (const CommandAlias& alias : aliases) {
        if (alias.From != id)
            continue;
        if (!target)
            return FALSE;
        if (!ui)
            return target->OnCmdMsg(alias.To, nullptr);
        // The item's own id comes back for the rest of the pass, which goes on by it.
        UINT asked = ui->m_nID;
        ui->m_nID = alias.To;
        BOOL handled = target->OnCmdMsg(alias.To, ui);
        ui->m_nID = asked;
        return handled;
    }
    return FALSE;
}

void CCmdUI::Enable(BOOL on) {
    // Set even when a submenu item is then left alone, because DoUpdate reads it as the handler
    // having decided the state.
    EnableChanged = TRUE;
    if (Menu) {
        if (SubMenu)
            return;
        ::EnableMenuItem(Menu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    } else if (Other) {
        ::SendMessageA(Other, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
    }
}

void CCmdUI::SetCheck(int check) {
    if (Menu) {
        if (SubMenu)
            return;
        ::CheckMenuItem(Menu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (Other) {
        ::SendMessageA(Other, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
    }
}

void CCmdUI::SetText(LPCSTR text) {
    if (!Menu || SubMenu)
        return;
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    // The structure also serves for reading text, hence its non-const pointer; setting an item
    // does not write through it.
    info.dwTypeData = const_cast<LPSTR>(text);
    ::SetMenuItemInfoA(Menu, m_nIndex, TRUE, &info);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    EnableChanged = FALSE;
    BOOL handled = target ? target->OnCmdMsg(m_nID, this) : FALSE;
    // EnableChanged is tested as well as the result, so a state set along a route that still
    // reported FALSE is not overwritten. A null target counts as unhandled.
    if (!handled && disableIfNoHandler && !EnableChanged)
        Enable(FALSE);
    return handled;
}

void UpdateMenuPopup(HMENU popup, CCmdTarget* target, BOOL autoDisable) {
    CCmdUI ui;
    ui.Menu = popup;
    int count = ::GetMenuItemCount(popup);
    for (int index = 0; index < count; ++index) {
        ui.m_nIndex = static_cast<UINT>(index);
        ui.SubMenu = ::GetSubMenu(popup, index);
        // Separators give 0 and items that open a submenu give -1; neither is a command to ask
        // about.
        UINT id = ::GetMenuItemID(popup, index);
        if (ui.SubMenu) {
            // A submenu takes the state of its first item's command, which never greys it.
            UINT first = ::GetMenuItemID(ui.SubMenu, 0);
            if (first == 0 || first == static_cast<UINT>(-1))
                continue;
            ui.m_nID = first;
            ui.DoUpdate(target, FALSE);
            continue;
        }
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        // The system's own items of the MDI window list are not ours to update.
        if (id >= AFX_IDM_FIRST_MDICHILD)
            continue;
        ui.m_nID = id;
        ui.DoUpdate(target, autoDisable);
        // A handler may have removed items: carry on behind those that still carry this id.
        int now = ::GetMenuItemCount(popup);
        if (now < count) {
            // Steps back by the number removed, then past neighbours with the same id. With 10
            // items, index 4 and 7 left, index becomes 1 and the loop resumes at 2; some items may
            // be asked twice, but none is skipped for having moved up.
            index -= count - now;
            while (index + 1 < now && ::GetMenuItemID(popup, index + 1) == id)
                ++index;
        }
        // Items a handler added behind the current one are visited too.
        count = now;
    }
}
