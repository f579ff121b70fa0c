#include "camlink/camera_record.h"

CameraRecord* FindCamera(CameraRecord* list, int number) {
    for (CameraRecord* record = list; record; record = record->Next) {
        if (record->Number == number)
            return record;
    }
    return nullptr;
}

void FreeCameras(CameraRecord*& list) {
    while (list) {
        CameraRecord* next = list->Next;
        delete list;
        list = next;
    }
}

void AppendCamera(CameraRecord*& list, CameraRecord* record) {
    record->Next = nullptr;
    CameraRecord** link = &list;
    while (*link)
        link = &(*link)->Next;
    *link = record;
}

bool RemoveCamera(CameraRecord*& list, const std::string& name) {
    for (CameraRecord** link = &list; *link; link = &(*link)->Next) {
        if ((*link)->Name == name) {
            CameraRecord* record = *link;
            *link = record->Next;
            delete record;
            return true;
        }
    }
    return false;
}
