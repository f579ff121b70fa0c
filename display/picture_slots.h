// The bitmaps a camera view shows its pictures from, and the camera worker's decode into them.
// The worker decodes each picture on its own thread into a slot that is not shown, and the GUI
// thread, at the picture's post, only puts that slot on screen: so the decoding of many cameras
// spreads over the cores instead of queueing on the one GUI thread.
//
// Three slots are enough: the one shown, the one of the picture posted and not yet handled, and
// the one the worker writes (a camera has at most two pictures out, MAX_FRAMES_IN_FLIGHT). The
// GUI thread decodes into a free slot itself where the worker did not: a picture that arrived
// while its window could not be seen, and the kept picture again for a grown window.
//
// Lifetimes: a slot's bitmap is made anew, by whichever thread holds the slot, only when the
// decoded size changes; all of them go with the view, after it has taken the preparer from its
// pool, so no worker writes a bitmap after that.
#pragma once

#include "camlink/buffer_pool.h"
#include "display/jpeg_decoder.h"
#include "display/slot_states.h"
#include "framework/gdi.h"

#include <atomic>
#include <cstdint>

struct CameraRecord;

// One decoded picture's bitmap.
struct PictureSlot final : FrameTarget {
    CImage Bitmap;
    void* Bits = nullptr;
    // The area (inside the border) it was decoded for.
    int DecodedForWidth = 0;
    int DecodedForHeight = 0;
    // Whether it has a bitmap, as its last holder left it: a hint for the claims, which take a
    // slot with one first, so a bitmap given back is not made again at once.
    std::atomic<bool> HasBitmap{false};
    // The GUI thread's tick count when it last went on screen.
    int64_t LastShown = 0;
    // The frame the worker decoded it from, so a recycled buffer is not taken for it.
    const FrameBuffer* Frame = nullptr;
    // Why the worker's decode failed (Dropped).
    char Reason[JMSG_LENGTH_MAX] = {};

    // Decodes the frame into the bitmap, for an area of areaWidth x areaHeight; false, with
    // the reason in decoder, when it was dropped (the bitmap may then be half written).
    bool Decode(JpegDecoder& decoder, const uint8_t* data, int length, int areaWidth,
                int areaHeight);

    uint8_t* PixelsFor(const uint8_t* headers, int width, int height) override;

    // Test seam: the next bitmap creation fails as CreateDIBSection would.
    static std::atomic<bool> FailNextBitmap;
};

class CPictureSlots final : public FramePreparer {
public:
    static constexpr int COUNT = 3;

    CPictureSlots() = default;
    CPictureSlots(const CPictureSlots&) = delete;
    CPictureSlots& operator=(const CPictureSlots&) = delete;

    // The area the next pictures are shown in, inside the border, for the worker's decode; 0 x 0
    // until the GUI thread has published one (the worker then leaves the decode to it).
    void SetTarget(int width, int height);

    // The worker's side: decodes the picture into a free slot, which rides with the frame.
    void Prepare(FrameBuffer& frame, const CameraRecord& camera) override;
    void Forget(FrameBuffer& frame) override;

    // The GUI thread's side. The slot the worker prepared for the frame (Ready or Dropped), or
    // null when it prepared none.
    PictureSlot* Prepared(const FrameBuffer& frame);
    bool IsReady(const PictureSlot& slot) const;
    // A free slot for the GUI thread's own decode, or null.
    PictureSlot* Claim();
    // The slot goes on screen; the one shown before is free again. Its bitmap selected into
    // the DC the view blits from (which leaves the one before unselected).
    void Show(PictureSlot& slot, HDC bitmapDc);
    void Release(PictureSlot& slot);
    // Once a second: frees the bitmaps of the slots that have not been on screen since the last
    // time, but for the one on screen and one spare. A camera needs the third slot only while
    // the GUI thread falls behind (many cameras at once, at their start); the rest of the time
    // its bitmap would only take memory.
    void TrimIdle();
    // The slot on screen, or null before a picture has decoded.
    PictureSlot* Shown() const { return OnScreen; }

    // Slots with a bitmap, for the tests.
    int Bitmaps() const {
        int count = 0;
        for (const PictureSlot& slot : Slots)
            count += slot.Bitmap.IsNull() ? 0 : 1;
        return count;
    }
    // Pictures the workers decoded, in all views, for the tests.
    static std::atomic<int64_t> WorkerDecodes;

private:
    PictureSlot Slots[COUNT];
    lumo::SlotStates<COUNT> States;
    PictureSlot* OnScreen = nullptr;
    int64_t Ticks = 0;
    // Width in the high half, height in the low, so the worker never reads half of a change.
    std::atomic<uint64_t> Target{0};
    // Touched by one worker at a time, inside Prepare: a second worker on the same pool (one
    // given up as hung, its successor started) leaves its pictures to the GUI thread.
    JpegDecoder WorkerDecoder;
    std::atomic<bool> WorkerBusy{false};

    // A free slot claimed, one with a bitmap first; -1 when none is free.
    int ClaimIndex();
    int IndexOf(const PictureSlot& slot) const { return static_cast<int>(&slot - Slots); }
    static bool WorthDecoding(const CameraRecord& camera);
};
