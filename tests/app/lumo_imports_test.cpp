// The DLLs that lumo.exe imports, read from its import table: only those that Windows always
// takes from its own folder, so that a DLL of the same name beside the program (the portable
// program unpacked into a Downloads folder) is never loaded. Every other DLL is loaded at run
// time from the system folder; a program copied beside DLLs named like those loads none.
#include "tests/support/message_pump.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The known DLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\Session
// Manager\KnownDLLs), which the loader maps from the system folder whatever the search order,
// and comctl32, which the program's manifest takes from the system's side-by-side store (the
// manifest's dependency is checked by res_test).
const std::set<std::string> SystemOnly = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",   "gdi32.dll",
    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",   "msvcrt.dll",
    "normaliz.dll", "nsi.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",   "rpcrt4.dll",
    "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",  "shlwapi.dll", "user32.dll",
    "wldap32.dll",  "ws2_32.dll",   "comctl32.dll",
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file's bytes, read as they lie on disk.
class PeFile {
public:
    explicit PeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the import table (the directory entry given), or one that says why not.
    std::vector<std::string> ImportedNames(int directory, size_t descriptorSize,
                                           size_t nameOffset) const {
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return {"(no DOS header)"};
        const auto* nt = At<IMAGE_NT_HEADERS64>(static_cast<size_t>(dos->e_lfanew));
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
            nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            return {"(no 64-bit PE header)"};
        Sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const uint8_t*>(&nt->OptionalHeader) +
            nt->FileHeader.SizeOfOptionalHeader);
        SectionCount = nt->FileHeader.NumberOfSections;
        if (nt->OptionalHeader.NumberOfRvaAndSizes <= static_cast<DWORD>(directory))
            return {};
        const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[directory];
        std::vector<std::string> names;
        for (DWORD rva = table.VirtualAddress; table.VirtualAddress; rva += descriptorSize) {
            const uint8_t* descriptor = FromRva(rva, descriptorSize);
            if (!descriptor)
                return {"(import table outside the file)"};
            if (std::all_of(descriptor, descriptor + descriptorSize, [](uint8_t b) { return !b; }))
                break;
            DWORD nameRva = 0;
            std::memcpy(&nameRva, descriptor + nameOffset, sizeof nameRva);
            const auto* name = reinterpret_cast<const char*>(FromRva(nameRva, 1));
            if (!name)
                return {"(import name outside the file)"};
            names.emplace_back(name, strnlen(name, Bytes.data() + Bytes.size() -
                                                       reinterpret_cast<const uint8_t*>(name)));
        }
        return names;
    }

private:
    std::vector<uint8_t> Bytes;
    mutable const IMAGE_SECTION_HEADER* Sections = nullptr;
    mutable int SectionCount = 0;

    template <class T> const T* At(size_t offset) const {
        if (offset > Bytes.size() || Bytes.size() - offset < sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(Bytes.data() + offset);
    }

    const uint8_t* FromRva(DWORD rva, size_t size) const {
        for (int i = 0; i < SectionCount; ++i) {
            const IMAGE_SECTION_HEADER& s = Sections[i];
            if (!At<IMAGE_SECTION_HEADER>(reinterpret_cast<const uint8_t*>(&s) - Bytes.data()))
                return nullptr;
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData) {
                size_t offset = s.PointerToRawData + (rva - s.VirtualAddress);
                return offset + size <= Bytes.size() ? Bytes.data() + offset : nullptr;
            }
        }
        return nullptr;
    }
};

// This test program lies in tests/app/ of the Windows tree, whose top holds lumo.exe and whose
// checked/ holds the same program on the checking heap.
std::string TreePath(const char* file) {
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path = exe;
    for (int up = 0; up < 3; ++up)
        path.erase(path.find_last_of("\\/"));
    return path + "\\" + file;
}

// This program's DLL planted under another name; the marker it leaves once loaded.
struct PlantedDll {
    std::string Path;

    PlantedDll(const std::string& folder, const char* name) : Path(folder + "\\" + name) {
        ::CopyFileA(TreePath("tests\\app\\planted_dll.dll").c_str(), Path.c_str(), FALSE);
        ::DeleteFileA(Marker().c_str());
    }
    ~PlantedDll() {
        ::DeleteFileA(Path.c_str());
        ::DeleteFileA(Marker().c_str());
    }
    std::string Marker() const { return Path + ".loaded"; }
    bool Loaded() const {
        return ::GetFileAttributesA(Marker().c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

// Windows takes a DLL that is not one of its known DLLs from the program's folder first; Wine
// prefers its own builtin one unless its settings for the program say to look for a file first,
// as Windows does. (On Windows the key is nobody's.) Not for version.dll: Wine's own gdi32
// imports it, so the program's folder would be searched for Wine's sake, not for the program's;
// that the program imports it no more, the import table shows.
struct NativeFirst {
    static constexpr const char* Key = "Software\\Wine\\AppDefaults\\lumo.exe\\DllOverrides";
    NativeFirst() {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return;
        for (const char* dll : {"crypt32", "riched20"})
            ::RegSetValueExA(key, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"),
                             sizeof "native,builtin");
        ::RegCloseKey(key);
    }
    ~NativeFirst() {
        ::RegDeleteKeyA(HKEY_CURRENT_USER, Key);
        ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\lumo.exe");
    }
};

struct Found {
    DWORD Pid;
    const char* Title;
    HWND Window;
};

HWND WindowOf(DWORD pid, const char* title) {
    Found found = {pid, title, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lParam);
            DWORD owner = 0;
            char text[64] = "";
            ::GetWindowThreadProcessId(window, &owner);
            ::GetWindowTextA(window, text, sizeof text);
            if (owner == f->Pid && std::strcmp(text, f->Title) == 0 && ::IsWindowVisible(window)) {
                f->Window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Window;
}

// lumo.exe copied into a folder of its own beside DLLs named like the system DLLs it needs for
// the password protection and for the help window's rich edit control: started, with its help
// window open, it has loaded neither. (The program would not start if it imported one of them
// and the planted one refused to load.)
TEST(LumoImports, DllsBesideTheProgramAreNotLoaded) {
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    const std::string folder =
        std::string(temp) + "lumo-planted-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string exe = folder + "\\lumo.exe";
    ASSERT_TRUE(::CopyFileA(TreePath("checked\\lumo.exe").c_str(), exe.c_str(), FALSE));
    {
        PlantedDll planted[] = {
            {folder, "version.dll"}, {folder, "crypt32.dll"}, {folder, "riched20.dll"}};
        NativeFirst nativeFirst;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::string command = "\"" + exe + "\"";
        ASSERT_TRUE(::CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, folder.c_str(), &startup, &process));
        HWND main = nullptr;
        bool started = testsupport::WaitUntil(
            [&] {
                return (main = WindowOf(process.dwProcessId, "Lumo - orvanta")) != nullptr ||
                       ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
            },
            60000);
        EXPECT_TRUE(started && main) << "lumo.exe did not show its main window";
        if (main) {
            ::PostMessageA(main, WM_COMMAND, 32902, 0); // Help
            // The help window appears only when the system's rich edit library loaded.
            EXPECT_TRUE(testsupport::WaitUntil(
                [&] { return WindowOf(process.dwProcessId, "Lumo Help") != nullptr; }, 60000));
            ::PostMessageA(main, WM_COMMAND, 32793, 0); // Quit
        }
        if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        for (const PlantedDll& dll : planted)
            EXPECT_FALSE(dll.Loaded()) << dll.Path;
    }
    ::DeleteFileA(exe.c_str());
    ::RemoveDirectoryA(folder.c_str());
}

TEST(LumoImports, OnlyDllsWindowsTakesFromItsOwnFolder) {
    for (const char* program : {"lumo.exe", "checked\\lumo.exe"}) {
        SCOPED_TRACE(program);
        PeFile pe(TreePath(program));
        std::vector<std::string> imported =
            pe.ImportedNames(IMAGE_DIRECTORY_ENTRY_IMPORT, sizeof(IMAGE_IMPORT_DESCRIPTOR),
                             offsetof(IMAGE_IMPORT_DESCRIPTOR, Name));
        // The program cannot run without these: the table was read.
        EXPECT_NE(std::find(imported.begin(), imported.end(), "KERNEL32.dll"), imported.end());
        EXPECT_NE(std::find(imported.begin(), imported.end(), "USER32.dll"), imported.end());
        // A delay-loaded DLL is found by the same search as one loaded by name.
        std::vector<std::string> delayed =
            pe.ImportedNames(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, sizeof(IMAGE_DELAYLOAD_DESCRIPTOR),
                             offsetof(IMAGE_DELAYLOAD_DESCRIPTOR, DllNameRVA));
        imported.insert(imported.end(), delayed.begin(), delayed.end());
        for (const std::string& name : imported)
            EXPECT_TRUE(SystemOnly.count(Lower(name))) << name;
    }
}

} // namespace
