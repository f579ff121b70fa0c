#include "camlink/cam_handle.h"

#include "camlink/buffer_pool.h"
#include "camlink/camera_messages.h"
#include "camlink/camera_record.h"
#include "camlink/image_protocol.h"
#include "camlink/picture_queue.h"
#include "camlink/status_text.h"

#include <mstcpip.h>

#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

using namespace lumo;

namespace {

constexpr ULONGLONG ReceiveTimeoutMs = 10000;
// A picture is complete this long after its request, however steadily the camera sends: a camera
// that sends a byte now and then never falls silent for the receive time-out.
constexpr ULONGLONG PictureTimeoutMs = 30000;
// A camera that drops the connection request (its listen queue is full, or the host is gone)
// would otherwise keep the worker for the system's own time-out, 21 s to over 2 minutes.
constexpr ULONGLONG ConnectTimeoutMs = 10000;
// Without a wake event the stop request is looked at this often.
constexpr ULONGLONG NoWakeSliceMs = 100;
constexpr int MaxIdlePauses = 240;
// While idle: a probe after each second without traffic; five unanswered ones end the
// connection, 6 s after the camera went (where the system takes no count: ten, 11 s).
constexpr ULONG KeepAliveIdleMs = 1000;
constexpr ULONG KeepAliveIntervalMs = 1000;
constexpr DWORD KeepAliveProbes = 5;
// TCP_KEEPCNT of the Windows SDK, which MinGW's headers lack.
constexpr int TcpKeepCount = 16;

void Format(char* errorText, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText, ERROR_TEXT_SIZE, format, args);
    va_end(args);
}

void Set(char* errorText, const char* text) {
    Format(errorText, "%s", text);
}

// The worker's one clock, for its time-outs and its pacing alike, in milliseconds: the steady
// clock, which no change of the wall clock moves. Not the system's tick count: under Wine it
// moves in steps of up to 16 ms, which lets the pacing run 5 % fast.
ULONGLONG ElapsedMs() {
    using namespace std::chrono;
    return static_cast<ULONGLONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A complete picture to the camera's recording, when it records.
void OfferToRecording(const FrameBuffer& picture, CameraRecord& record) {
    if (PictureQueue* recording = record.Recording.load(std::memory_order_acquire))
        recording->Offer(picture.Data, picture.Length, ::GetTickCount64());
}

} // namespace

std::atomic<int> CameraWorkerIdlePauseMs{500};

DWORD WINAPI CameraThreadProc(LPVOID parameter) {
    auto* record = static_cast<CameraRecord*>(parameter);
    CLumoBufMgr* pool = record->WorkerPool;
    DWORD exitCode = 0;
    {
        CCamHandle handle;
        if (handle.Run(record) == CCamHandle::Outcome::Failed) {
            handle.EndConnection(record);
            exitCode = 1;
        }
        // From the release on the controller may close the window, free the record and the
        // view's reference to the pool: nothing of the worker touches the record after it.
        if (ReleaseCameraRecord(record))
            delete record; // abandoned as hung: nobody else has it any more
        // The socket, its event and the carried bytes go with the handle, here.
    }
    // Last of all: a worker given up as hung may have outlived its view, and the pool with it.
    pool->Release();
    return exitCode;
}

void RequestCameraStop(CameraRecord* record) {
    record->StopRequest = 1;
    if (record->WorkerPool)
        record->WorkerPool->WakeWorker();
}

bool StartCameraWorker(CameraRecord* record, CLumoBufMgr* pool,
                       const std::atomic<int32_t>* mainWindowHidden) {
    record->StopRequest = 0;
    record->Connecting = 0;
    record->Suspended = 0;
    record->WorkerPool = nullptr;
    record->MainWindowHidden = mainWindowHidden;
    HANDLE thread = ::CreateThread(nullptr, 0, CameraThreadProc, record, CREATE_SUSPENDED, nullptr);
    record->Thread = thread;
    if (!thread)
        return false;
    // The worker's own reference, let go at its very end; it cannot start before the resume.
    pool->AddRef();
    record->WorkerPool = pool;
    ::SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
    record->Running = 1;
    ::ResumeThread(thread);
    return true;
}

CCamHandle::SocketWait CCamHandle::WaitForSocket(ULONGLONG timeoutMs, bool lookWhy) {
    if (StopFlag && StopFlag->load())
        return SocketWait::Stop;
    HANDLE wake = Pool ? Pool->WakeEvent() : nullptr;
    WSAEVENT events[2] = {SocketEvent.get(), wake};
    if (!wake && timeoutMs > NoWakeSliceMs)
        timeoutMs = NoWakeSliceMs;
    DWORD woken = ::WSAWaitForMultipleEvents(wake ? 2 : 1, events, FALSE,
                                             static_cast<DWORD>(timeoutMs), FALSE);
    if (woken == WSA_WAIT_FAILED)
        return SocketWait::Failed;
    // A wake is a stop request, or one left from a returned buffer: the caller looks again.
    if (StopFlag && StopFlag->load())
        return SocketWait::Stop;
    if (woken != WSA_WAIT_EVENT_0)
        return SocketWait::Timeout;
    if (!lookWhy) {
        // Reset before the receive that follows, so bytes that come after it set it again. The
        // cheaper way of the two: under Wine the look costs three server requests, this one.
        if (!::WSAResetEvent(SocketEvent.get()))
            return SocketWait::Failed;
        Readable = true;
        return SocketWait::Ready;
    }
    return LookAtEvents() ? SocketWait::Ready : SocketWait::Failed;
}

bool CCamHandle::LookAtEvents() {
    NetworkEvents = {};
    if (::WSAEnumNetworkEvents(Socket.Get(), SocketEvent.get(), &NetworkEvents) == SOCKET_ERROR)
        return false;
    // The look cleared the record: until a receive is made, no new FD_READ comes for the bytes
    // that are there.
    if (NetworkEvents.lNetworkEvents & (FD_READ | FD_CLOSE))
        Readable = true;
    return true;
}

bool CCamHandle::Connect(const sockaddr* address, int length, char* errorText) {
    auto failed = [&] {
        Format(errorText, "Connect error: %s", GetSocketErrorText());
        return false;
    };
    if (::connect(Socket.Get(), address, length) == 0)
        return true;
    if (::WSAGetLastError() != WSAEWOULDBLOCK)
        return failed();
    ULONGLONG start = ElapsedMs();
    for (;;) {
        ULONGLONG waited = ElapsedMs() - start;
        if (waited >= ConnectTimeoutMs) {
            ::WSASetLastError(WSAETIMEDOUT);
            return failed();
        }
        switch (WaitForSocket(ConnectTimeoutMs - waited, true)) {
        case SocketWait::Stop:
            StopSeen = true;
            return false;
        case SocketWait::Failed:
            return failed();
        case SocketWait::Timeout:
            continue;
        case SocketWait::Ready:
            break;
        }
        if (!(NetworkEvents.lNetworkEvents & FD_CONNECT))
            continue;
        if (int error = NetworkEvents.iErrorCode[FD_CONNECT_BIT]) {
            ::WSASetLastError(error);
            return failed();
        }
        return true;
    }
}

int CCamHandle::TakeCarried(char* destination, int count) {
    int taken = CarriedTo - CarriedFrom < count ? CarriedTo - CarriedFrom : count;
    if (taken <= 0)
        return 0;
    std::memcpy(destination, Carried.get() + CarriedFrom, static_cast<size_t>(taken));
    CarriedFrom += taken;
    return taken;
}

void CCamHandle::Carry(const uint8_t* bytes, int count) {
    if (!Carried)
        Carried.reset(new (std::nothrow) uint8_t[IMAGE_HEADER_LENGTH + MAX_IMAGE_DATA_LENGTH]);
    // Without memory for them they are lost, and the next answer reads as what follows them.
    if (!Carried)
        return;
    // Taken whole before anything is carried again: what is left lies in front of the new.
    int left = CarriedTo - CarriedFrom;
    std::memmove(Carried.get(), Carried.get() + CarriedFrom, static_cast<size_t>(left));
    std::memcpy(Carried.get() + left, bytes, static_cast<size_t>(count));
    CarriedFrom = 0;
    CarriedTo = left + count;
}

int CCamHandle::Receive(SOCKET socket, char* destination, int atLeast, int count) {
    if (count <= 0)
        return 0;
    int received = TakeCarried(destination, count);
    ULONGLONG silentSince = ElapsedMs();
    while (received < atLeast) {
        if (StopFlag && StopFlag->load()) {
            StopSeen = true;
            return received;
        }
        ULONGLONG now = ElapsedMs();
        if (PictureDeadline && now >= PictureDeadline)
            return received;
        if (!Readable) {
            // The silence counts from the last byte, over every wait since.
            ULONGLONG silent = now - silentSince;
            if (silent >= ReceiveTimeoutMs)
                return received;
            ULONGLONG wait = ReceiveTimeoutMs - silent;
            if (PictureDeadline && PictureDeadline - now < wait)
                wait = PictureDeadline - now;
            switch (WaitForSocket(wait, false)) {
            case SocketWait::Stop:
                StopSeen = true;
                return received;
            case SocketWait::Failed:
                return -1;
            case SocketWait::Ready:
            case SocketWait::Timeout:
                continue;
            }
        }
        Readable = false;
        // The socket does not block: this takes what has arrived, or says nothing has.
        int got = ::recv(socket, destination + received, count - received, 0);
        if (got == SOCKET_ERROR) {
            if (::WSAGetLastError() == WSAEWOULDBLOCK)
                continue; // the bytes an earlier look saw were taken since
            return -1;
        }
        if (got == 0)
            return received;
        received += got;
        silentSince = ElapsedMs();
    }
    return received;
}

bool CCamHandle::Received(int got, int needed, const char* readErrorText, char* errorText) {
    if (got == -1)
        Set(errorText, readErrorText);
    else if (got < needed)
        Set(errorText, text::Timeout); // whether the camera fell silent or closed
    return got >= needed;
}

bool CCamHandle::ReceiveAll(void* destination, int count, const char* readErrorText,
                            char* errorText) {
    return Received(Receive(Socket.Get(), static_cast<char*>(destination), count), count,
                    readErrorText, errorText);
}

bool CCamHandle::Greeting(char* errorText) {
    uint8_t code[MESSAGE_PACKET_LENGTH];
    if (!ReceiveAll(code, sizeof code, text::SocketError, errorText))
        return false;
    int message = ParseMessageCode(code);
    if (message == MAX_CLIENTS_EXCEEDED) {
        Set(errorText, text::MaxClients);
        return false;
    }
    if (message != USER_AUTH_REQUIRED) {
        Format(errorText, text::UnexpectedGreeting, static_cast<unsigned>(message));
        return false;
    }
    return true;
}

bool CCamHandle::UserAuthentication(CameraRecord* record, char* errorText) {
    uint8_t packet[IMG_XFER_USER_AUTH_PKT_LEN];
    if (!BuildAuthPacket(record->Username.c_str(), record->Password.c_str(), packet)) {
        Set(errorText, text::CredentialsTooLong);
        return false;
    }
    int sent = ::send(Socket.Get(), reinterpret_cast<const char*>(packet), sizeof packet, 0);
    ::SecureZeroMemory(packet, sizeof packet);
    if (sent == SOCKET_ERROR) {
        Set(errorText, text::AuthWriteError);
        return false;
    }
    if (sent < IMG_XFER_USER_AUTH_PKT_LEN) {
        Format(errorText, text::AuthShortWrite, sent, IMG_XFER_USER_AUTH_PKT_LEN);
        return false;
    }
    uint8_t answer[IMG_XFER_USER_AUTH_RSLT_PKT_LEN];
    int got = Receive(Socket.Get(), reinterpret_cast<char*>(answer), sizeof answer);
    if (got == -1) {
        Set(errorText, text::AuthReadError);
        return false;
    }
    if (got != IMG_XFER_USER_AUTH_RSLT_PKT_LEN) {
        Format(errorText, text::AuthShortRead, got, IMG_XFER_USER_AUTH_RSLT_PKT_LEN);
        return false;
    }
    int message = ParseMessageCode(answer);
    if (message == USER_AUTH_OK)
        return true;
    if (message == USER_AUTH_FAILED)
        Set(errorText, text::AuthFailed);
    else
        Format(errorText, text::AuthUnexpected, message);
    return false;
}

bool CCamHandle::SendImageRequestPacket(char* errorText) {
    uint8_t request[MESSAGE_PACKET_LENGTH];
    FormatMessageCode(IMAGE_REQUEST, request);
    int sent = ::send(Socket.Get(), reinterpret_cast<const char*>(request), sizeof request, 0);
    if (sent == MESSAGE_PACKET_LENGTH)
        return true;
    if (sent == SOCKET_ERROR)
        Set(errorText, text::RequestWriteError);
    else
        Format(errorText, text::RequestShortWrite, sent, MESSAGE_PACKET_LENGTH);
    return false;
}

const char* CCamHandle::GetSocketErrorText() {
    return SocketErrorText(::WSAGetLastError(), FallbackText, sizeof FallbackText);
}

FrameBuffer* CCamHandle::FetchPicture(int& imageDataLength, char* errorText) {
    PictureDeadline = ElapsedMs() + PictureTimeoutMs;
    if (!SendImageRequestPacket(errorText))
        return nullptr;
    FrameBuffer* held = Pool->Get();
    held->HeldByWorker = 1;
    if (ReadPicture(*held, imageDataLength, errorText))
        return held;
    // Taken but never handed over: the next picture goes into it.
    Pool->Put(held);
    return nullptr;
}

bool CCamHandle::ReadPicture(FrameBuffer& held, int& imageDataLength, char* errorText) {
    // The header and as much of the picture as came with it in one receive, into the buffer:
    // its header lies right in front of its data.
    static_assert(offsetof(FrameBuffer, Data) ==
                  offsetof(FrameBuffer, Header) + IMAGE_HEADER_LENGTH);
    constexpr int room = IMAGE_HEADER_LENGTH + MAX_IMAGE_DATA_LENGTH;
    char* answer = reinterpret_cast<char*>(&held) + offsetof(FrameBuffer, Header);
    int got = Receive(Socket.Get(), answer, IMAGE_HEADER_LENGTH, room);
    if (!Received(got, IMAGE_HEADER_LENGTH, text::ReceiveError, errorText))
        return false;
    int code = ParseImageHeaderCode(held.Header);
    if (code != IMAGE_OK) {
        Format(errorText, text::UnexpectedHeader, code);
        return false;
    }
    imageDataLength = ParseImageDataLength(held.Header);
    if (imageDataLength > MAX_IMAGE_DATA_LENGTH) {
        Format(errorText, text::LengthTooLong, imageDataLength);
        return false;
    }
    int received = imageDataLength < 0 ? 0 : imageDataLength;
    int answerLength = IMAGE_HEADER_LENGTH + received;
    if (got > answerLength)
        Carry(held.Header + answerLength, got - answerLength);
    else if (!ReceiveAll(answer + got, answerLength - got, text::ReceiveError, errorText))
        return false;
    int trimmed = 0;
    switch (CheckPicture(held.Data, received, &trimmed)) {
    case PictureCheck::BadStart:
        Set(errorText, text::BadStart);
        return false;
    case PictureCheck::BadEnd:
        Set(errorText, text::BadEnd);
        return false;
    case PictureCheck::Ok:
        break;
    }
    held.Length = trimmed;
    return true;
}

// A returned buffer and a stop request end the wait at once. Hiding is seen at the next look,
// one idle pause later at most, as in the idle wait itself; the view keeps handling pictures
// while hidden, so a returned buffer usually brings that look sooner. A worker that had to
// wait fetches nothing while hidden: the pictures it has given the view will do.
bool CCamHandle::WaitForFramesInFlight(CameraRecord* record) {
    // Looked at anew after each wait: the first buffer given back raises the bound.
    auto bound = [this] {
        return Pool->AnyReturned() ? MAX_FRAMES_IN_FLIGHT : FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN;
    };
    if (Pool->Outstanding() < bound())
        return true;
    for (;;) {
        if (record->StopRequest || Hidden(record))
            return false;
        if (Pool->Outstanding() < bound())
            return true;
        Pool->WaitForReturn(bound(), static_cast<DWORD>(CameraWorkerIdlePauseMs.load()));
    }
}

bool CCamHandle::Hidden(const CameraRecord* record) const {
    // A camera that records keeps its rate while nobody looks: its file wants every picture.
    if (record->Recording.load(std::memory_order_relaxed))
        return false;
    return record->Minimized || (HiddenFlag && HiddenFlag->load()) || record->Suspended;
}

bool CCamHandle::IdleWait(CameraRecord* record, char* errorText) {
    if (record->StopRequest || !Hidden(record))
        return true;
    // Probes while nothing is asked of the camera, so a camera that is gone without closing
    // the connection is noticed too; only then, so a picture's wait keeps its own time-out.
    KeepAlive(true);
    // A close that came with the last answer's bytes set the event before the receive's reset
    // took it; the record still holds it.
    bool open = !LookAtEvents() || StillOpen(errorText);
    for (int pauses = 0; open && pauses < MaxIdlePauses && !record->StopRequest && Hidden(record);
         ++pauses)
        open = IdlePause(errorText);
    KeepAlive(false);
    return open;
}

bool CCamHandle::IdlePause(char* errorText) {
    const ULONGLONG pause = static_cast<ULONGLONG>(CameraWorkerIdlePauseMs.load());
    const ULONGLONG start = ElapsedMs();
    for (ULONGLONG waited = 0; waited < pause; waited = ElapsedMs() - start) {
        switch (WaitForSocket(pause - waited, true)) {
        case SocketWait::Stop:
            return true;
        case SocketWait::Failed:
            ::Sleep(static_cast<DWORD>(pause - waited));
            return true;
        case SocketWait::Timeout:
            continue;
        case SocketWait::Ready:
            break;
        }
        // Else bytes nobody asked for: the next answer's receive meets them.
        if (!StillOpen(errorText))
            return false;
    }
    return true;
}

bool CCamHandle::StillOpen(char* errorText) {
    if (!(NetworkEvents.lNetworkEvents & FD_CLOSE))
        return true;
    // As a receive would have met the end: closed, or broken.
    Set(errorText, NetworkEvents.iErrorCode[FD_CLOSE_BIT] ? text::ReceiveError : text::Timeout);
    return false;
}

void CCamHandle::KeepAlive(bool on) {
    tcp_keepalive values = {on ? 1u : 0u, KeepAliveIdleMs, KeepAliveIntervalMs};
    DWORD returned = 0;
    // Without it a vanished camera is found at the next picture, as before.
    ::WSAIoctl(Socket.Get(), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned,
               nullptr, nullptr);
    if (on) {
        // Windows 10 1703 and later.
        DWORD probes = KeepAliveProbes;
        ::setsockopt(Socket.Get(), IPPROTO_TCP, TcpKeepCount,
                     reinterpret_cast<const char*>(&probes), sizeof probes);
    }
}

bool CCamHandle::OpenSocket() {
    // Every wait of the worker on its socket is a wait on this event and the stop's wake: the
    // socket does not block, and no receive is left to a time-out of its own.
    Socket.Reset(::socket(AF_INET, SOCK_STREAM, 0));
    if (Socket)
        SocketEvent.reset(::WSACreateEvent());
    if (!Socket || !SocketEvent ||
        ::WSAEventSelect(Socket.Get(), SocketEvent.get(), FD_CONNECT | FD_READ | FD_CLOSE) ==
            SOCKET_ERROR) {
        Format(ErrorText, "Socket error: %s", GetSocketErrorText());
        return false;
    }
    return true;
}

AddressList CCamHandle::Resolve(const CameraRecord& record) {
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", static_cast<int>(record.Port));
    addrinfo hints = {};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    int resolved = ::getaddrinfo(record.IpAddr.c_str(), portText, &hints, &found);
    AddressList addresses(found);
    ::WSASetLastError(resolved);
    if (resolved != 0 || !addresses) {
        Format(ErrorText, "Getaddrinfo error: %s", GetSocketErrorText());
        return nullptr;
    }
    return addresses;
}

bool CCamHandle::ConnectTo(const CameraRecord& record) {
    AddressList addresses = Resolve(record);
    // Only the first address is tried.
    return addresses &&
           Connect(addresses->ai_addr, static_cast<int>(addresses->ai_addrlen), ErrorText);
}

CCamHandle::Outcome CCamHandle::Run(CameraRecord* record) {
    Pool = record->WorkerPool;
    HiddenFlag = record->MainWindowHidden;
    StopFlag = &record->StopRequest;

    record->Connecting = 1;
    if (record->WindowOpen) {
        OwnedStatusText starting(StatusStarting);
        PostCameraStatus(*Pool, starting, record);
    }
    if (AddressProblem(*record, ErrorText, ERROR_TEXT_SIZE) || !OpenSocket() ||
        !ConnectTo(*record) || !Greeting(ErrorText) || !UserAuthentication(record, ErrorText))
        return AfterFailure();
    record->Connecting = 0;

    for (;;) {
        ULONGLONG passStart = ElapsedMs();
        if (record->StopRequest)
            return Outcome::Stopped;
        if (!WaitForFramesInFlight(record)) {
            if (!IdleWait(record, ErrorText))
                return AfterFailure();
            continue;
        }

        int imageDataLength = 0;
        FrameBuffer* picture = FetchPicture(imageDataLength, ErrorText);
        if (!picture)
            return AfterFailure();
        // The view's decode, here on this thread: the GUI thread is left to show the picture.
        Pool->Prepare(*picture, *record);
        picture->HeldByWorker = 0;
        // A failed post leaves the buffer with the sender; back into the pool with it.
        if (!PostCameraFrame(*Pool, picture, record)) {
            Pool->Forget(*picture);
            Pool->Put(picture);
        }
        // After the post, so the recording never delays a picture: the view only reads the
        // buffer, and only this worker fills it again, with its next picture.
        OfferToRecording(*picture, *record);
        record->BytesReceived.fetch_add(imageDataLength);
        record->FrameCount.fetch_add(1);

        if (record->Speed > 0) {
            int64_t wait = 1000 / record->Speed - static_cast<int64_t>(ElapsedMs() - passStart);
            if (wait > 0)
                ::Sleep(static_cast<DWORD>(wait));
        }
        if (!IdleWait(record, ErrorText))
            return AfterFailure();
    }
}

void CCamHandle::EndConnection(CameraRecord* record) {
    if (record->WindowOpen) {
        OwnedStatusText report = NewReportText(record->Name, ErrorText);
        // Not posted, it goes with report.
        PostCameraStatus(*Pool, report, record);
    }
    if (Socket) {
        linger off = {0, 0};
        ::setsockopt(Socket.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off),
                     sizeof off);
    }
}
