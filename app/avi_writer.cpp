#include "app/avi_writer.h"

#include <algorithm>
#include <cstring>

namespace lumo {

namespace {

constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIIF_KEYFRAME = 0x10;
// Offsets of the fields Sync writes again.
constexpr uint32_t RiffSizeAt = 4;
constexpr uint32_t AvihAt = 32;
constexpr uint32_t StrhAt = 108;
constexpr uint32_t MoviSizeAt = AVI_MOVI_OFFSET - 4;
constexpr uint32_t HeaderBytes = AVI_MOVI_OFFSET + 4;
constexpr uint32_t ChunkHeader = 8;
constexpr uint32_t IndexEntryBytes = 16;

class LittleEndian {
public:
    explicit LittleEndian(uint8_t* at) : At(at) {}
    LittleEndian& Tag(const char (&tag)[5]) {
        std::memcpy(At, tag, 4);
        At += 4;
        return *this;
    }
    LittleEndian& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            *At++ = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }
    LittleEndian& U16(uint16_t value) {
        *At++ = static_cast<uint8_t>(value);
        *At++ = static_cast<uint8_t>(value >> 8);
        return *this;
    }

private:
    uint8_t* At;
};

uint32_t Padded(uint32_t length) {
    return length + (length & 1);
}

} // namespace

AviWriter::AviWriter(uint32_t maxTicks) : MaxTicks(maxTicks), Index(new Entry[maxTicks]) {}

bool AviWriter::WriteHeaders(bool indexed) {
    uint8_t header[HeaderBytes] = {};
    uint32_t usPerTick = Fps ? 1000000 / Fps : 0;
    uint32_t suggested = Padded(LargestChunk) + ChunkHeader;
    uint32_t moviEnd =
        static_cast<uint32_t>(std::max<uint64_t>(End, HeaderBytes) -
                              (indexed ? ChunkHeader + uint64_t{TickCount} * IndexEntryBytes : 0));
    LittleEndian(header)
        .Tag("RIFF")
        .U32(static_cast<uint32_t>(std::max<uint64_t>(End, HeaderBytes) - 8))
        .Tag("AVI ")
        .Tag("LIST")
        .U32(192)
        .Tag("hdrl")
        .Tag("avih")
        .U32(56)
        .U32(usPerTick)
        .U32(suggested * Fps)
        .U32(0)
        .U32(indexed ? AVIF_HASINDEX : 0)
        .U32(TickCount)
        .U32(0)
        .U32(1)
        .U32(suggested)
        .U32(static_cast<uint32_t>(Width))
        .U32(static_cast<uint32_t>(Height))
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .Tag("LIST")
        .U32(116)
        .Tag("strl")
        .Tag("strh")
        .U32(56)
        .Tag("vids")
        .Tag("MJPG")
        .U32(0)
        .U16(0)
        .U16(0)
        .U32(0)
        .U32(1)
        .U32(Fps)
        .U32(0)
        .U32(TickCount)
        .U32(suggested)
        .U32(0xFFFFFFFF)
        .U32(0)
        .U16(0)
        .U16(0)
        .U16(static_cast<uint16_t>(Width))
        .U16(static_cast<uint16_t>(Height))
        .Tag("strf")
        .U32(40)
        .U32(40)
        .U32(static_cast<uint32_t>(Width))
        .U32(static_cast<uint32_t>(Height))
        .U16(1)
        .U16(24)
        .Tag("MJPG")
        .U32(static_cast<uint32_t>(Width) * static_cast<uint32_t>(Height) * 3)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .Tag("LIST")
        .U32(moviEnd - MoviSizeAt - 4)
        .Tag("movi");
    static_assert(AvihAt == 32 && StrhAt == 108 && RiffSizeAt == 4);
    return Sink->WriteAt(0, header, sizeof header);
}

bool AviWriter::Begin(AviSink& sink, int width, int height, uint32_t fps) {
    Sink = &sink;
    Width = width;
    Height = height;
    Fps = fps;
    TickCount = 0;
    PictureCount = 0;
    LargestChunk = 0;
    End = 0;
    uint8_t header[HeaderBytes] = {};
    if (!Sink->Append(header, sizeof header))
        return false;
    End = HeaderBytes;
    return WriteHeaders(false);
}

bool AviWriter::Fits(uint32_t length, uint32_t holds) const {
    uint64_t ticks = uint64_t{TickCount} + holds + 1;
    uint64_t after = End + (holds + 1) * uint64_t{ChunkHeader} + Padded(length) +
                     ticks * IndexEntryBytes + ChunkHeader;
    return ticks <= MaxTicks && after <= AVI_MAX_FILE_BYTES;
}

bool AviWriter::AddChunk(const uint8_t* data, uint32_t length) {
    if (!Fits(length))
        return false;
    uint8_t header[ChunkHeader];
    LittleEndian(header).Tag("00dc").U32(length);
    static const uint8_t pad = 0;
    if (!Sink->Append(header, sizeof header) || (length && !Sink->Append(data, length)) ||
        ((length & 1) && !Sink->Append(&pad, 1)))
        return false;
    Index[TickCount++] = {static_cast<uint32_t>(End - AVI_MOVI_OFFSET), length};
    End += ChunkHeader + Padded(length);
    LargestChunk = std::max(LargestChunk, length);
    return true;
}

bool AviWriter::AddPicture(const uint8_t* data, uint32_t length) {
    if (length == 0 || !AddChunk(data, length))
        return false;
    ++PictureCount;
    return true;
}

bool AviWriter::AddHold() {
    return AddChunk(nullptr, 0);
}

bool AviWriter::Sync() {
    return WriteHeaders(false);
}

bool AviWriter::Finish() {
    uint8_t block[ChunkHeader + 256 * IndexEntryBytes];
    LittleEndian(block).Tag("idx1").U32(TickCount * IndexEntryBytes);
    if (!Sink->Append(block, ChunkHeader))
        return false;
    for (uint32_t from = 0; from < TickCount; from += 256) {
        uint32_t count = std::min<uint32_t>(256, TickCount - from);
        LittleEndian out(block);
        for (uint32_t i = from; i < from + count; ++i)
            out.Tag("00dc")
                .U32(Index[i].Length ? AVIIF_KEYFRAME : 0)
                .U32(Index[i].Offset)
                .U32(Index[i].Length);
        if (!Sink->Append(block, count * IndexEntryBytes))
            return false;
    }
    End += ChunkHeader + uint64_t{TickCount} * IndexEntryBytes;
    return WriteHeaders(true);
}

void AviTimeline::Start(uint64_t firstMs, uint32_t fps) {
    FirstMs = firstMs;
    Fps = fps ? fps : 1;
    Next = 0;
}

uint64_t AviTimeline::Due(uint64_t ms) const {
    return ms <= FirstMs ? 0 : (ms - FirstMs) * Fps / 1000;
}

int64_t AviTimeline::Place(uint64_t ms) {
    uint64_t due = Due(ms);
    if (due >= Next) {
        int64_t holds = static_cast<int64_t>(due - Next);
        Next = due + 1;
        return holds;
    }
    if (Next > due + 1)
        return -1;
    ++Next;
    return 0;
}

int64_t AviTimeline::HoldUntil(uint64_t ms) {
    uint64_t due = Due(ms);
    if (due < Next)
        return 0;
    int64_t holds = static_cast<int64_t>(due - Next);
    Next = due;
    return holds;
}

uint32_t RecordingFps(int speed) {
    return speed > 0 && speed <= 60 ? static_cast<uint32_t>(speed) : 25;
}

bool JpegPictureSize(const uint8_t* data, size_t length, int* width, int* height) {
    size_t at = 2;
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    while (at + 4 <= length) {
        if (data[at] != 0xFF)
            return false;
        uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        size_t segment = (size_t{data[at + 2]} << 8) | data[at + 3];
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (segment < 7 || at + 2 + segment > length)
                return false;
            *height = (data[at + 5] << 8) | data[at + 6];
            *width = (data[at + 7] << 8) | data[at + 8];
            return *width > 0 && *height > 0;
        }
        if (marker == 0xDA || marker == 0xD9 || segment < 2)
            return false;
        at += 2 + segment;
    }
    return false;
}

} // namespace lumo
