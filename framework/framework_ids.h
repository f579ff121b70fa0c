// Resource ids the framework itself looks up; plain defines so resource scripts can use them.
#pragma once

// The application's title: its name in the registry profile and the caption of its boxes.
#define AFX_IDS_APP_TITLE 0xE000
