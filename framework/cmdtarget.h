// Command targets and their dispatch tables. A class lists its messages, commands (single ids
// or ranges) and command-update handlers in one static table; lookups walk from the class's
// table to its base's, so a derived class overrides an entry by listing the same key. A dialog
// (CDialog) also finds its controls' notifications here, and a control the notifications its
// parent reflects back to it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

class CCmdTarget;
class CCmdUI;

// The first id of the MDI children in the window menu; the system's own items of that list (and
// its "More Windows...") lie from here on, so no command of ours may.
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;

// Points and sizes packed into a message's LPARAM. A point's halves are signed: a monitor left of
// or above the primary one has negative coordinates, and a WM_CONTEXTMENU asked for with the
// keyboard carries (-1, -1). A size's halves (WM_SIZE's client size) are unsigned. Only the low
// 32 bits count, however a sender filled the rest.
constexpr POINT PointFromLParam(LPARAM packed) {
    return {static_cast<int16_t>(static_cast<uint16_t>(packed)),
            static_cast<int16_t>(static_cast<uint16_t>(packed >> 16))};
}
constexpr LPARAM LParamFromPoint(POINT at) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(at.x)) |
                               static_cast<uint32_t>(static_cast<uint16_t>(at.y)) << 16);
}
constexpr SIZE SizeFromLParam(LPARAM packed) {
    return {static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16)};
}

struct MessageArgs {
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    UINT Id = 0;
    CCmdUI* Ui = nullptr;
};

struct MessageEntry {
    // Control: a WM_COMMAND notification code from controls First..Last; Notify: a WM_NOTIFY
    // code from them; Reflected: a WM_COMMAND notification code the parent hands back to the
    // control that sent it.
    enum class Kind { Message, Command, CommandUpdate, Control, Notify, Reflected };
    Kind Type;
    UINT Message; // the message, or the notification code
    UINT First;   // command or control id range, inclusive
    UINT Last;
    LRESULT (*Call)(CCmdTarget* target, const MessageArgs& args);
};

struct MessageMap {
    const MessageMap* Base;
    std::span<const MessageEntry> Entries;
};

namespace dispatch {

template <class> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> { using Class = C; };
template <auto Fn> using ClassOf = typename MemberOf<decltype(Fn)>::Class;

// A window message; the handler's result is the message's result.
template <auto Fn> constexpr MessageEntry Msg(UINT message) {
    return {MessageEntry::Kind::Message, message, 0, 0,
            [](CCmdTarget* t, const MessageArgs& a) -> LRESULT {
                return (static_cast<ClassOf<Fn>*>(t)->*Fn)(a.WParam, a.LParam);
            }};
}

template <auto Fn> constexpr MessageEntry Command(UINT id) {
    return {MessageEntry::Kind::Command, 0, id, id, [](CCmdTarget* t, const MessageArgs&) {
                (static_cast<ClassOf<Fn>*>(t)->*Fn)();
                return LRESULT(0);
            }};
}

// The handler gets the command id, for ranges such as the per-camera items.
template <auto Fn> constexpr MessageEntry CommandRange(UINT first, UINT last) {
    return {MessageEntry::Kind::Command, 0, first, last, [](CCmdTarget* t, const MessageArgs& a) {
                (static_cast<ClassOf<Fn>*>(t)->*Fn)(a.Id);
                return LRESULT(0);
            }};
}

template <auto Fn> constexpr MessageEntry Update(UINT first, UINT last = 0) {
    return {MessageEntry::Kind::CommandUpdate, 0, first, last ? last : first,
            [](CCmdTarget* t, const MessageArgs& a) {
                (static_cast<ClassOf<Fn>*>(t)->*Fn)(a.Ui);
                return LRESULT(0);
            }};
}

// A control's WM_COMMAND notification (CBN_SELCHANGE, EN_KILLFOCUS, BN_CLICKED...).
template <auto Fn> constexpr MessageEntry Control(UINT code, UINT id) {
    return {MessageEntry::Kind::Control, code, id, id, [](CCmdTarget* t, const MessageArgs&) {
                (static_cast<ClassOf<Fn>*>(t)->*Fn)();
                return LRESULT(0);
            }};
}

// A control's WM_NOTIFY (UDN_DELTAPOS...); the handler's result is the message's result.
template <auto Fn> constexpr MessageEntry Notify(UINT code, UINT id) {
    return {MessageEntry::Kind::Notify, code, id, id, [](CCmdTarget* t, const MessageArgs& a) {
                return (static_cast<ClassOf<Fn>*>(t)->*Fn)(reinterpret_cast<NMHDR*>(a.LParam));
            }};
}

// In a control's own table: its notification, which its parent then does not handle.
template <auto Fn> constexpr MessageEntry Reflected(UINT code) {
    return {MessageEntry::Kind::Reflected, code, 0, 0xFFFFFFFF,
            [](CCmdTarget* t, const MessageArgs&) {
                (static_cast<ClassOf<Fn>*>(t)->*Fn)();
                return LRESULT(0);
            }};
}

} // namespace dispatch

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // A command (ui null) or its update (ui set). TRUE when this target or one it routes to
    // has an entry for the id; for a command with ui null the handler has then run.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* ui);

    static const MessageMap Map;
    virtual const MessageMap* GetMessageMap() const { return &Map; }

protected:
    // Only this object's tables, no routing.
    BOOL DispatchCommand(UINT id, CCmdUI* ui);
    static const MessageEntry* FindEntry(const MessageMap* map, MessageEntry::Kind kind,
                                         UINT messageOrId);
    // An entry of a notification kind for this code from this control id.
    static const MessageEntry* FindEntry(const MessageMap* map, MessageEntry::Kind kind, UINT code,
                                         UINT id);
};

// The state of one menu item or toolbar button while its update handler runs.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    // The menu of a menu item.
    HMENU Menu = nullptr;
    // Set when the item opens a submenu, which an update never disables or checks.
    HMENU SubMenu = nullptr;
    // The toolbar of a button.
    HWND Other = nullptr;
    BOOL EnableChanged = FALSE;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(LPCSTR text);

    // Asks the target's route for the update; with disableIfNoHandler an id that no route
    // handles as a command is greyed, as a frame does for its menus and bars.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// A command of one menu that stands for another's, such as a popup that repeats the main menu
// under numbers of its own.
struct CommandAlias {
    UINT From;
    UINT To;
};

// Routes the command From, or its update, through target as To; FALSE when no alias has From.
// The update reaches To's handler with m_nID To and keeps the menu and position of the item that
// asked, so the marks land on that item; this is for menus: a toolbar button is found by its id.
BOOL RelayCommand(std::span<const CommandAlias> aliases, UINT id, CCmdUI* ui, CCmdTarget* target);

// The update pass over one popup: items without an update handler keep their state unless
// autoDisable greys those that nobody handles. Submenu items update through their first item.
void UpdateMenuPopup(HMENU popup, CCmdTarget* target, BOOL autoDisable);
