// The dialog templates read back from the compiled resources, control by control: class, id,
// text, place and size in dialog units, and the styles that make each control what it is.
#include "res/resource.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Control {
    std::string Class;
    int Id = 0;
    std::string Text;
    int X = 0, Y = 0, Width = 0, Height = 0;
    DWORD Style = 0;
};

struct Dialog {
    std::string Caption;
    std::string Font;
    int PointSize = 0;
    int Width = 0, Height = 0;
    DWORD Style = 0;
    std::vector<Control> Controls;
};

// Reads a DLGTEMPLATEEX (the layout of DIALOGEX scripts).
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : Data(data), Size(size) {}

    bool Read(Dialog* dialog) {
        if (Word() != 1 || Word() != 0xFFFF)
            return false;
        Dword(); // help id
        Dword(); // extended style
        dialog->Style = Dword();
        int count = Word();
        Short();
        Short();
        dialog->Width = Short();
        dialog->Height = Short();
        NameOrOrdinal(); // menu
        NameOrOrdinal(); // class
        dialog->Caption = Text();
        if (dialog->Style & DS_SETFONT) {
            dialog->PointSize = Word();
            Word();  // weight
            At += 2; // italic, character set
            dialog->Font = Text();
        }
        for (int i = 0; i < count && !Failed; ++i) {
            At = (At + 3) & ~size_t{3};
            Control control;
            Dword(); // help id
            Dword(); // extended style
            control.Style = Dword();
            control.X = Short();
            control.Y = Short();
            control.Width = Short();
            control.Height = Short();
            control.Id = static_cast<int>(static_cast<int32_t>(Dword()));
            control.Class = ClassName();
            control.Text = NameOrOrdinal();
            At += Word(); // creation data
            dialog->Controls.push_back(control);
        }
        return !Failed;
    }

private:
    const BYTE* Data;
    size_t Size;
    size_t At = 0;
    bool Failed = false;

    uint16_t Word() {
        if (At + 2 > Size) {
            Failed = true;
            return 0;
        }
        uint16_t value;
        std::memcpy(&value, Data + At, 2);
        At += 2;
        return value;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    DWORD Dword() {
        DWORD low = Word();
        return low | (DWORD{Word()} << 16);
    }
    // UTF-16 of the resource script's ANSI texts: only ASCII is used in them.
    std::string Text() {
        std::string text;
        for (uint16_t c = Word(); c && !Failed; c = Word())
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    }
    std::string NameOrOrdinal() {
        uint16_t first = Word();
        if (first == 0)
            return "";
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        At -= 2;
        return Text();
    }
    std::string ClassName() {
        std::string name = NameOrOrdinal();
        static const char* const system[] = {"Button",  "Edit",      "Static",
                                             "ListBox", "ScrollBar", "ComboBox"};
        for (int ordinal = 0x80; ordinal <= 0x85; ++ordinal)
            if (name == "#" + std::to_string(ordinal))
                return system[ordinal - 0x80];
        return name;
    }
};

Dialog LoadDialog(int id) {
    Dialog dialog;
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)); // RT_DIALOG
    EXPECT_NE(found, nullptr) << "dialog " << id;
    if (!found)
        return dialog;
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    EXPECT_TRUE(TemplateReader(data, ::SizeofResource(module, found)).Read(&dialog)) << id;
    return dialog;
}

// What a control must be: its class and, inside Mask, exactly Type (a button's kind, a static's
// alignment); Required bits must all be set, Forbidden ones not.
struct Kind {
    const char* Class;
    DWORD Mask;
    DWORD Type;
};
const Kind PushButton = {"Button", BS_TYPEMASK, BS_PUSHBUTTON};
const Kind DefaultButton = {"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON};
const Kind CheckBox = {"Button", BS_TYPEMASK, BS_AUTOCHECKBOX};
const Kind Radio = {"Button", BS_TYPEMASK, BS_AUTORADIOBUTTON};
const Kind GroupBox = {"Button", BS_TYPEMASK, BS_GROUPBOX};
const Kind Label = {"Static", SS_TYPEMASK, SS_LEFT};
const Kind Icon = {"Static", SS_TYPEMASK, SS_ICON};
const Kind EditBox = {"Edit", 0, 0};
const Kind UpDown = {"msctls_updown32", 0, 0};

struct Expected {
    Kind Is;
    int Id;
    const char* Text;
    int X, Y, Width, Height;
    DWORD Required = 0;
    DWORD Forbidden = 0;
};

void ExpectControls(const Dialog& dialog, const std::vector<Expected>& expected) {
    ASSERT_EQ(dialog.Controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& got = dialog.Controls[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("control #" + std::to_string(i) + " id " + std::to_string(want.Id) + " \"" +
                     want.Text + "\"");
        // Class names compare without regard to case (windres writes them in capitals).
        EXPECT_EQ(::lstrcmpiA(got.Class.c_str(), want.Is.Class), 0) << got.Class;
        EXPECT_EQ(got.Id, want.Id);
        EXPECT_EQ(got.Text, want.Text);
        EXPECT_EQ(got.X, want.X);
        EXPECT_EQ(got.Y, want.Y);
        EXPECT_EQ(got.Width, want.Width);
        EXPECT_EQ(got.Height, want.Height);
        EXPECT_EQ(got.Style & want.Is.Mask, want.Is.Type);
        EXPECT_EQ(got.Style & want.Required, want.Required);
        EXPECT_EQ(got.Style & want.Forbidden, 0u);
        EXPECT_TRUE(got.Style & WS_VISIBLE);
    }
}

void ExpectFrame(const Dialog& dialog, const char* caption, int width, int height) {
    EXPECT_EQ(dialog.Caption, caption);
    EXPECT_EQ(dialog.Width, width);
    EXPECT_EQ(dialog.Height, height);
    EXPECT_EQ(dialog.Font, "MS Shell Dlg");
    EXPECT_EQ(dialog.PointSize, 8);
}

constexpr DWORD ModalFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD BoxStyle = WS_BORDER | WS_TABSTOP;
constexpr DWORD NumberBox = BoxStyle | ES_NUMBER | ES_AUTOHSCROLL;
// The buddy's number without thousands separators, so that it reads back as a number.
constexpr DWORD Spinner = UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

const Kind RichEdit = {"RichEdit20A", 0, 0};

TEST(Dialogs, About100) {
    Dialog dialog = LoadDialog(IDD_ABOUTBOX);
    ExpectFrame(dialog, "About Lumo", 179, 87);
    EXPECT_EQ(dialog.Style & ModalFrame, ModalFrame);
    ExpectControls(dialog, {
                               {Icon, -1, "#128", 11, 8, 20, 20},
                               {Label, -1, "Lumo Version", 40, 10, 44, 8, SS_NOPREFIX},
                               {Label, 1057, "(Version)", 84, 10, 85, 8},
                               {Label, -1, "Built on", 40, 22, 24, 8},
                               {Label, 1056, "(Date)", 65, 22, 94, 8},
                               {Label, -1, "Copyright (C) 2024 Orvanta", 21, 34, 138, 8},
                               {Label, 1039, "lumo.example", 40, 46, 52, 8},
                               {Label, 1040, "Mail the author", 104, 46, 49, 8},
                               {DefaultButton, IDOK, "OK", 65, 63, 50, 16, WS_TABSTOP},
                           });
}

// Modeless, shown on creation and brought to the front, without a system menu (no close box).
TEST(Dialogs, Help145) {
    Dialog dialog = LoadDialog(IDD_HELP);
    ExpectFrame(dialog, "Lumo Help", 276, 332);
    constexpr DWORD Style = DS_MODALFRAME | DS_SETFOREGROUND | WS_POPUP | WS_VISIBLE | WS_CAPTION;
    EXPECT_EQ(dialog.Style & Style, Style);
    EXPECT_EQ(dialog.Style & WS_SYSMENU, 0u);
    ExpectControls(dialog, {
                               {RichEdit, 1061, "", 7, 7, 262, 293,
                                ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
                               {DefaultButton, IDOK, "OK", 113, 311, 50, 14, WS_TABSTOP},
                           });
}

TEST(Dialogs, CustomSize139) {
    Dialog dialog = LoadDialog(IDD_CUSTOM_SIZE);
    ExpectFrame(dialog, "Select custom window size", 149, 95);
    EXPECT_EQ(dialog.Style & ModalFrame, ModalFrame);
    ExpectControls(dialog, {
                               {Label, -1, "Width", 20, 18, 20, 8},
                               {EditBox, 1023, "", 50, 16, 52, 12, NumberBox},
                               {UpDown, 1024, "", 101, 16, 8, 12, Spinner | UDS_AUTOBUDDY},
                               {Label, -1, "Height", 20, 40, 22, 8},
                               {EditBox, 1025, "", 50, 39, 52, 12, NumberBox},
                               {UpDown, 1026, "", 101, 39, 8, 12, Spinner | UDS_AUTOBUDDY},
                               {DefaultButton, IDOK, "OK", 20, 62, 50, 14, WS_TABSTOP},
                               {PushButton, IDCANCEL, "Cancel", 83, 62, 50, 14, WS_TABSTOP},
                           });
}

} // namespace
