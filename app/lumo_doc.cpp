/*
 * Both overrides pass on the base document's result as TRUE or FALSE.
 */
#include "app/lumo_doc.h"

BOOL CLumoDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

BOOL CLumoDoc::OnOpenDocument(LPCSTR path) {
    return CDocument::OnOpenDocument(path) ? TRUE : FALSE;
}
