// The test dialog's template and controls, shared by its script and the tests.
#pragma once

#define IDD_TEST 200
#define IDC_NUMBER 1001
#define IDC_SMALL 1002
#define IDC_TEXT 1003
#define IDC_CHECK 1004
#define IDC_RADIO_A 1005
#define IDC_RADIO_B 1006
#define IDC_RADIO_C 1007
#define IDC_COMBO 1008
#define IDC_SPIN_EDIT 1009
#define IDC_SPIN 1010
#define IDC_SWATCH 1011
#define IDC_PRESS 1012
#define IDC_LINK 1013
#define IDC_RICH 1014
