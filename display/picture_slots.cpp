#include "display/picture_slots.h"

#include "camlink/camera_record.h"

#include <cstdio>

using lumo::SlotState;

std::atomic<bool> PictureSlot::FailNextBitmap{false};
std::atomic<int64_t> CPictureSlots::WorkerDecodes{0};

// The bitmap is made again whenever the decoded size changes (another picture size, or a
// window resized to another scale), by the thread that holds the slot: the slot is not on
// screen, so no DC has it selected and no blit reads it.
uint8_t* PictureSlot::PixelsFor(const uint8_t* headers, int width, int height) {
    if (!Bitmap.IsNull() && Bitmap.GetWidth() == width && Bitmap.GetHeight() == height)
        return static_cast<uint8_t*>(Bits);
    Bitmap.Destroy();
    Bits = nullptr;
    HasBitmap.store(false, std::memory_order_relaxed);
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    if (!FailNextBitmap.exchange(false))
        bitmap = ::CreateDIBSection(
            nullptr, reinterpret_cast<const BITMAPINFO*>(headers + JpegDecoder::BITMAP_INFO_OFFSET),
            DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return nullptr; // no bitmap: nothing is written, the frame is dropped
    }
    Bitmap.Attach(bitmap);
    Bits = bits;
    HasBitmap.store(true, std::memory_order_relaxed);
    return static_cast<uint8_t*>(bits);
}

bool PictureSlot::Decode(JpegDecoder& decoder, const uint8_t* data, int length, int areaWidth,
                         int areaHeight) {
    int imageLength = 0;
    if (!decoder.DecodeJpeg(data, length, &imageLength, *this, areaWidth, areaHeight))
        return false;
    DecodedForWidth = areaWidth;
    DecodedForHeight = areaHeight;
    return true;
}

void CPictureSlots::SetTarget(int width, int height) {
    Target.store((static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32) |
                     static_cast<uint32_t>(height),
                 std::memory_order_relaxed);
}

// A picture that cannot be seen is not decoded here: the GUI thread decodes it, as it arrives,
// only for a window that is open, and a covered one holds its camera back from then on.
bool CPictureSlots::WorthDecoding(const CameraRecord& camera) {
    if (!camera.WindowOpen || camera.Suspended || camera.Minimized)
        return false;
    return !(camera.MainWindowHidden && camera.MainWindowHidden->load());
}

void CPictureSlots::Prepare(FrameBuffer& frame, const CameraRecord& camera) {
    uint64_t target = Target.load(std::memory_order_relaxed);
    int width = static_cast<int>(target >> 32);
    int height = static_cast<int>(target & 0xFFFFFFFFu);
    if (width <= 0 || height <= 0 || !WorthDecoding(camera))
        return;
    if (WorkerBusy.exchange(true, std::memory_order_acquire))
        return;
    int index = ClaimIndex();
    if (index < 0) {
        WorkerBusy.store(false, std::memory_order_release);
        return; // the GUI thread decodes it
    }
    PictureSlot& slot = Slots[index];
    slot.Frame = &frame;
    bool decoded = slot.Decode(WorkerDecoder, frame.Data, frame.Length, width, height);
    if (decoded) {
        WorkerDecodes.fetch_add(1, std::memory_order_relaxed);
    } else {
        std::snprintf(slot.Reason, sizeof slot.Reason, "%s", WorkerDecoder.DropReason());
    }
    frame.Prepared = index;
    States.Publish(index, decoded ? SlotState::Ready : SlotState::Dropped);
    WorkerBusy.store(false, std::memory_order_release);
}

void CPictureSlots::Forget(FrameBuffer& frame) {
    if (PictureSlot* slot = Prepared(frame))
        Release(*slot);
}

PictureSlot* CPictureSlots::Prepared(const FrameBuffer& frame) {
    int index = frame.Prepared;
    if (index < 0 || index >= COUNT)
        return nullptr;
    SlotState state = States.State(index);
    if ((state != SlotState::Ready && state != SlotState::Dropped) || Slots[index].Frame != &frame)
        return nullptr;
    return &Slots[index];
}

bool CPictureSlots::IsReady(const PictureSlot& slot) const {
    return States.State(IndexOf(slot)) == SlotState::Ready;
}

int CPictureSlots::ClaimIndex() {
    for (int i = 0; i < COUNT; ++i)
        if (Slots[i].HasBitmap.load(std::memory_order_relaxed) && States.Claim(i))
            return i;
    return States.Claim();
}

PictureSlot* CPictureSlots::Claim() {
    int index = ClaimIndex();
    if (index < 0)
        return nullptr;
    Slots[index].Frame = nullptr;
    return &Slots[index];
}

void CPictureSlots::Show(PictureSlot& slot, HDC bitmapDc) {
    ::SelectObject(bitmapDc, slot.Bitmap);
    States.Publish(IndexOf(slot), SlotState::Shown);
    PictureSlot* before = OnScreen;
    OnScreen = &slot;
    slot.LastShown = Ticks;
    if (before && before != &slot) {
        // GDI may still hold a blit from it in its batch; the worker may write it from now on.
        ::GdiFlush();
        Release(*before);
    }
}

void CPictureSlots::TrimIdle() {
    PictureSlot* spare = nullptr;
    for (PictureSlot& slot : Slots)
        if (&slot != OnScreen && !slot.Bitmap.IsNull() &&
            (!spare || slot.LastShown > spare->LastShown))
            spare = &slot;
    for (PictureSlot& slot : Slots) {
        if (&slot == OnScreen || &slot == spare || slot.Bitmap.IsNull() || slot.LastShown >= Ticks)
            continue;
        // Claimed first, so no worker writes it meanwhile; one that is not free is in use.
        if (!States.Claim(IndexOf(slot)))
            continue;
        slot.Bitmap.Destroy();
        slot.Bits = nullptr;
        slot.HasBitmap.store(false, std::memory_order_relaxed);
        Release(slot);
    }
    ++Ticks;
}

void CPictureSlots::Release(PictureSlot& slot) {
    slot.Frame = nullptr;
    States.Release(IndexOf(slot));
}
