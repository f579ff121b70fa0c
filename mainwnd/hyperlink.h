// A static text that opens its target with the shell when clicked: link colours (not yet
// opened, opened, under the mouse), an optional underline, the hand cursor and a tooltip that
// shows the target.
#pragma once

#include "framework/controls.h"
#include "framework/handles.h"

#include <string>

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    COLORREF LinkColour = RGB(0, 0, 238);
    COLORREF VisitedColour = RGB(85, 26, 139);
    COLORREF HoverColour;
    int Hovering = 0;
    int Visited = 0; // the last open succeeded
    int Underlined = 1;
    int FitText = 1; // the control is sized to its text
    std::string Target;
    GdiObject<HFONT> LinkFont;
    HCURSOR LinkCursor = nullptr;
    CToolTipCtrl Tip;

    // Each changes the flag or target; once the control exists it takes effect there at once.
    void SetLink(const std::string& target);
    void SetUnderlined(int underlined);
    void SetFitToText(int fit);

    // The shell opens the target; failing that, the program registered for .htm files is run
    // with it. Results above 32 mean success, as the shell counts them.
    static INT_PTR OpenLink(const std::string& target, int showCommand);
    // "Unable to open hyperlink:" with what the result code means, in a box.
    void ShowOpenError(INT_PTR result) const;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    void PreSubclassWindow() override;

private:
    static const MessageEntry Entries[];

    void MakeLinkFont();
    void FitToText();
    void LoadHandCursor();

    LRESULT OnColor(WPARAM dc, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    void OnClicked();
};
