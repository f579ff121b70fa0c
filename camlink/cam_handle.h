// The connection of one camera's worker thread: the image protocol on Windows Sockets and the
// life of the connection from socket creation to the report of its end.
#pragma once

#include "camlink/socket_error_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdint>
#include <memory>

struct CameraRecord;
class CLumoBufMgr;
struct FrameBuffer;

// The worker thread's entry: runs the camera's connection until a stop request (exit code 0)
// or an error (exit code 1), then ends it: the report, the record given back, the socket closed
// and, last, the worker's reference to the pool let go.
DWORD WINAPI CameraThreadProc(LPVOID record);

// Starts record's worker, delivering into pool and idling while *mainWindowHidden is set: the
// worker's reference to the pool is taken before the thread exists, and the thread runs only once
// Thread and Running are set, so it never sees a half-started record. False when no thread could
// be made; the record then holds neither a pool nor a thread.
bool StartCameraWorker(CameraRecord* record, CLumoBufMgr* pool,
                       const std::atomic<int32_t>* mainWindowHidden);

// Asks record's running worker to stop, and wakes it when it waits for its view. The caller
// keeps the worker's view, and so its pool, alive meanwhile.
void RequestCameraStop(CameraRecord* record);

// The pause between two looks while the picture cannot be seen (500 ms); tests shorten it.
extern std::atomic<int> CameraWorkerIdlePauseMs;

// Room for any reason text: the fixed texts, or a socket error sentence inside its prefix.
constexpr int ERROR_TEXT_SIZE = 512;

// A socket of our own, closed when it goes.
class OwnedSocket {
public:
    OwnedSocket() = default;
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    ~OwnedSocket() { Reset(); }

    SOCKET Get() const { return Value; }
    explicit operator bool() const { return Value != INVALID_SOCKET; }
    void Reset(SOCKET socket = INVALID_SOCKET) {
        if (Value != INVALID_SOCKET)
            ::closesocket(Value);
        Value = socket;
    }

private:
    SOCKET Value = INVALID_SOCKET;
};

struct CloseWsaEvent {
    void operator()(WSAEVENT event) const { ::WSACloseEvent(event); }
};
using OwnedWsaEvent = std::unique_ptr<void, CloseWsaEvent>;

struct FreeAddresses {
    void operator()(addrinfo* addresses) const { ::freeaddrinfo(addresses); }
};
// What getaddrinfo found, freed when it goes.
using AddressList = std::unique_ptr<addrinfo, FreeAddresses>;

class CCamHandle {
public:
    CCamHandle() = default;
    CCamHandle(const CCamHandle&) = delete;
    CCamHandle& operator=(const CCamHandle&) = delete;

    enum class Outcome { Stopped, Failed };

    // The whole life of one connection, up to its end: Stopped when a stop was asked for, else
    // Failed with the reason for EndConnection. What the connection holds stays until the
    // handle goes.
    Outcome Run(CameraRecord* record);
    // After a failure: the report of the end into the camera's window, and the socket set to
    // close without lingering.
    void EndConnection(CameraRecord* record);

    // Bytes received into destination, at most count; fewer when the camera closes the
    // connection, is silent for 10 seconds, the picture's deadline has passed or a stop is
    // asked for (StopSeen then says so); -1 on a socket error.
    int Receive(SOCKET socket, char* destination, int count) {
        return Receive(socket, destination, count, count);
    }
    // The same, done once at least atLeast bytes are in: whatever else has arrived by then,
    // up to count, comes with them.
    int Receive(SOCKET socket, char* destination, int atLeast, int count);
    // A receive gave up because the controller asked the worker to stop.
    bool StopSeen = false;
    // When the picture asked for last must be complete (on the worker's clock); 0 before the first.
    ULONGLONG PictureDeadline = 0;
    bool UserAuthentication(CameraRecord* record, char* errorText);
    bool SendImageRequestPacket(char* errorText);
    // The text for this thread's last Windows Sockets error.
    const char* GetSocketErrorText();

private:
    // Handed over by the controller with the record; the worker holds a reference to the pool
    // until its very end and finds the window to post to there.
    CLumoBufMgr* Pool = nullptr;
    const std::atomic<int32_t>* HiddenFlag = nullptr;
    const std::atomic<int32_t>* StopFlag = nullptr;
    char FallbackText[lumo::SOCKET_ERROR_TEXT_SIZE] = {};
    char ErrorText[ERROR_TEXT_SIZE] = {};
    // Bytes a camera sent beyond the answer they arrived with: the start of its next answer,
    // which the next receive takes first. Made when first needed.
    std::unique_ptr<uint8_t[]> Carried;
    int CarriedFrom = 0;
    int CarriedTo = 0;
    // Set by the socket's network events; the worker waits on it and on the pool's wake, which
    // a stop request sets, so no wait of the socket outlasts a stop. Closed after the socket.
    OwnedWsaEvent SocketEvent;
    OwnedSocket Socket;
    // What the last wait that saw the socket found, its record cleared by that look.
    WSANETWORKEVENTS NetworkEvents = {};
    // A wait saw bytes or the close, and no receive has been made since.
    bool Readable = false;

    // A failure's outcome: a stop seen meanwhile makes it a stop.
    Outcome AfterFailure() const { return StopSeen ? Outcome::Stopped : Outcome::Failed; }
    // The socket that waits on SocketEvent; false with the reason.
    bool OpenSocket();
    // The camera's addresses; empty with the reason.
    AddressList Resolve(const CameraRecord& record);
    // Resolves the camera's address and connects to it, as Connect.
    bool ConnectTo(const CameraRecord& record);

    enum class SocketWait { Ready, Stop, Timeout, Failed };
    // Waits up to timeoutMs for a network event of the socket or a stop request. Ready with
    // lookWhy fills NetworkEvents; without, it only says that something happened, and a receive
    // must follow. Failed leaves the Windows Sockets error for GetSocketErrorText.
    SocketWait WaitForSocket(ULONGLONG timeoutMs, bool lookWhy);
    // Connects without blocking. False with the reason when it fails, or with StopSeen when a
    // stop was asked for meanwhile; a camera that gives no answer within the connect time-out
    // is a failure like any other.
    bool Connect(const sockaddr* address, int length, char* errorText);

    // Receive of exactly count bytes, with the texts for a failed and a short read.
    bool ReceiveAll(void* destination, int count, const char* readErrorText, char* errorText);
    // The text for a receive that got fewer than needed bytes (got -1: it failed).
    bool Received(int got, int needed, const char* readErrorText, char* errorText);
    int TakeCarried(char* destination, int count);
    void Carry(const uint8_t* bytes, int count);
    bool Greeting(char* errorText);
    // One picture: request, header, data and checks. The filled buffer, held by the worker; null
    // on a failure, the buffer then back in the pool.
    FrameBuffer* FetchPicture(int& imageDataLength, char* errorText);
    // The answer to the request into held, checked.
    bool ReadPicture(FrameBuffer& held, int& imageDataLength, char* errorText);
    // Waits while the view has as many pictures as it may have; false when a stop request or
    // hiding ended the wait.
    bool WaitForFramesInFlight(CameraRecord* record);
    bool Hidden(const CameraRecord* record) const;
    // The wait while the picture cannot be seen. False, with the reason in errorText, when the
    // camera closed or broke the connection meanwhile (or the keep-alive found it gone): the
    // failure is reported now, not at the next picture up to two minutes later.
    bool IdleWait(CameraRecord* record, char* errorText);
    // One pause of the idle wait on the socket; false as for IdleWait.
    bool IdlePause(char* errorText);
    // Takes the socket's recorded network events into NetworkEvents, clearing the record.
    bool LookAtEvents();
    // After a look at the socket's events: false, with the reason, once they hold its close.
    bool StillOpen(char* errorText);
    void KeepAlive(bool on);
};
