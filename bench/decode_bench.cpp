// The camera view's JPEG decoder on camera-sized pictures, and the time it takes to drop the
// two crafted kinds of frame that the size and scan limits are there for.
//
//   decode_bench --make-pictures DIR   (native tree) writes the pictures: camsim's 640 x 480
//                                      picture at the qualities nearest 21, 46 and 100 KB, a
//                                      60000 x 60000 header, a 5000-scan progressive file and
//                                      an 8 x 8 picture (tiny.jpg)
//   decode_bench DIR                   times DecodeJpeg on them; one line per figure:
//                                      decode NAME BYTES MS | half NAME BYTES MS (shown at
//                                      320 x 240) | drop NAME BYTES MS |
//                                      unlimited NAME BYTES MS | allocations PHASE COUNT
//
// bench/decode_bench.sh runs both trees and the reference decoders and prints the table.
#include "display/jpeg_decoder.h"
#include "tests/display/jpeg_fixtures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef LUMO_BENCH_PICTURES
#include "tools/camsim/jpeg_encoder.h"
#include "tools/camsim/renderer.h"
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Counts the C library allocations of this process (libjpeg's among them); the blocks come from
// the C library's own allocator, so its free releases them.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
namespace {
std::atomic<long> MallocCalls{0};
}
extern "C" void* malloc(size_t size) {
    MallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    MallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
    MallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
#define LUMO_COUNT_MALLOC 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

const char* const Pictures[] = {"picture_21k.jpg", "picture_46k.jpg", "picture_100k.jpg"};
const char HugeHeader[] = "huge_header.jpg";
const char ManyScans[] = "scans_5000.jpg";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "decode_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Milliseconds per call of run: the best of several batches of about 0.2 s, so that a busy
// machine's pauses fall out.
template <typename Run> double MillisecondsPerCall(Run run) {
    for (int i = 0; i < 3; ++i)
        run();
    auto start = Clock::now();
    run();
    double once = std::max(Seconds(Clock::now() - start), 1e-6);
    int calls = std::clamp(static_cast<int>(0.2 / once), 1, 100000);
    double best = 1e9;
    for (int batch = 0; batch < 7; ++batch) {
        start = Clock::now();
        for (int i = 0; i < calls; ++i)
            run();
        best = std::min(best, Seconds(Clock::now() - start) / calls);
    }
    return best * 1000;
}

#ifdef LUMO_COUNT_MALLOC
long Allocations() {
    return MallocCalls.load(std::memory_order_relaxed);
}
#else
long Allocations() {
    return -1;
}
#endif

void IgnoreError(j_common_ptr cinfo) {
    longjmp(*static_cast<jmp_buf*>(cinfo->client_data), 1);
}

// libjpeg on its own, with the library's memory source and no scan limit: the reference for what
// the limit saves, and where the library allocates during one frame.
struct PlainDecoder {
    jpeg_decompress_struct Cinfo{};
    jpeg_error_mgr Error{};
    jmp_buf Jump;
    std::vector<uint8_t> Row = std::vector<uint8_t>(65536 * 3);
    long Phases[4] = {};

    PlainDecoder() {
        Cinfo.err = jpeg_std_error(&Error);
        Error.error_exit = IgnoreError;
        Error.emit_message = [](j_common_ptr, int) {};
        Cinfo.client_data = &Jump;
        jpeg_create_decompress(&Cinfo);
    }
    ~PlainDecoder() { jpeg_destroy_decompress(&Cinfo); }

    bool Decode(const std::vector<uint8_t>& jpeg) {
        if (setjmp(Jump)) {
            jpeg_abort_decompress(&Cinfo);
            return false;
        }
        long before = Allocations();
        jpeg_mem_src(&Cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&Cinfo, TRUE);
        long afterHeader = Allocations();
        jpeg_start_decompress(&Cinfo);
        long afterStart = Allocations();
        JSAMPROW row = Row.data();
        while (Cinfo.output_scanline < Cinfo.output_height)
            jpeg_read_scanlines(&Cinfo, &row, 1);
        long afterRows = Allocations();
        jpeg_finish_decompress(&Cinfo);
        long afterFinish = Allocations();
        Phases[0] = afterHeader - before;
        Phases[1] = afterStart - afterHeader;
        Phases[2] = afterRows - afterStart;
        Phases[3] = afterFinish - afterRows;
        return true;
    }
};

#ifdef LUMO_BENCH_PICTURES
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "decode_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

int MakePictures(const std::string& dir) {
    camsim::Renderer renderer(640, 480);
    std::vector<uint8_t> rgb(640 * 480 * 3);
    renderer.Render(rgb.data(), "Door", 1234, 0, 1700000000000);
    std::vector<std::vector<uint8_t>> byQuality(101);
    for (int quality = 1; quality <= 100; ++quality) {
        camsim::JpegEncoder encoder(640, 480, quality);
        encoder.Encode(rgb.data(), &byQuality[quality]);
    }
    const size_t targets[] = {21000, 46000, 100000};
    for (int i = 0; i < 3; ++i) {
        int best = 1;
        for (int quality = 1; quality <= 100; ++quality) {
            size_t size = byQuality[quality].size();
            auto distance = [&](size_t s) {
                return s > targets[i] ? s - targets[i] : targets[i] - s;
            };
            // A camera's frame buffer holds 100,000 bytes at most.
            if (size <= 100000 && distance(size) < distance(byQuality[best].size()))
                best = quality;
        }
        WriteFile(dir + "/" + Pictures[i], byQuality[best]);
        std::printf("picture %s quality %d bytes %zu\n", Pictures[i], best, byQuality[best].size());
    }
    // For the reference decoders' start-up time.
    WriteFile(dir + "/tiny.jpg", fixtures::Encode(fixtures::Flat(8, 8, {1, 2, 3}), {}));
    WriteFile(dir + "/" + HugeHeader, fixtures::HugeFrameHeader());
    WriteFile(dir + "/" + ManyScans, fixtures::ManyScans(5000));
    return 0;
}
#endif

int Run(const std::string& dir) {
    JpegDecoder decoder;
    BitmapImage image;
    for (const char* name : Pictures) {
        std::vector<uint8_t> jpeg = ReadFile(dir + "/" + name);
        int length = 0;
        if (!decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image)) {
            std::fprintf(stderr, "decode_bench: %s does not decode\n", name);
            return 1;
        }
        double ms = MillisecondsPerCall([&] {
            decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image);
        });
        std::printf("decode %s %zu %.3f\n", name, jpeg.size(), ms);
        // Shown at 320 x 240: decoded at half the size.
        ms = MillisecondsPerCall([&] {
            decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image, 320,
                               240);
        });
        std::printf("half %s %zu %.3f\n", name, jpeg.size(), ms);
    }
    for (const char* name : {HugeHeader, ManyScans}) {
        std::vector<uint8_t> jpeg = ReadFile(dir + "/" + name);
        int length = 0;
        if (decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image)) {
            std::fprintf(stderr, "decode_bench: %s was not dropped\n", name);
            return 1;
        }
        double ms = MillisecondsPerCall([&] {
            decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image);
        });
        std::printf("drop %s %zu %.3f\n", name, jpeg.size(), ms);
    }

    PlainDecoder plain;
    std::vector<uint8_t> manyScans = ReadFile(dir + "/" + ManyScans);
    auto start = Clock::now();
    plain.Decode(manyScans);
    std::printf("unlimited %s %zu %.3f\n", ManyScans, manyScans.size(),
                Seconds(Clock::now() - start) * 1000);

    if (Allocations() >= 0) {
        std::vector<uint8_t> jpeg = ReadFile(dir + "/" + Pictures[1]);
        int length = 0;
        // The drops above destroyed the decompressor: the first frame creates it again.
        decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image);
        long before = Allocations();
        decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, image);
        std::printf("allocations DecodeJpeg %ld\n", Allocations() - before);
        plain.Decode(jpeg);
        plain.Decode(jpeg);
        const char* phases[] = {"jpeg_read_header", "jpeg_start_decompress", "jpeg_read_scanlines",
                                "jpeg_finish_decompress"};
        for (int i = 0; i < 4; ++i)
            std::printf("allocations %s %ld\n", phases[i], plain.Phases[i]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-pictures") == 0) {
#ifdef LUMO_BENCH_PICTURES
        return MakePictures(argv[2]);
#else
        std::fprintf(stderr, "decode_bench: pictures are made by the native build\n");
        return 2;
#endif
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_bench [--make-pictures] DIR\n");
        return 2;
    }
    return Run(argv[1]);
}
