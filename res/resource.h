// Resource and command numbers of lumo.exe, shared by the C++ code and res/lumo.rc.
// Plain decimal defines: windres and C++ read the same file.
#pragma once

// Main frame: menu, toolbar, toolbar bitmap, program icon and application title string.
#define IDR_MAINFRAME 128
// Popup menu of the camera area; its first popup repeats the whole main menu.
#define IDR_CAMERA_POPUP 138
// Popup menu of the notification-area icon; the icon carries the same number.
#define IDR_TRAY_POPUP 141
#define ID_TRAY_ICON 141
// The program icon with the mark that tells of a stopped camera: the taskbar's and the tray's
// icon while an active camera has failed or is restarting.
#define IDI_CAMERA_STOPPED 160

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_CAMERA_SETUP 129
#define IDD_CUSTOM_SIZE 139
#define IDD_PREFERENCES 140
#define IDD_HELP 145
#define IDD_RECORDING 147

// Custom size dialog (139).
#define IDC_CUSTOM_WIDTH 1023
#define IDC_CUSTOM_WIDTH_SPIN 1024
#define IDC_CUSTOM_HEIGHT 1025
#define IDC_CUSTOM_HEIGHT_SPIN 1026

// The format help button of the camera setup and the preferences dialogs.
#define IDC_FORMAT_HELP 1050

// Camera setup dialog (129). The swatches are disabled edit boxes.
#define IDC_SETUP_NAME 1003
#define IDC_SETUP_PORT 1004
#define IDC_SETUP_USERNAME 1005
#define IDC_SETUP_PASSWORD 1006
#define IDC_SETUP_FLIP_V 1007
#define IDC_SETUP_FLIP_H 1008
#define IDC_SETUP_ACTIVE 1009
#define IDC_SETUP_REMOVE 1010
#define IDC_SETUP_IPADDR 1011
#define IDC_SETUP_DESCRIPTION 1012
#define IDC_SETUP_APPLY 1016
// The frame-rate radio group, in template order: choices 0 to 4.
#define IDC_SETUP_RATE_1 1015
#define IDC_SETUP_RATE_2 1018
#define IDC_SETUP_RATE_5 1019
#define IDC_SETUP_RATE_10 1020
#define IDC_SETUP_RATE_UNLIMITED 1021
#define IDC_SETUP_EMBED 1048
#define IDC_SETUP_FORMAT 1049
#define IDC_SETUP_TRANSPARENT 1051
#define IDC_SETUP_TEXT_COLOR 1052
#define IDC_SETUP_BG_COLOR 1053
#define IDC_SETUP_TEXT_COLOR_CHANGE 1054
#define IDC_SETUP_BG_COLOR_CHANGE 1055

// Preferences dialog (140). The swatches are disabled edit boxes.
#define IDC_PREF_FRAME_COLOR 1027
#define IDC_PREF_FRAME_COLOR_CHANGE 1026
#define IDC_PREF_FRAME_WIDTH 1029
#define IDC_PREF_FRAME_WIDTH_SPIN 1030
#define IDC_PREF_CAMERA_FRAMELESS 1036
#define IDC_PREF_OVERLAP_FRAMES 1046
#define IDC_PREF_STATUSBAR_FORMAT 1047
#define IDC_PREF_TEXT_COLOR 1028
#define IDC_PREF_TEXT_COLOR_CHANGE 1034
#define IDC_PREF_BG_COLOR 1033
#define IDC_PREF_BG_COLOR_CHANGE 1035
#define IDC_PREF_MAIN_FRAMELESS 1032
// The Minimize radio group, in template order: Minimize 0, 1 and 2.
#define IDC_PREF_TASKBAR_ONLY 1044
#define IDC_PREF_TRAY_ONLY 1042
#define IDC_PREF_TASKBAR_AND_TRAY 1045

// Resource type of the toolbar button list: WORD version 1, width, height, count, then one id
// per button (0 = separator).
#define RT_TOOLBAR_TYPE 241
#define LUMO_TOOLBAR_VERSION 1
#define LUMO_TOOLBAR_BUTTON_SIZE 16
#define LUMO_TOOLBAR_BUTTON_COUNT 31
// The toolbar's art drawn for 150 % (24 x 24 pixels) and 200 % (32 x 32); IDR_MAINFRAME's bitmap
// is the one for 96 dpi.
#define IDB_TOOLBAR_150 150
#define IDB_TOOLBAR_200 151

// Strings that are not command prompts.
#define IDS_SOCKETS_INIT_FAILED 104
#define IDS_APP_TITLE 57344
#define IDS_IDLE_MESSAGE 57345

// File menu.
#define ID_FILE_PREFERENCES 32838
#define ID_FILE_SAVE_ALL 32878
#define ID_FILE_QUIT 32793
#define ID_APP_EXIT 57665 // exit and save

// View menu; the numbers are also the bars' child window ids.
#define ID_VIEW_TOOLBAR 59392
#define ID_VIEW_STATUS_BAR 59393

// Camera menu.
#define ID_CAMERA_START_ALL 32774
#define ID_CAMERA_STOP_ALL 32773
#define ID_CAMERA_AUTOSTART 32775
#define ID_CAMERA_FRAMELESS 32784
#define ID_CAMERA_SETUP 32771
// The active camera's picture saved as the camera sent it (Ins).
#define ID_CAMERA_SNAPSHOT 32922

// Per-camera items of the Start and Stop submenus: base + camera Number.
#define ID_CAMERA_START_BASE 4000
#define ID_CAMERA_START_LAST 4999
#define ID_CAMERA_STOP_BASE 5000
#define ID_CAMERA_STOP_LAST 5999
// Position of the first per-camera item in the Start and Stop submenus (after "All" and a
// separator); the program deletes and rebuilds the items from here on.
#define LUMO_CAMERA_MENU_FIRST_ITEM 2

// Window menu. 57649/57651/57652 are the standard MDI arrangement numbers, by which the
// window menu is found.
#define ID_WINDOW_TILE_HORZ 57651
#define ID_WINDOW_TILE_VERT 57652
#define ID_WINDOW_ARRANGE 57649
#define ID_WINDOW_FIT 32829
#define ID_WINDOW_ARRANGE_FIT 32830
#define ID_WINDOW_SIZE_640 32832
#define ID_WINDOW_SIZE_320 32833
#define ID_WINDOW_SIZE_160 32834
#define ID_WINDOW_SIZE_CUSTOM 32835
#define ID_WINDOW_POS_TOP_LEFT 32887
#define ID_WINDOW_POS_TOP_RIGHT 32889
#define ID_WINDOW_POS_BOTTOM_LEFT 32888
#define ID_WINDOW_POS_BOTTOM_RIGHT 32890
#define ID_WINDOW_ALWAYS_ON_TOP 32805
#define ID_WINDOW_FRAMELESS 32807
// The active camera alone on its whole monitor (F11, Alt+Enter), and back; the accelerator table
// of the main frame carries the keys.
#define ID_WINDOW_FULL_SCREEN 32920

// Help menu; the camera-area popup and the tray popup use the same numbers.
#define ID_HELP_HELP 32902
#define ID_APP_ABOUT 57664

// Camera-area popup: its own numbers, forwarded to the main menu's actions.
#define ID_POPUP_PREFERENCES 32845
#define ID_POPUP_SAVE_ALL 32816
#define ID_POPUP_QUIT 32811
#define ID_POPUP_EXIT_SAVE 32812
#define ID_POPUP_TOOLBAR 32849
#define ID_POPUP_STATUS_BAR 32850
#define ID_POPUP_START_ALL 32827
#define ID_POPUP_STOP_ALL 32826
#define ID_POPUP_AUTOSTART 32825
#define ID_POPUP_CAMERA_FRAMELESS 32855
#define ID_POPUP_SETUP 32828
#define ID_POPUP_TILE_HORZ 32869
#define ID_POPUP_TILE_VERT 32870
#define ID_POPUP_ARRANGE 32871
#define ID_POPUP_FIT 32872
#define ID_POPUP_ARRANGE_FIT 32873
#define ID_POPUP_SIZE_640 32874
#define ID_POPUP_SIZE_320 32875
#define ID_POPUP_SIZE_160 32876
#define ID_POPUP_SIZE_CUSTOM 32877
#define ID_POPUP_POS_TOP_LEFT 32893
#define ID_POPUP_POS_TOP_RIGHT 32895
#define ID_POPUP_POS_BOTTOM_LEFT 32897
#define ID_POPUP_POS_BOTTOM_RIGHT 32899
#define ID_POPUP_ALWAYS_ON_TOP 32809
#define ID_POPUP_WINDOW_FRAMELESS 32810
#define ID_POPUP_FULL_SCREEN 32921
#define ID_POPUP_SNAPSHOT 32923

// Commands added after the original menus, each at the end of its menu: recording, alerts when
// a camera stops, and cycling the cameras in full screen. The popup twins sit in the camera
// area's menu.
#define ID_CAMERA_RECORD 32924
#define ID_POPUP_RECORD 32925
#define ID_CAMERA_RECORDING 32926
#define ID_POPUP_RECORDING 32927
#define ID_CAMERA_ALERTS 32928
#define ID_POPUP_ALERTS 32929
#define ID_CAMERA_ALERT_SOUND 32930
#define ID_POPUP_ALERT_SOUND 32931
#define ID_WINDOW_CYCLE 32932
#define ID_POPUP_CYCLE 32933

// Version resource: product and file version 1.0.0.LUMO_BUILD_NUMBER.
#define LUMO_VERSION_MAJOR 1
#define LUMO_VERSION_MINOR 0
#define LUMO_VERSION_PATCH 0
#ifndef LUMO_BUILD_NUMBER
#define LUMO_BUILD_NUMBER 0
#endif

// About box (100): the two links and the build and version texts.
#define IDC_ABOUT_WEB_LINK 1039
#define IDC_ABOUT_MAIL_LINK 1040
#define IDC_ABOUT_BUILD 1056
#define IDC_ABOUT_VERSION 1057
// Help window (145): the rich edit that shows the help document, an RTF resource of type
// RCDATA.
#define IDC_HELP_TEXT 1061
// Recording dialog (147): the folder, the days to keep and the most space.
#define IDC_REC_FOLDER 1062
#define IDC_REC_DAYS 1063
#define IDC_REC_SPACE 1064
#define IDR_HELP_DOCUMENT 146
