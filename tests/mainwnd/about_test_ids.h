// The links of the test dialog of about_test.rc.
#pragma once

#define IDD_LINK_TEST 300
#define IDC_LINK_EMPTY 1001
#define IDC_LINK_CENTRED 1002
#define IDC_LINK_TEXT_ONLY 1003
