// The least a Win32 program needs to show one camera's pictures the way lumo.exe is built to: a
// yardstick for what a picture costs the system itself under this design, timed in the same run
// as lumo.exe. A worker thread fetches the pictures over the camera protocol, with at most two
// given to the window and not yet given back, each answer taken with one large receive into a
// buffer of its own; one posted message a picture; the window's thread decodes it with
// libjpeg-turbo into a top-down BGRX DIB section at the smallest scale that covers the window,
// and blits it with the window's own DC (CS_OWNDC), kept from the start. No framework, no bars,
// no timers, no allocation per picture.
//
//   view_bare PORT CX CY COUNTERS_FILE [--bottom-up]
//       connects to 127.0.0.1:PORT as admin/admin, shows the pictures in a window whose client
//       area is CX x CY, and counts them in COUNTERS_FILE in lumo.exe's frame counter layout
//       (arrived, decoded, shown); runs until it is ended. Exit code 1 when the camera cannot
//       be reached or ends the connection.
//       --bottom-up: the DIB section's rows run upwards, as lumo.exe's do (its BMP image
//       layout), to tell what the row order alone costs
#include "camlink/image_protocol.h"
#include "display/frame_counters.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {

constexpr UINT WM_PICTURE = WM_APP + 1;
constexpr int InFlight = 2;
constexpr int Room = lumo::IMAGE_HEADER_LENGTH + lumo::MAX_IMAGE_DATA_LENGTH;

struct Buffer {
    char Answer[Room];
    int Length = 0;
};

Buffer Buffers[InFlight];
HANDLE FreeBuffers = nullptr; // a semaphore: how many buffers the worker may fill
HWND Window = nullptr;
HDC WindowDc = nullptr;
HDC BitmapDc = nullptr;
void* Bits = nullptr;
int BitmapCx = 0;
int BitmapCy = 0;
int AreaCx = 0;
int AreaCy = 0;
int Port = 0;
bool BottomUp = false;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "view_bare: %s (error %lu, socket error %d)\n", what, ::GetLastError(),
                 ::WSAGetLastError());
    std::fflush(stderr);
    std::exit(1);
}

// Receives exactly count bytes, or fails.
void ReceiveAll(SOCKET s, char* into, int count) {
    for (int got = 0; got < count;) {
        int n = ::recv(s, into + got, count - got, 0);
        if (n <= 0)
            Fail("the camera ended the connection");
        got += n;
    }
}

DWORD WINAPI Worker(void*) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(static_cast<u_short>(Port));
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET ||
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        Fail("cannot connect to the camera");
    uint8_t code[lumo::MESSAGE_PACKET_LENGTH];
    ReceiveAll(s, reinterpret_cast<char*>(code), sizeof code);
    uint8_t auth[lumo::IMG_XFER_USER_AUTH_PKT_LEN];
    lumo::BuildAuthPacket("admin", "admin", auth);
    if (lumo::ParseMessageCode(code) != lumo::USER_AUTH_REQUIRED ||
        ::send(s, reinterpret_cast<const char*>(auth), sizeof auth, 0) != sizeof auth)
        Fail("unexpected greeting");
    ReceiveAll(s, reinterpret_cast<char*>(code), sizeof code);
    if (lumo::ParseMessageCode(code) != lumo::USER_AUTH_OK)
        Fail("login refused");
    uint8_t request[lumo::MESSAGE_PACKET_LENGTH];
    lumo::FormatMessageCode(lumo::IMAGE_REQUEST, request);
    for (unsigned next = 0;; next = (next + 1) % InFlight) {
        ::WaitForSingleObject(FreeBuffers, INFINITE);
        Buffer& buffer = Buffers[next];
        if (::send(s, reinterpret_cast<const char*>(request), sizeof request, 0) != sizeof request)
            Fail("cannot ask for a picture");
        // One receive takes the header and whatever of the picture has come with it.
        int got = ::recv(s, buffer.Answer, Room, 0);
        if (got <= 0)
            Fail("the camera ended the connection");
        if (got < lumo::IMAGE_HEADER_LENGTH) {
            ReceiveAll(s, buffer.Answer + got, lumo::IMAGE_HEADER_LENGTH - got);
            got = lumo::IMAGE_HEADER_LENGTH;
        }
        const auto* header = reinterpret_cast<const uint8_t*>(buffer.Answer);
        int length = lumo::ParseImageDataLength(header);
        if (lumo::ParseImageHeaderCode(header) != lumo::IMAGE_OK || length < 0 ||
            length > lumo::MAX_IMAGE_DATA_LENGTH)
            Fail("unexpected picture header");
        int whole = lumo::IMAGE_HEADER_LENGTH + length;
        if (got < whole)
            ReceiveAll(s, buffer.Answer + got, whole - got);
        buffer.Length = length;
        if (!::PostMessageA(Window, WM_PICTURE, next, 0))
            Fail("cannot post a picture");
    }
}

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->Jump, 1);
}

jpeg_decompress_struct Decompressor;
ErrorManager Errors;

// The picture's rows straight into the DIB section, made again only when the decoded size
// changes.
bool Decode(const Buffer& buffer) {
    if (setjmp(Errors.Jump)) {
        jpeg_abort_decompress(&Decompressor);
        return false;
    }
    jpeg_mem_src(&Decompressor,
                 reinterpret_cast<const unsigned char*>(buffer.Answer + lumo::IMAGE_HEADER_LENGTH),
                 static_cast<unsigned long>(buffer.Length));
    jpeg_read_header(&Decompressor, TRUE);
    Decompressor.out_color_space = JCS_EXT_BGRX;
    Decompressor.scale_num = 1;
    Decompressor.scale_denom = 1;
    while (Decompressor.scale_denom < 8 &&
           static_cast<int>(Decompressor.image_width / (Decompressor.scale_denom * 2)) >= AreaCx &&
           static_cast<int>(Decompressor.image_height / (Decompressor.scale_denom * 2)) >= AreaCy)
        Decompressor.scale_denom *= 2;
    jpeg_start_decompress(&Decompressor);
    int cx = static_cast<int>(Decompressor.output_width);
    int cy = static_cast<int>(Decompressor.output_height);
    if (cx != BitmapCx || cy != BitmapCy) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = cx;
        info.bmiHeader.biHeight = BottomUp ? cy : -cy; // top-down: the decoder's rows in order
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        if (!bitmap)
            Fail("cannot make the bitmap");
        ::DeleteObject(::SelectObject(BitmapDc, bitmap));
        BitmapCx = cx;
        BitmapCy = cy;
    }
    ::GdiFlush();
    auto* bits = static_cast<unsigned char*>(Bits);
    while (Decompressor.output_scanline < Decompressor.output_height) {
        size_t y = Decompressor.output_scanline;
        JSAMPROW row = bits + (BottomUp ? static_cast<size_t>(cy) - 1 - y : y) * 4 * cx;
        jpeg_read_scanlines(&Decompressor, &row, 1);
    }
    jpeg_finish_decompress(&Decompressor);
    return true;
}

void Show() {
    if (BitmapCx == AreaCx && BitmapCy == AreaCy)
        ::BitBlt(WindowDc, 0, 0, AreaCx, AreaCy, BitmapDc, 0, 0, SRCCOPY);
    else if (BitmapCx > 0)
        ::StretchBlt(WindowDc, 0, 0, AreaCx, AreaCy, BitmapDc, 0, 0, BitmapCx, BitmapCy, SRCCOPY);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PICTURE: {
        FrameCounters& counters = ViewFrameCounters();
        CountUp(counters.Arrived);
        bool decoded = Decode(Buffers[wParam]);
        ::ReleaseSemaphore(FreeBuffers, 1, nullptr);
        if (decoded) {
            CountUp(counters.Decoded);
            Show();
            if (counters.Shown.load(std::memory_order_relaxed) == 0)
                CountUp(counters.ViewsShowing);
            CountUp(counters.Shown);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(window, &ps);
        Show();
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    bool known = argc == 5 || (argc == 6 && std::strcmp(argv[5], "--bottom-up") == 0);
    BottomUp = argc == 6;
    Port = known ? std::atoi(argv[1]) : 0;
    AreaCx = known ? std::atoi(argv[2]) : 0;
    AreaCy = known ? std::atoi(argv[3]) : 0;
    if (Port < 1 || AreaCx < 1 || AreaCy < 1) {
        std::fprintf(stderr, "usage: view_bare PORT CX CY COUNTERS_FILE [--bottom-up]\n");
        return 2;
    }
    if (!PublishFrameCounters(argv[4]))
        Fail("cannot publish the counters");
    CountUp(ViewFrameCounters().ViewsCreated);
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        Fail("no sockets");
    Decompressor.err = jpeg_std_error(&Errors.Base);
    Errors.Base.error_exit = OnJpegError;
    jpeg_create_decompress(&Decompressor);

    HINSTANCE module = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = "BareViewer";
    if (!::RegisterClassExA(&wc))
        Fail("cannot register the window class");
    RECT outer = {0, 0, AreaCx, AreaCy};
    ::AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    Window = ::CreateWindowExA(0, "BareViewer", "view_bare", WS_OVERLAPPEDWINDOW, 0, 0,
                               outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                               module, nullptr);
    if (!Window)
        Fail("cannot make the window");
    WindowDc = ::GetDC(Window); // its own: kept for the life of the window
    BitmapDc = ::CreateCompatibleDC(WindowDc);
    ::ShowWindow(Window, SW_SHOW);
    ::UpdateWindow(Window);

    FreeBuffers = ::CreateSemaphoreA(nullptr, InFlight, InFlight, nullptr);
    if (!FreeBuffers || !::CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr))
        Fail("cannot start the worker");
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
    return 0;
}
