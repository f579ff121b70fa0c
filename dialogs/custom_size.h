// The custom picture size for all camera windows: a width and a height kept at 4:3 while either
// is typed or stepped. The caller uses only the width; every camera window derives its height.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"

class CCustomSize : public CDialog {
public:
    explicit CCustomSize(CWnd* parent = nullptr);

    int Width = 320;
    int Height = 240;
    CSpinButtonCtrl WidthSpin;
    CSpinButtonCtrl HeightSpin;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    static const MessageEntry Entries[];

    // Reads both boxes (a failed check has shown its message; the values read still count),
    // derives the other value from the one given and shows both.
    void CoupleHeightToWidth();
    void CoupleWidthToHeight();
    // A spinner's step is announced before it changes its box, so the coupling sees the value
    // before the step; 0 lets the step go ahead.
    LRESULT OnWidthStep(NMHDR*);
    LRESULT OnHeightStep(NMHDR*);
};
