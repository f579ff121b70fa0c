// The Windows test rig end to end: a Windows program under Wine reaches a Linux camsim through
// the broker and reads the camera's greeting with Windows Sockets.
#include "tests/support/camsim_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Rig, WindowsSocketsReadTheGreeting) {
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    camsim::Session session;
    std::string error;
    ASSERT_TRUE(session.Start("--name rig", &error)) << error;

    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(session.Port()));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << ::WSAGetLastError();
    DWORD timeout = 20000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                 sizeof timeout);
    char greeting[4];
    int got = 0;
    while (got < 4) {
        int n = ::recv(s, greeting + got, 4 - got, 0);
        ASSERT_GT(n, 0) << ::WSAGetLastError();
        got += n;
    }
    EXPECT_EQ(std::string(greeting, 4), "0121");
    ::closesocket(s);
    EXPECT_TRUE(session.WaitFor([](const camsim::Event& e) { return e.name == "connect"; }, 20000));
    ::WSACleanup();
}

} // namespace
