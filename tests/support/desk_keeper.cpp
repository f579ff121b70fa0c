// Keeps a test desk's desktop open for the whole run. Wine closes a desktop, and ends the
// explorer.exe that draws it, soon after the last program on it has ended; the next program to
// make a window starts explorer.exe again, which inherits that program's error output. A test
// whose program did that stays "running" for ctest, which waits for the output to close, while
// other tests keep the desktop and so explorer.exe alive. Started by the rig with its output
// going elsewhere, this program holds the desktop from the rig's start to its end.
#include <windows.h>

#include <cstdio>

int main() {
    // Asking for the desktop window makes the desktop, with its explorer.exe, and makes this
    // process one of its users.
    if (!::GetDesktopWindow())
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
