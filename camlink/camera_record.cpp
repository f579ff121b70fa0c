#include "camlink/camera_record.h"

#include "camlink/image_protocol.h"

#include <cstdio>

namespace {

bool StoredPortStands(const CameraSettings& camera) {
    return static_cast<uint16_t>(camera.StoredPort) == static_cast<uint16_t>(camera.Port);
}

} // namespace

bool AddressProblem(const CameraRecord& record, char* reason, size_t size) {
    if (record.IpAddr.empty()) {
        std::snprintf(reason, size, "%s", lumo::text::NoAddress);
        return true;
    }
    uint32_t port =
        StoredPortStands(record) ? record.StoredPort : static_cast<uint16_t>(record.Port);
    if (port < 1 || port > 32767) {
        std::snprintf(reason, size, lumo::text::PortOutOfRange, static_cast<unsigned>(port));
        return true;
    }
    return false;
}

uint32_t PortToStore(const CameraSettings& camera) {
    return StoredPortStands(camera) ? camera.StoredPort
                                    : static_cast<uint32_t>(static_cast<int32_t>(camera.Port));
}

CameraRecord* FindCamera(CameraRecord* list, int number) {
    for (CameraRecord* record = list; record; record = record->Next) {
        if (record->Number == number)
            return record;
    }
    return nullptr;
}

CameraRecord* FindCameraByName(CameraRecord* list, const std::string& name) {
    for (CameraRecord* record = list; record; record = record->Next) {
        if (record->Name == name)
            return record;
    }
    return nullptr;
}

void FreeCameras(CameraRecord*& list) {
    while (list) {
        // Next must be read before the delete that destroys it.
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

CameraRecord* ReplaceCamera(CameraRecord*& list, CameraRecord* record) {
    CameraRecord** link = &list;
    while (*link && *link != record)
        link = &(*link)->Next;
    if (!*link)
        return nullptr;
    auto* copy = new CameraRecord;
    copy->Next = record->Next;
    static_cast<CameraSettings&>(*copy) = *record;
    copy->Number = record->Number;
    copy->Speed = record->Speed;
    copy->Record = record->Record;
    copy->X = record->X;
    copy->Y = record->Y;
    copy->Cx = record->Cx;
    copy->Cy = record->Cy;
    copy->BorderLeft = record->BorderLeft;
    copy->BorderRight = record->BorderRight;
    copy->BorderTop = record->BorderTop;
    copy->BorderBottom = record->BorderBottom;
    copy->Maximized = record->Maximized;
    copy->KeepStoredPlace = record->KeepStoredPlace;
    copy->StoredX = record->StoredX;
    copy->StoredY = record->StoredY;
    copy->FrameCount = record->FrameCount.load();
    copy->PrevFrameCount = record->PrevFrameCount;
    copy->BytesReceived = record->BytesReceived.load();
    copy->PrevBytesReceived = record->PrevBytesReceived;
    *link = copy;
    record->Next = nullptr;
    return copy;
}

bool ReleaseCameraRecord(CameraRecord* record) {
    // The two exchanges are atomic, so whichever side comes second sees the other's mark and gets
    // true: exactly one side deletes the record.
    return record->Running.exchange(0) == RUNNING_ABANDONED;
}

bool AbandonCameraRecord(CameraRecord* record) {
    return record->Running.exchange(RUNNING_ABANDONED) == 0;
}
