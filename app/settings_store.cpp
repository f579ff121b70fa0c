// The settings store: the global settings and the camera list, to and from the registry.
#include "app/settings_store.h"

#include "app/camera_index.h"
#include "app/camsetup_rules.h"
#include "app/lumo_services.h"
#include "display/picture_watch.h"
#include "framework/handles.h"
#include "framework/msgbox.h"
#include "framework/system_library.h"

#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <variant>
#include <vector>

namespace {

const char SettingsSection[] = "Settings\\";
const char CamerasSection[] = "Settings\\Cameras\\";
const char RegistryError[] = "Registry error";
const char DefaultStatisticsFormat[] = "%n: Rate: %f Received: %r";

constexpr int TooManyCamerasCode = 261;

// The global values in the order they are read and written; each write has its own fatal code.
struct GlobalValue {
    const char* Name;
    int32_t AppSettings::*Member;
    int32_t Default;
    int WriteCode;
};

const GlobalValue GlobalValues[] = {
    {"AutoStart", &AppSettings::AutoStart, 0, 342},
    {"MainX", &AppSettings::MainX, 0, 345},
    {"MainY", &AppSettings::MainY, 0, 348},
    {"MainCx", &AppSettings::MainCx, 800, 351},
    {"MainCy", &AppSettings::MainCy, 600, 354},
    {"MainMaximized", &AppSettings::MainMaximized, 0, 357},
    {"ShowStatusBar", &AppSettings::ShowStatusBar, 1, 360},
    {"ShowToolBar", &AppSettings::ShowToolBar, 1, 363},
    {"CameraFrameLess", &AppSettings::CameraFrameLess, 0, 366},
    {"MainFrameLess", &AppSettings::MainFrameLess, 0, 369},
    {"CameraFrameWidth", &AppSettings::CameraFrameWidth, 1, 372},
    {"AlwaysOnTop", &AppSettings::AlwaysOnTop, 0, 375},
    {"BgColor", &AppSettings::BgColor, 0xB2B2B2, 378},
    {"TextColor", &AppSettings::TextColor, 0, 381},
    {"BorderColor", &AppSettings::BorderColor, 0x00FF00, 384},
    {"Minimize", &AppSettings::Minimize, 0, 387},
    {"OverlapFrames", &AppSettings::OverlapFrames, 1, 390},
};
constexpr int StatusbarFormatWriteCode = 393;
// Values that came later, written after the ones above so that those keep their order.
const GlobalValue LaterValues[] = {
    {"Alerts", &AppSettings::Alerts, 1, 811},
    {"AlertSound", &AppSettings::AlertSound, 0, 814},
    {"CycleSeconds", &AppSettings::CycleSeconds, lumo::DefaultCycleSeconds, 817},
    {"RecordingDays", &AppSettings::RecordingDays, 7, 396},
    {"RecordingSpaceGB", &AppSettings::RecordingSpaceGB, 20, 399},
};
// Written after the later values.
constexpr int RecordingFolderWriteCode = 402;

constexpr int DeleteTreeCode = 421;
constexpr int GrowIndexCode = 442;
constexpr int WriteIndexCode = 464;

// A text that goes to the registry protected (below): the password.
struct Sealed {
    std::string CameraRecord::*Text;
};

// A window's place: the record's, or the one it was stored at while the window was only
// brought into reach (the user chose no other).
struct Place {
    int32_t CameraRecord::*Shown;
    int32_t CameraRecord::*Stored;
};

// A missing value's stand-in: a number for the numbers, a text for the texts.
struct Missing {
    constexpr Missing(int number) : Number(number) {}
    constexpr Missing(const char* text) : Text(text) {}
    int Number = 0;
    const char* Text = "";
};

// The port: the record keeps the DWORD as it was stored and its low 16 bits.
struct PortDword {};

// Each number is stored as a DWORD, read back at the field's width.
using CameraField = std::variant<std::string CameraRecord::*, Sealed, Place, PortDword,
                                 int32_t CameraRecord::*, uint32_t CameraRecord::*>;

// A camera's values in the order they are written; each write has its own fatal code.
struct CameraValue {
    const char* Name;
    CameraField Field;
    Missing Default;
    int WriteCode;
};

const CameraValue CameraValues[] = {
    {"Description", &CameraRecord::Description, "", 475},
    {"IpAddr", &CameraRecord::IpAddr, "", 478},
    {"Port", PortDword{}, 0, 481},
    {"Username", &CameraRecord::Username, "", 484},
    {"Password", Sealed{&CameraRecord::Password}, "", 487},
    {"FlipH", &CameraRecord::FlipH, 0, 490},
    {"FlipV", &CameraRecord::FlipV, 0, 493},
    {"Speed", &CameraRecord::Speed, 0, 496},
    {"Active", &CameraRecord::Active, 0, 499},
    {"EmbedStatistics", &CameraRecord::EmbedStatistics, 0, 502},
    {"StatisticsFormat", &CameraRecord::StatisticsFormat, DefaultStatisticsFormat, 505},
    {"StatisticsTransparent", &CameraRecord::StatisticsTransparent, 0, 508},
    {"StatisticsBgColor", &CameraRecord::StatisticsBgColor, 0xB2B2B2, 511},
    {"StatisticsTextColor", &CameraRecord::StatisticsTextColor, 0, 514},
    {"X", Place{&CameraRecord::X, &CameraRecord::StoredX}, 0, 517},
    {"Y", Place{&CameraRecord::Y, &CameraRecord::StoredY}, 0, 520},
    {"Cx", &CameraRecord::Cx, 640, 523},
    {"Cy", &CameraRecord::Cy, 480, 526},
    {"Maximized", &CameraRecord::Maximized, 0, 529},
    {"Record", &CameraRecord::Record, 0, 532},
};

// The ways of one std::visit, a lambda for each kind of field.
template <class... Ways> struct Overloaded : Ways... { using Ways::operator()...; };

// Passwords are kept for the current Windows user only: the system's per-user protection.
bool ProtectPassword(const std::string& password, std::vector<BYTE>* blob) {
    DATA_BLOB plain;
    plain.cbData = static_cast<DWORD>(password.size());
    plain.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(password.data()));
    DATA_BLOB sealed = {};
    static const auto protect =
        SystemFunction<decltype(&::CryptProtectData)>(L"crypt32.dll", "CryptProtectData");
    if (!protect ||
        !protect(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return false;
    blob->assign(sealed.pbData, sealed.pbData + sealed.cbData);
    ::LocalFree(sealed.pbData);
    return true;
}

// A blob that does not unprotect (another user's, damaged) gives the empty password.
std::string UnprotectPassword(std::vector<BYTE>& blob) {
    DATA_BLOB sealed;
    sealed.cbData = static_cast<DWORD>(blob.size());
    sealed.pbData = blob.data();
    DATA_BLOB plain = {};
    static const auto unprotect =
        SystemFunction<decltype(&::CryptUnprotectData)>(L"crypt32.dll", "CryptUnprotectData");
    if (!unprotect ||
        !unprotect(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain))
        return std::string();
    std::string password(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
    ::SecureZeroMemory(plain.pbData, plain.cbData);
    ::LocalFree(plain.pbData);
    return password;
}

void Require(BOOL written, int code) {
    if (!written)
        CLumoServices::FatalError(code, RegistryError, TRUE);
}

// The value in the camera's section into the record; a missing one (or one of another type or
// size) gives its default.
void ReadCameraValue(const CWinApp& app, const char* section, const CameraValue& value,
                     CameraRecord& record) {
    auto text = [&] { return app.GetProfileString(section, value.Name, value.Default.Text); };
    std::visit(Overloaded{
                   [&](std::string CameraRecord::*field) { record.*field = text(); },
                   [&](Sealed sealed) {
                       std::vector<BYTE> blob;
                       // A plain text is a password stored before protection.
                       record.*sealed.Text = app.GetProfileBinary(section, value.Name, &blob)
                                                 ? UnprotectPassword(blob)
                                                 : text();
                   },
                   [&](Place place) {
                       record.*place.Shown = static_cast<int32_t>(
                           app.GetProfileInt(section, value.Name, value.Default.Number));
                   },
                   [&](PortDword) {
                       record.StoredPort = static_cast<uint32_t>(
                           app.GetProfileInt(section, value.Name, value.Default.Number));
                       record.Port = static_cast<int16_t>(record.StoredPort);
                   },
                   [&]<class Number>(Number CameraRecord::*field) {
                       record.*field = static_cast<Number>(
                           app.GetProfileInt(section, value.Name, value.Default.Number));
                   },
               },
               value.Field);
}

// FALSE when the registry refused the write.
BOOL WriteCameraValue(CWinApp& app, const char* section, const CameraValue& value,
                      const CameraRecord& record) {
    return std::visit(
        Overloaded{
            [&](std::string CameraRecord::*field) {
                return app.WriteProfileString(section, value.Name, (record.*field).c_str());
            },
            // The password never goes to the registry in the clear; if it cannot be protected
            // it is not written at all.
            [&](Sealed sealed) {
                std::vector<BYTE> blob;
                if (!ProtectPassword(record.*sealed.Text, &blob))
                    return FALSE;
                return app.WriteProfileBinary(section, value.Name, blob.data(),
                                              static_cast<UINT>(blob.size()));
            },
            [&](Place place) {
                return app.WriteProfileInt(
                    section, value.Name,
                    record.*(record.KeepStoredPlace ? place.Stored : place.Shown));
            },
            [&](PortDword) {
                return app.WriteProfileInt(section, value.Name,
                                           static_cast<int>(PortToStore(record)));
            },
            [&]<class Number>(Number CameraRecord::*field) {
                return app.WriteProfileInt(section, value.Name, static_cast<int>(record.*field));
            },
        },
        value.Field);
}

// The value as a write and a read after it would leave it: the record's stored form.
void CopyCameraValue(const CameraValue& value, const CameraRecord& from, CameraRecord& to) {
    std::visit(Overloaded{
                   [&](std::string CameraRecord::*field) { to.*field = from.*field; },
                   [&](Sealed sealed) { to.*sealed.Text = from.*sealed.Text; },
                   [&](Place place) {
                       to.*place.Shown = from.*(from.KeepStoredPlace ? place.Stored : place.Shown);
                   },
                   [&](PortDword) {
                       to.StoredPort = PortToStore(from);
                       to.Port = static_cast<int16_t>(to.StoredPort);
                   },
                   [&]<class Number>(Number CameraRecord::*field) { to.*field = from.*field; },
               },
               value.Field);
}

constexpr size_t KeyPathChars = 520;
constexpr DWORD SubkeyNameChars = 260;

// One step of DeleteKeyTree: path holds the key's path (length chars) in a buffer of
// KeyPathChars, which every level extends and cuts back.
BOOL DeleteKeyTreeIn(HKEY root, char* path, size_t length) {
    if (::RegDeleteKeyA(root, path) == ERROR_SUCCESS)
        return TRUE;
    RegKey key;
    LONG status = ::RegOpenKeyExA(root, path, 0, KEY_READ, key.Receive());
    if (status != ERROR_SUCCESS)
        return status == ERROR_FILE_NOT_FOUND ? TRUE : FALSE;
    size_t keyLength = length;
    while (keyLength > 0 && path[keyLength - 1] == '\\')
        --keyLength;
    // A path of backslashes only names the root itself, whose subkeys are not ours to delete.
    if (keyLength == 0)
        return FALSE;
    size_t nameStart = keyLength + 1;
    if (nameStart < KeyPathChars) {
        path[keyLength] = '\\';
        path[nameStart] = 0;
        char previous[SubkeyNameChars] = "";
        for (bool first = true;; first = false) {
            char name[SubkeyNameChars];
            DWORD nameLength = SubkeyNameChars;
            if (::RegEnumKeyExA(key.Get(), 0, name, &nameLength, nullptr, nullptr, nullptr,
                                nullptr) != ERROR_SUCCESS)
                break;
            // A subkey whose path does not fit stays, and so the key's own delete fails below.
            if (nameStart + nameLength >= KeyPathChars)
                break;
            // The same subkey again was not removed: its name has no ANSI form that opens it
            // (made by a Unicode program). Going on would never end.
            if (!first && std::strcmp(name, previous) == 0)
                break;
            std::memcpy(previous, name, nameLength + 1);
            std::memcpy(path + nameStart, name, nameLength + 1);
            if (!DeleteKeyTreeIn(root, path, nameStart + nameLength))
                break;
        }
    }
    path[keyLength] = 0;
    key.Reset();
    return ::RegDeleteKeyA(root, path) == ERROR_SUCCESS ? TRUE : FALSE;
}

bool Storable(const CameraRecord& record) {
    return lumo::CameraNameProblem(record.Name).empty();
}

// The cameras a save leaves out, a line each with the reason; empty when it saves them all.
std::string LeftOutReport(const CameraRecord* list) {
    std::string report;
    for (const CameraRecord* record = list; record; record = record->Next) {
        std::string problem = lumo::CameraNameProblem(record->Name);
        if (problem.empty())
            continue;
        if (!report.empty())
            report += "\n";
        report += "Camera \"" + record->Name +
                  "\" cannot be kept in the settings and was not saved: " + problem;
    }
    return report;
}

// The camera tree's own key, without the trailing backslash.
std::string CameraTreeKey() {
    return std::string(lumo::CameraTreePath, sizeof lumo::CameraTreePath - 2);
}

// The key of relative below the camera tree (empty: the tree's own key).
std::string CameraKeyPath(const std::string& relative) {
    return relative.empty() ? CameraTreeKey() : lumo::CameraTreePath + relative;
}

// The index goes with the last camera. One of another type was never read, and stays.
bool DeleteCameraIndex() {
    RegKey key;
    LONG status = ::RegOpenKeyExA(HKEY_CURRENT_USER, CameraTreeKey().c_str(), 0,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive());
    DWORD type = REG_NONE;
    if (status == ERROR_SUCCESS)
        status = ::RegQueryValueExA(key.Get(), "CameraIndex", nullptr, &type, nullptr, nullptr);
    if (status == ERROR_SUCCESS && type == REG_BINARY)
        status = ::RegDeleteValueA(key.Get(), "CameraIndex");
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Whether a listed camera keeps the key at relative (below the camera tree): its own key, or one
// on the way to a nested camera's key. Exact names first, as the save has just written them.
bool KeyInUse(const CameraRecord* list, const std::string& relative) {
    for (bool exact : {true, false}) {
        auto same = [&](const std::string& name) {
            return exact ? name == relative : SameRegistryName(name, relative);
        };
        for (const CameraRecord* record = list; record; record = record->Next) {
            const std::string& name = record->Name;
            if (same(name) || (name.size() > relative.size() && name[relative.size()] == '\\' &&
                               same(name.substr(0, relative.size()))))
                return true;
        }
    }
    return false;
}

// Whether a listed camera has this key as its own, in any letter case. Exact names first: after
// a load nearly every name is listed as it is.
bool NamedInList(const CameraRecord* list, const std::string& name) {
    for (bool exact : {true, false})
        for (const CameraRecord* record = list; record; record = record->Next)
            if (exact ? record->Name == name : SameRegistryName(record->Name, name))
                return true;
    return false;
}

// Whether the camera tree holds, below the key at relative, a key that no listed camera keeps:
// a camera the load did not take, or something else the user keeps there.
bool HoldsUnlistedKeys(const CameraRecord* list, const std::string& relative) {
    RegKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, CameraKeyPath(relative).c_str(), 0, KEY_READ,
                        key.Receive()) != ERROR_SUCCESS)
        return false; // nothing there, or nothing these calls can look into
    for (DWORD i = 0;; ++i) {
        char name[SubkeyNameChars];
        DWORD nameLength = SubkeyNameChars;
        LONG status =
            ::RegEnumKeyExA(key.Get(), i, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            return true; // longer than any camera's key
        if (status != ERROR_SUCCESS)
            return false;
        std::string child = relative.empty() ? name : relative + "\\" + name;
        if (!KeyInUse(list, child) || HoldsUnlistedKeys(list, child))
            return true;
    }
}

// Deletes the key at relative (below the camera tree) when it holds neither values nor subkeys:
// such a key keeps nothing. False when the registry refused.
bool DeleteKeyIfEmpty(const std::string& relative) {
    std::string path = CameraKeyPath(relative);
    DWORD subkeys = 0, values = 0;
    {
        RegKey key;
        LONG status =
            ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
        if (status == ERROR_FILE_NOT_FOUND)
            return true;
        if (status != ERROR_SUCCESS ||
            ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
    }
    if (subkeys > 0 || values > 0)
        return true;
    LONG status = ::RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Deletes what the settings keep of a camera the user removed: its key, or, while cameras nested
// below it keep the key, only its own values; then each key it was nested in that is left empty.
// False when the registry refused.
bool DeleteRemovedCameraKey(const std::string& name) {
    std::string path = CameraKeyPath(name);
    {
        RegKey key;
        LONG status = ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive());
        if (status == ERROR_FILE_NOT_FOUND)
            return true;
        DWORD subkeys = 0;
        if (status != ERROR_SUCCESS ||
            ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        if (subkeys > 0) {
            for (const CameraValue& value : CameraValues) {
                status = ::RegDeleteValueA(key.Get(), value.Name);
                if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
                    return false;
            }
            return true;
        }
    }
    LONG status = ::RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return false;
    for (size_t cut = name.rfind('\\'); cut != std::string::npos && cut > 0;
         cut = name.rfind('\\', cut - 1))
        if (!DeleteKeyIfEmpty(name.substr(0, cut)))
            return false;
    return true;
}

const char UnreadCamerasText[] =
    "Some cameras in the settings could not be read, so they are not in the camera list. Their "
    "settings are kept as they are.";

} // namespace

void CSettingsStore::LoadSettings() {
    CWinApp::ReadBatch batch(Profile);
    auto read = [this](const GlobalValue& value) {
        Settings.*value.Member =
            static_cast<int32_t>(Profile.GetProfileInt(SettingsSection, value.Name, value.Default));
    };
    std::for_each(std::begin(GlobalValues), std::end(GlobalValues), read);
    std::for_each(std::begin(LaterValues), std::end(LaterValues), read);
    Settings.StatusbarFormat =
        Profile.GetProfileString(SettingsSection, "StatusbarFormat", DefaultStatisticsFormat);
    Settings.RecordingFolder = Profile.GetProfileString(SettingsSection, "RecordingFolder", "");
    // A number that is not there reads back as whichever default is asked for.
    auto stored = [this](const char* name) {
        return Profile.GetProfileInt(SettingsSection, name, 0) ==
               Profile.GetProfileInt(SettingsSection, name, 1);
    };
    Settings.MainSizeStored = stored("MainCx") && stored("MainCy");
    Settings.CycleSeconds = lumo::CycleSecondsFrom(Settings.CycleSeconds);
    // A frameless main window has no room for the bars.
    if (Settings.MainFrameLess) {
        Settings.ShowToolBar = 0;
        Settings.ShowStatusBar = 0;
    }
    LoadCameras();
    // Keys the list does not name are not the list's to change: they stay as they are, and the
    // user hears of them once, here at the start.
    if (HoldsUnlistedKeys(CameraList, ""))
        AfxMessageBox(UnreadCamerasText, MB_OK | MB_ICONEXCLAMATION);
}

void CSettingsStore::LoadCameras() {
    // About twenty values a camera: each camera's key is opened once for all of them.
    CWinApp::ReadBatch batch(Profile);
    FreeCameras(CameraList);
    LoadedCameraNames.clear();
    std::vector<BYTE> index;
    if (!Profile.GetProfileBinary(CamerasSection, "CameraIndex", &index))
        return;
    CameraRecord** tail = &CameraList;
    int number = 0;
    size_t pos = 0;
    std::string name;
    while (lumo::NextCameraIndexName(index.data(), index.size(), &pos, &name)) {
        if (++number > lumo::MaxCameras) {
            CLumoServices::FatalError(TooManyCamerasCode, "More than 1000 camera's? Are you nuts?",
                                      TRUE);
            return;
        }
        auto* record = new CameraRecord;
        *tail = record;
        tail = &record->Next;
        record->Number = number;
        record->Name = name;
        LoadedCameraNames.push_back(name);

        std::string section = CamerasSection + name;
        for (const CameraValue& value : CameraValues)
            ReadCameraValue(Profile, section.c_str(), value, *record);
    }
}

void CSettingsStore::SaveSettings() {
    for (const GlobalValue& value : GlobalValues)
        Require(Profile.WriteProfileInt(SettingsSection, value.Name, Settings.*value.Member),
                value.WriteCode);
    Require(Profile.WriteProfileString(SettingsSection, "StatusbarFormat",
                                       Settings.StatusbarFormat.c_str()),
            StatusbarFormatWriteCode);
    for (const GlobalValue& value : LaterValues)
        Require(Profile.WriteProfileInt(SettingsSection, value.Name, Settings.*value.Member),
                value.WriteCode);
    Require(Profile.WriteProfileString(SettingsSection, "RecordingFolder",
                                       Settings.RecordingFolder.c_str()),
            RecordingFolderWriteCode);
    SaveCameras();
}

void CSettingsStore::SaveCameras() {
    SaveCameraList(CameraList);
}

void CSettingsStore::SaveCameraList(const CameraRecord* list) {
    // Every camera is written over its own key, then the index, and only then go the keys of
    // cameras the user removed: whenever the save ends, each listed camera is as it was or as
    // this save writes it. A camera whose name the registry cannot hold as a key is left out,
    // so that it cannot end the save half way; the user hears which and why, before any write.
    if (std::string report = LeftOutReport(list); !report.empty())
        AfxMessageBox(report.c_str(), MB_OK | MB_ICONEXCLAMATION);
    for (const CameraRecord* record = list; record; record = record->Next)
        if (Storable(*record))
            WriteCamera(*record);

    std::vector<uint8_t> index;
    if (!lumo::BuildCameraIndex(list, &index, Storable))
        CLumoServices::FatalSystemError(GrowIndexCode, TRUE, ERROR_NOT_ENOUGH_MEMORY);
    const bool listsNone = index.empty();
    if (!listsNone)
        Require(Profile.WriteProfileBinary(CamerasSection, "CameraIndex", index.data(),
                                           static_cast<UINT>(index.size())),
                WriteIndexCode);
    else if (!DeleteCameraIndex())
        CLumoServices::FatalError(DeleteTreeCode, RegistryError, TRUE);
    index = std::vector<uint8_t>();
    // A key goes only with a camera that this run loaded and that is no longer listed, which
    // Camera Setup's Remove alone does. Every other key stays: one the load could not take (an
    // index cut short or of another type), one a name too long for these calls holds, one that
    // someone else keeps there. A camera left out of the save is still listed, so it stays too.
    for (const std::string& name : LoadedCameraNames)
        if (lumo::CameraNameProblem(name).empty() && !NamedInList(list, name) &&
            !DeleteRemovedCameraKey(name))
            CLumoServices::FatalError(DeleteTreeCode, RegistryError, TRUE);
    // The tree itself goes with the last camera, unless something else is kept in it.
    if (listsNone && !DeleteKeyIfEmpty(""))
        CLumoServices::FatalError(DeleteTreeCode, RegistryError, TRUE);
}

CameraRecord* CSettingsStore::CamerasAsStored(const CameraRecord* list, bool storableOnly) {
    CameraRecord* copies = nullptr;
    CameraRecord** tail = &copies;
    int number = 0;
    for (const CameraRecord* record = list; record; record = record->Next) {
        if (storableOnly && !Storable(*record))
            continue;
        auto* copy = new CameraRecord;
        *tail = copy;
        tail = &copy->Next;
        copy->Number = ++number;
        copy->Name = record->Name;
        for (const CameraValue& value : CameraValues)
            CopyCameraValue(value, *record, *copy);
    }
    return copies;
}

void CSettingsStore::TakeCameras(const CameraRecord* edited) {
    SaveCameraList(edited);
    // The list a load would now give: the cameras the index lists, in its order.
    CameraRecord* stored = CamerasAsStored(edited, true);
    FreeCameras(CameraList);
    CameraList = stored;
    LoadedCameraNames.clear();
    for (const CameraRecord* record = CameraList; record; record = record->Next)
        LoadedCameraNames.push_back(record->Name);
}

void CSettingsStore::WriteCamera(const CameraRecord& record) {
    std::string section = CamerasSection + record.Name;
    for (const CameraValue& value : CameraValues)
        Require(WriteCameraValue(Profile, section.c_str(), value, record), value.WriteCode);
}

BOOL CSettingsStore::DeleteKeyTree(HKEY root, LPCSTR path) {
    char buffer[KeyPathChars];
    size_t length = path ? std::strlen(path) : 0;
    // A path that does not fit cannot be worked on.
    if (length == 0 || length >= sizeof buffer)
        return FALSE;
    std::memcpy(buffer, path, length + 1);
    return DeleteKeyTreeIn(root, buffer, length);
}
