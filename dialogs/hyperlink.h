// CHyperLink: a static text that opens its target with the shell when clicked, drawn in the
// link colours (hover, visited), with a hand cursor and a tooltip that names the target.
#pragma once

#include "framework/controls.h"
#include "framework/gdi.h"

#include <string>

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    COLORREF LinkColour = RGB(0, 0, 238);
    COLORREF VisitedColour = RGB(85, 26, 139);
    COLORREF HoverColour;
    int Hovering = 0;
    int Visited = 0;
    int Underlined = 1;
    int FitText = 1;
    std::string Target;
    CFont LinkFont;
    HCURSOR LinkCursor = nullptr; // owned: a copy
    CToolTipCtrl Tip;

    void SetLink(LPCSTR target);
    void SetUnderlined(int underlined);
    void SetFitToText(int fitText);

    // Opens target as the shell's open verb does, falling back to the program registered for
    // ".htm" files; the result is the shell's (above 32 for success).
    static INT_PTR OpenLink(LPCSTR target, int showCommand);
    // "Unable to open hyperlink:" and the text for the result code, in an exclamation box over
    // the link's dialog.
    void ShowOpenError(INT_PTR code) const;
    // The copy of cursor id in the module at path; null when either is missing.
    static HCURSOR CopyModuleCursor(LPCSTR path, int id);

    BOOL PreTranslateMessage(MSG* msg) override;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    void PreSubclassWindow() override;

private:
    void FitToText();
    void LoadHandCursor();
    // LinkFont made from the control's present font with the underline of Underlined.
    void BuildLinkFont();

    LRESULT OnCtlColor(WPARAM dc, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM point);
    void OnClicked();

    static const MessageEntry Entries[];
};
