// Motion-JPEG AVI files of the pictures exactly as the cameras sent them, written by our own
// small RIFF writer. No OS calls here: the bytes go to a sink, so the layout, the index and the
// timeline are tested natively too.
//
// The layout: RIFF 'AVI ' { LIST 'hdrl' { avih, LIST 'strl' { strh, strf } }, LIST 'movi'
// { '00dc' chunks }, idx1 }. One video stream at a fixed rate; a tick without a new picture is
// a '00dc' chunk of no bytes, which players take as the previous picture held (the AVI way of a
// dropped frame). The sizes and frame counts in the headers are brought up to date by Sync while
// the file grows, so a file whose program was killed is read up to its last Sync without the
// index, which only Finish writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumo {

class AviSink {
public:
    virtual ~AviSink() = default;
    // Appends at the end; false when the bytes could not be written.
    virtual bool Append(const void* bytes, uint32_t count) = 0;
    // Writes over bytes already appended.
    virtual bool WriteAt(uint64_t offset, const void* bytes, uint32_t count) = 0;
};

// Where the chunks begin: the 'movi' list's type, from which the index counts its offsets.
constexpr uint32_t AVI_MOVI_OFFSET = 220;
// A file stays below this size: RIFF sizes and index offsets are 32-bit, and AVI files of more
// than 1 GB need the OpenDML extension, which not every player reads.
constexpr uint64_t AVI_MAX_FILE_BYTES = 1000ull * 1000 * 1000;

class AviWriter {
public:
    // Room for the index of maxTicks ticks, made here, once: a file never has more.
    explicit AviWriter(uint32_t maxTicks);

    uint32_t Capacity() const { return MaxTicks; }
    // Starts a file of width x height pictures at fps ticks a second in sink.
    bool Begin(AviSink& sink, int width, int height, uint32_t fps);
    // One tick: a picture, or the previous one held.
    bool AddPicture(const uint8_t* data, uint32_t length);
    bool AddHold();
    // The headers' sizes and counts for what has been written so far.
    bool Sync();
    // The index and the final headers; the sink is no longer used after it.
    bool Finish();

    // Whether holds ticks held and then a picture of this many bytes still fit the file.
    bool Fits(uint32_t length, uint32_t holds = 0) const;
    uint32_t Ticks() const { return TickCount; }
    uint32_t Pictures() const { return PictureCount; }
    uint64_t Bytes() const { return End; }

private:
    struct Entry {
        uint32_t Offset; // of the chunk's id, from the 'movi' type
        uint32_t Length;
    };
    bool AddChunk(const uint8_t* data, uint32_t length);
    bool WriteHeaders(bool indexed);

    uint32_t MaxTicks;
    std::unique_ptr<Entry[]> Index;
    AviSink* Sink = nullptr;
    int Width = 0;
    int Height = 0;
    uint32_t Fps = 0;
    uint32_t TickCount = 0;
    uint32_t PictureCount = 0;
    uint32_t LargestChunk = 0;
    uint64_t End = 0;
};

// Ticks at a fixed rate from a file's first picture on, so that the file's timeline follows the
// wall clock: a picture takes the tick of the moment it arrived, the ticks it skipped hold the
// picture before. Pictures that come faster than the ticks may run at most one tick ahead of
// the clock (so a jittery camera at the tick's rate loses nothing); one more is dropped.
class AviTimeline {
public:
    void Start(uint64_t firstMs, uint32_t fps);
    // How many ticks to hold before the picture that arrived at ms takes the next one, or -1
    // when it is to be dropped.
    int64_t Place(uint64_t ms);
    // The ticks to hold so that the file lasts until ms.
    int64_t HoldUntil(uint64_t ms);

private:
    uint64_t Due(uint64_t ms) const;
    uint64_t FirstMs = 0;
    uint32_t Fps = 1;
    uint64_t Next = 0;
};

// The frame rate of a recording: the camera's limit, or 25 for a camera without one.
uint32_t RecordingFps(int speed);

// The size a JPEG picture gives in its frame header (SOF0 to SOF15, but not DHT, JPG or DAC);
// false when none is found within the bytes.
bool JpegPictureSize(const uint8_t* data, size_t length, int* width, int* height);

} // namespace lumo
