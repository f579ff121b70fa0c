// The connection of one camera's worker thread: the image protocol on Windows Sockets and the
// life of the connection from socket creation to the report of its end.
#pragma once

#include "camlink/socket_error_text.h"
#include "framework/view.h"

#include <winsock2.h>

struct CameraRecord;
class CLumoBufMgr;
struct FrameBuffer;

// The worker thread's entry: runs the camera's connection until a stop request (exit code 0)
// or an error (exit code 1).
DWORD WINAPI CameraThreadProc(LPVOID record);

// Room for any reason text: the fixed texts, or a socket error sentence inside its prefix.
constexpr int ERROR_TEXT_SIZE = 512;

class CCamHandle : public CView {
public:
    CCamHandle() = default;
    ~CCamHandle() override;

    SOCKET Socket = INVALID_SOCKET;

    void OnDraw(CDC*) override {}

    // Bytes received into destination, at most count; fewer when the camera closes the
    // connection or is silent for 10 seconds; -1 on a socket error.
    int Receive(SOCKET socket, char* destination, int count);
    bool UserAuthentication(CameraRecord* record, char* errorText);
    bool SendImageRequestPacket(char* errorText);
    // The text for this thread's last Windows Sockets error.
    const char* GetSocketErrorText();

    // Both end the thread with ExitThread, which unwinds nothing: no object that owns memory
    // may live on the worker's stack, or every failed connection would leak it.
    [[noreturn]] void Run(CameraRecord* record);
    [[noreturn]] void EndConnection(const char* reason, CameraRecord* record);

private:
    // The view's window and pool as they were when the worker started: after the record's
    // Running has gone to 0 the view may be gone, so the worker never reads the record's View.
    HWND ViewWindow = nullptr;
    CLumoBufMgr* Pool = nullptr;
    char FallbackText[lumo::SOCKET_ERROR_TEXT_SIZE] = {};
    char ErrorText[ERROR_TEXT_SIZE] = {};

    // Receive of exactly count bytes, with the texts for a failed and a short read.
    bool ReceiveAll(void* destination, int count, const char* readErrorText, char* errorText);
    bool Greeting(char* errorText);
    // One picture: request, header, data and checks. On success the buffer is filled and held.
    bool FetchPicture(FrameBuffer*& held, int& imageDataLength, char* errorText);
    void WaitForFramesInFlight(CameraRecord* record);
    void IdleWait(CameraRecord* record);
};
