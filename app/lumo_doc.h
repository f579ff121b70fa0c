// The document of one camera window. It holds nothing: the camera's record is the data, found
// by the view through the camera's number.
#pragma once

#include "framework/document.h"

class CLumoDoc : public CDocument {
public:
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR path) override;
};
