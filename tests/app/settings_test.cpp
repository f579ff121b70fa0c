// The settings store against the real registry: every test starts with the Orvanta key removed.
#include "app_test_support.h"

#include "shell/lumo_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace apptest;

namespace {

using Settings = AppTest;

const char DefaultFormat[] = "%n: Rate: %f Received: %r";

// Ties a registry value's name to the member that holds it, so that one loop can set, save, load
// and compare the numeric globals. StatusbarFormat is a string and is handled beside the table.
struct Global {
    const char* Name;
    int32_t CLumoApp::*Member;
    int32_t Default;
    int32_t Other; // a value that is no default
};

const Global Globals[] = {
    {"AutoStart", &CLumoApp::AutoStart, 0, 1},
    {"MainX", &CLumoApp::MainX, 0, -50},
    {"MainY", &CLumoApp::MainY, 0, 40},
    {"MainCx", &CLumoApp::MainCx, 800, 1024},
    {"MainCy", &CLumoApp::MainCy, 600, 700},
    {"MainMaximized", &CLumoApp::MainMaximized, 0, 1},
    {"ShowStatusBar", &CLumoApp::ShowStatusBar, 1, 0},
    {"ShowToolBar", &CLumoApp::ShowToolBar, 1, 0},
    {"CameraFrameLess", &CLumoApp::CameraFrameLess, 0, 1},
    {"MainFrameLess", &CLumoApp::MainFrameLess, 0, 1},
    {"CameraFrameWidth", &CLumoApp::CameraFrameWidth, 1, 7},
    {"AlwaysOnTop", &CLumoApp::AlwaysOnTop, 0, 1},
    {"BgColor", &CLumoApp::BgColor, 11711154, 0x010203},
    {"TextColor", &CLumoApp::TextColor, 0, 0x0000FF},
    {"BorderColor", &CLumoApp::BorderColor, 65280, 0xFF0000},
    {"Minimize", &CLumoApp::Minimize, 0, 2},
    {"OverlapFrames", &CLumoApp::OverlapFrames, 1, 0},
    {"Alerts", &CLumoApp::Alerts, 1, 0},
    {"AlertSound", &CLumoApp::AlertSound, 0, 1},
    {"CycleSeconds", &CLumoApp::CycleSeconds, 10, 45},
    {"RecordingDays", &CLumoApp::RecordingDays, 7, 30},
    {"RecordingSpaceGB", &CLumoApp::RecordingSpaceGB, 20, 500},
};

// Camera i (1-based) with a value other than the default in every configuration field, and
// run-time state that a load must not bring back.
CameraRecord* MakeCamera(int i) {
    static const int16_t ports[] = {8080, 32767, static_cast<int16_t>(40000)};
    static const int32_t speeds[] = {1, 5, 3};
    auto* c = new CameraRecord;
    std::string n = std::to_string(i);
    c->Name = "Cam" + n;
    c->Description = i == 2 ? std::string(20000, 'd') : "Gate " + n;
    c->IpAddr = "10.0.0." + n;
    c->Port = ports[(i - 1) % 3];
    c->Username = "user" + n;
    c->Password = i == 2 ? std::string(300, 'p') : "pw \\ " + n;
    c->FlipH = 1;
    c->FlipV = 1;
    c->Speed = speeds[(i - 1) % 3];
    c->Active = 1;
    c->EmbedStatistics = 1;
    c->StatisticsTransparent = 1;
    c->StatisticsFormat = "%n %f " + n;
    c->StatisticsBgColor = 0x123456 + i;
    c->StatisticsTextColor = 0xABCDEF - i;
    c->X = 10 + i;
    c->Y = 20 + i;
    c->Cx = 320 + i;
    c->Cy = 240 + i;
    c->Maximized = 1;
    c->Record = 1;
    c->Number = 40 + i;
    c->Running = 1;
    c->WindowOpen = 1;
    c->FrameCount = 9;
    c->BytesReceived = 1234;
    c->BorderLeft = 4;
    c->Minimized = 1;
    return c;
}

void ExpectSameConfig(const CameraRecord& want, const CameraRecord& got) {
    SCOPED_TRACE(want.Name);
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Description, want.Description);
    EXPECT_EQ(got.IpAddr, want.IpAddr);
    EXPECT_EQ(got.Port, want.Port);
    EXPECT_EQ(got.Username, want.Username);
    EXPECT_TRUE(got.Password == want.Password); // not printed
    EXPECT_EQ(got.FlipH, want.FlipH);
    EXPECT_EQ(got.FlipV, want.FlipV);
    EXPECT_EQ(got.Speed, want.Speed);
    EXPECT_EQ(got.Active, want.Active);
    EXPECT_EQ(got.EmbedStatistics, want.EmbedStatistics);
    EXPECT_EQ(got.StatisticsTransparent, want.StatisticsTransparent);
    EXPECT_EQ(got.StatisticsFormat, want.StatisticsFormat);
    EXPECT_EQ(got.StatisticsBgColor, want.StatisticsBgColor);
    EXPECT_EQ(got.StatisticsTextColor, want.StatisticsTextColor);
    EXPECT_EQ(got.X, want.X);
    EXPECT_EQ(got.Y, want.Y);
    EXPECT_EQ(got.Cx, want.Cx);
    EXPECT_EQ(got.Cy, want.Cy);
    EXPECT_EQ(got.Maximized, want.Maximized);
    EXPECT_EQ(got.Record, want.Record);
}

// The pointers belong to theApp.CameraList. A load or a removal changes that list, so fetch them
// again afterwards.
std::vector<CameraRecord*> Cameras() {
    std::vector<CameraRecord*> all;
    for (CameraRecord* c = theApp.CameraList; c; c = c->Next)
        all.push_back(c);
    return all;
}

// Writes the index bytes exactly as given, which lets a test store shapes that a save would not
// produce, such as a last name without its zero byte.
void SetIndex(const std::string& bytes) {
    SetRaw("Settings\\Cameras", "CameraIndex", REG_BINARY, bytes.data(),
           static_cast<DWORD>(bytes.size()));
}

// Searches raw bytes, since a protected blob may hold zero bytes that would end a string search
// early.
bool Contains(const std::vector<BYTE>& data, const std::string& part) {
    return std::search(data.begin(), data.end(), part.begin(), part.end()) != data.end();
}

TEST_F(Settings, EmptyRegistryGivesDefaultsAndSaveAllWritesOnlyTheGlobals) {
    for (const Global& g : Globals)
        theApp.*g.Member = 12345;
    theApp.StatusbarFormat = "stale";
    AppendCamera(theApp.CameraList, MakeCamera(1));

    theApp.Store.LoadSettings();
    for (const Global& g : Globals)
        EXPECT_EQ(theApp.*g.Member, g.Default) << g.Name;
    EXPECT_EQ(theApp.StatusbarFormat, DefaultFormat);
    EXPECT_EQ(theApp.CameraList, nullptr);
    EXPECT_FALSE(KeyExists("")) << "loading wrote to the registry";

    theApp.SaveSettings(TRUE);
    for (const Global& g : Globals)
        EXPECT_EQ(GetRawDword("Settings", g.Name), static_cast<DWORD>(g.Default)) << g.Name;
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw("Settings", "StatusbarFormat", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), DefaultFormat);
    DWORD values = 0, subkeys = 0;
    ASSERT_TRUE(CountKey("Settings", &values, &subkeys));
    EXPECT_EQ(values, 24u);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Settings, SaveThenLoadKeepsEveryValueOrderAndNumbering) {
    for (const Global& g : Globals)
        theApp.*g.Member = g.Other;
    theApp.StatusbarFormat = "%n %r custom";
    for (int i = 1; i <= 3; ++i)
        AppendCamera(theApp.CameraList, MakeCamera(i));
    theApp.SaveSettings(TRUE);

    DWORD type = 0;
    std::vector<BYTE> index;
    ASSERT_TRUE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &index));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(index.begin(), index.end()), std::string("Cam1\0Cam2\0Cam3\0", 15));
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam1", "Port"), 8080u);
    // Port 40000 is held as -25536 and stored sign-extended.
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam3", "Port"), 0xFFFF9C40u);

    for (const Global& g : Globals)
        theApp.*g.Member = 0;
    theApp.StatusbarFormat.clear();
    theApp.Store.LoadSettings();
    for (const Global& g : Globals)
        EXPECT_EQ(theApp.*g.Member, g.Other) << g.Name;
    EXPECT_EQ(theApp.StatusbarFormat, "%n %r custom");

    std::vector<CameraRecord*> loaded = Cameras();
    ASSERT_EQ(loaded.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        CameraRecord* want = MakeCamera(i);
        const CameraRecord& got = *loaded[i - 1];
        ExpectSameConfig(*want, got);
        delete want;
        EXPECT_EQ(got.Number, i);
        EXPECT_EQ(FindCamera(theApp.CameraList, i), &got);
        EXPECT_EQ(got.Running, 0);
        EXPECT_EQ(got.WindowOpen, 0);
        EXPECT_EQ(got.FrameCount, 0);
        EXPECT_EQ(got.BytesReceived, 0);
        EXPECT_EQ(got.BorderLeft, 0);
        EXPECT_EQ(got.Minimized, 0);
        EXPECT_EQ(got.StatusText, nullptr);
    }
    EXPECT_EQ(loaded[2]->Port, static_cast<int16_t>(40000));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Settings, CameraValuesLoadAsStoredWithDefaultsForMissingOnes) {
    SetIndex(std::string("Low\0High\0Bare\0", 14));
    SetRawDword("Settings\\Cameras\\Low", "Port", 8080);
    SetRawDword("Settings\\Cameras\\Low", "Speed", 3);
    SetRawDword("Settings\\Cameras\\High", "Port", 0x12341F90); // low 16 bits: 8080
    SetRawDword("Settings\\Cameras\\High", "Speed", 0xFFFFFFFF);
    theApp.Store.LoadSettings();
    std::vector<CameraRecord*> loaded = Cameras();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->Port, 8080);
    EXPECT_EQ(loaded[0]->Speed, 3);
    EXPECT_EQ(loaded[1]->Port, 8080);
    EXPECT_EQ(loaded[1]->Speed, -1);

    const CameraRecord& bare = *loaded[2];
    EXPECT_EQ(bare.Name, "Bare");
    EXPECT_EQ(bare.Number, 3);
    EXPECT_EQ(bare.Description, "");
    EXPECT_EQ(bare.IpAddr, "");
    EXPECT_EQ(bare.Port, 0);
    EXPECT_EQ(bare.Username, "");
    EXPECT_TRUE(bare.Password.empty());
    EXPECT_EQ(bare.FlipH + bare.FlipV + bare.Speed + bare.Active, 0);
    EXPECT_EQ(bare.EmbedStatistics + bare.StatisticsTransparent, 0);
    EXPECT_EQ(bare.StatisticsFormat, DefaultFormat);
    EXPECT_EQ(bare.StatisticsBgColor, 11711154u);
    EXPECT_EQ(bare.StatisticsTextColor, 0u);
    EXPECT_EQ(bare.X, 0);
    EXPECT_EQ(bare.Y, 0);
    EXPECT_EQ(bare.Cx, 640);
    EXPECT_EQ(bare.Cy, 480);
    EXPECT_EQ(bare.Maximized, 0);
    EXPECT_EQ(bare.Record, 0);
}

TEST_F(Settings, NamesDifferingInCaseShareOneKey) {
    CameraRecord* first = MakeCamera(1);
    first->Name = "Door";
    first->Description = "first";
    CameraRecord* second = MakeCamera(2);
    second->Name = "DOOR";
    second->Description = "second";
    second->Port = 9000;
    AppendCamera(theApp.CameraList, first);
    AppendCamera(theApp.CameraList, second);
    theApp.Store.SaveCameras();

    DWORD values = 0, subkeys = 0;
    ASSERT_TRUE(CountKey("Settings\\Cameras", &values, &subkeys));
    EXPECT_EQ(subkeys, 1u);
    theApp.Store.LoadCameras();
    std::vector<CameraRecord*> loaded = Cameras();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->Name, "Door");
    EXPECT_EQ(loaded[1]->Name, "DOOR");
    for (CameraRecord* c : loaded) {
        EXPECT_EQ(c->Description, "second");
        EXPECT_EQ(c->Port, 9000);
    }
}

TEST_F(Settings, CameraIndexShapes) {
    struct Case {
        std::string Bytes;
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {std::string("Door\0Yard", 9), {"Door"}}, // cut inside its last name
        {std::string("g"), {}},
        {std::string(), {}},
        {std::string("Gate\0\0", 6), {"Gate", ""}},
    };
    for (const Case& c : cases) {
        SetIndex(c.Bytes);
        theApp.Store.LoadCameras();
        std::vector<std::string> names;
        for (CameraRecord* record : Cameras())
            names.push_back(record->Name);
        EXPECT_EQ(names, c.Names) << c.Bytes.size() << " bytes";
    }
    // A value of another type counts as missing.
    SetRawString("Settings\\Cameras", "CameraIndex", "Door");
    theApp.Store.LoadCameras();
    EXPECT_EQ(theApp.CameraList, nullptr);
}

TEST_F(Settings, NineHundredNinetyEightCamerasLoad) {
    std::string index;
    for (int i = 1; i <= 998; ++i)
        index += "Cam" + std::to_string(i) + '\0';
    SetIndex(index);
    theApp.Store.LoadCameras();
    std::vector<CameraRecord*> loaded = Cameras();
    ASSERT_EQ(loaded.size(), 998u);
    EXPECT_EQ(loaded.back()->Name, "Cam998");
    EXPECT_EQ(loaded.back()->Number, 998);
    EXPECT_EQ(loaded.back()->Cx, 640);
    EXPECT_TRUE(Boxes.empty());
}

// A read batch keeps the key of the section read last for the reads after it: each section
// still reads its own values, whatever it is called, and a key made again after the batch is
// read afresh.
TEST_F(Settings, ReadBatchReadsEachSectionsOwnValues) {
    SetRawDword("Settings\\Cameras\\A", "X", 1);
    SetRawDword("Settings\\Cameras\\B", "X", 2);
    {
        CWinApp::ReadBatch batch(theApp);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(theApp.GetProfileInt("Settings\\Cameras\\A", "X", 0), 1u);
            EXPECT_EQ(theApp.GetProfileInt("Settings\\cameras\\a\\", "X", 0), 1u);
            EXPECT_EQ(theApp.GetProfileInt("Settings\\Cameras\\B", "X", 0), 2u);
            EXPECT_EQ(theApp.GetProfileInt("Settings\\Cameras\\C", "X", 9), 9u);
            EXPECT_EQ(theApp.GetProfileInt("Settings\\Cameras\\B", "Y", 7), 7u);
        }
    }
    ASSERT_TRUE(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER,
                                           "Software\\Orvanta\\Lumo\\Settings\\Cameras\\B"));
    SetRawDword("Settings\\Cameras\\B", "X", 3);
    CWinApp::ReadBatch batch(theApp);
    EXPECT_EQ(theApp.GetProfileInt("Settings\\Cameras\\B", "X", 0), 3u);
}

TEST_F(Settings, TheNineHundredNinetyNinthCameraEndsTheProgram) {
    std::string index;
    for (int i = 1; i <= 999; ++i)
        index += "Cam" + std::to_string(i) + '\0';
    SetIndex(index);
    // The load ends its process, so it runs in a child, which reads the same user's registry and
    // so sees the index written here.
    ChildResult child = RunChild("load");
    EXPECT_EQ(child.ExitCode, 1u);
    ASSERT_EQ(child.Boxes.size(), 1u);
    EXPECT_EQ(child.Boxes[0].Text, "Fatal error: (261) More than 1000 camera's? Are you nuts?");
    EXPECT_EQ(child.Boxes[0].Caption, "Fatal error");
    EXPECT_EQ(child.Boxes[0].Type, FatalBoxType);
    EXPECT_EQ(child.Boxes[0].Owner, nullptr);
}

TEST_F(Settings, FramelessMainWindowLoadsWithBothBarsOff) {
    SetRawDword("Settings", "MainFrameLess", 1);
    SetRawDword("Settings", "ShowToolBar", 1);
    SetRawDword("Settings", "ShowStatusBar", 1);
    theApp.Store.LoadSettings();
    EXPECT_EQ(theApp.MainFrameLess, 1);
    EXPECT_EQ(theApp.ShowToolBar, 0);
    EXPECT_EQ(theApp.ShowStatusBar, 0);
}

// These live outside the test so that the hook function can reach them. They keep their content
// between calls, so the test clears the list before each save it looks at.
std::vector<BOOL> FrameModeCalls;
bool HiddenWhileRestoring = false;

// Stands in for the main window's frame switching: TRUE asks for the frame back, FALSE for
// frameless again.
void RecordFrameMode(BOOL restoreFrame) {
    FrameModeCalls.push_back(restoreFrame);
    if (restoreFrame) {
        // As the framed window's move and size handling would.
        theApp.MainX = 321;
        // The window must be hidden while its frame returns, or the change would flash on the
        // screen. The 321 set above is a mark that reaches the registry only if the save writes
        // MainX after this call.
        HiddenWhileRestoring = !::IsWindowVisible(theApp.m_pMainWnd->GetSafeHwnd());
    }
}

TEST_F(Settings, FramelessSaveRestoresTheFrameBeforeWriting) {
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    ::ShowWindow(main.GetSafeHwnd(), SW_SHOW);
    theApp.m_pMainWnd = &main;
    theApp.ApplyMainFrameModeHook = RecordFrameMode;
    theApp.Store.LoadSettings();
    theApp.MainFrameLess = 1;
    FrameModeCalls.clear();

    theApp.SaveSettings(TRUE); // "Save all": frameless and visible again afterwards
    EXPECT_EQ(FrameModeCalls, (std::vector<BOOL>{TRUE, FALSE}));
    EXPECT_TRUE(HiddenWhileRestoring);
    EXPECT_TRUE(::IsWindowVisible(main.GetSafeHwnd()));
    EXPECT_EQ(GetRawDword("Settings", "MainX"), 321u);
    EXPECT_EQ(GetRawDword("Settings", "ShowToolBar"), 0u);
    EXPECT_EQ(GetRawDword("Settings", "ShowStatusBar"), 0u);
    EXPECT_EQ(GetRawDword("Settings", "MainFrameLess"), 1u);

    FrameModeCalls.clear();
    theApp.SaveSettings(FALSE); // "Exit and save": stays hidden
    EXPECT_EQ(FrameModeCalls, (std::vector<BOOL>{TRUE}));
    EXPECT_FALSE(::IsWindowVisible(main.GetSafeHwnd()));

    theApp.MainFrameLess = 0;
    FrameModeCalls.clear();
    theApp.SaveSettings(TRUE);
    EXPECT_TRUE(FrameModeCalls.empty());
}

TEST_F(Settings, PasswordsAreStoredProtected) {
    const std::string secret = "Gate-7ecret";
    CameraRecord* camera = MakeCamera(1);
    camera->Password = secret;
    AppendCamera(theApp.CameraList, camera);
    theApp.Store.SaveCameras();

    DWORD type = 0;
    std::vector<BYTE> blob;
    ASSERT_TRUE(GetRaw("Settings\\Cameras\\Cam1", "Password", &type, &blob));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_FALSE(Contains(blob, secret));
    EXPECT_FALSE(Contains(blob, "7ecret"));
    theApp.Store.LoadCameras();
    ASSERT_NE(theApp.CameraList, nullptr);
    EXPECT_TRUE(theApp.CameraList->Password == secret);

    // Blobs that do not unprotect give the empty password; the rest of the camera loads.
    const std::vector<BYTE> cut(blob.begin(), blob.begin() + blob.size() / 2);
    const std::vector<BYTE> bad[] = {cut, {1, 2, 3, 4, 5}, {}};
    for (const std::vector<BYTE>& b : bad) {
        SetRaw("Settings\\Cameras\\Cam1", "Password", REG_BINARY, b.data(),
               static_cast<DWORD>(b.size()));
        theApp.Store.LoadCameras();
        ASSERT_NE(theApp.CameraList, nullptr);
        EXPECT_TRUE(theApp.CameraList->Password.empty()) << b.size() << " bytes";
        EXPECT_EQ(theApp.CameraList->IpAddr, "10.0.0.1");
    }
}

TEST_F(Settings, PlainPasswordIsReadAndSavedBackProtected) {
    SetIndex(std::string("Old\0", 4));
    SetRawString("Settings\\Cameras\\Old", "Password", "plain pw");
    theApp.Store.LoadCameras();
    ASSERT_NE(theApp.CameraList, nullptr);
    EXPECT_TRUE(theApp.CameraList->Password == "plain pw");

    theApp.Store.SaveCameras();
    DWORD type = 0;
    std::vector<BYTE> blob;
    ASSERT_TRUE(GetRaw("Settings\\Cameras\\Old", "Password", &type, &blob));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_FALSE(Contains(blob, "plain pw"));
    theApp.Store.LoadCameras();
    ASSERT_NE(theApp.CameraList, nullptr);
    EXPECT_TRUE(theApp.CameraList->Password == "plain pw");
}

const char UnreadCameras[] = "Some cameras in the settings could not be read, so they are not in "
                             "the camera list. Their settings are kept as they are.";

// Keys good, Cam2, Cam3 and Cam4, each with an address and a port of its own.
void StoreFourCameras() {
    int i = 0;
    for (const char* name : {"good", "Cam2", "Cam3", "Cam4"}) {
        ++i;
        SetRawString(std::string("Settings\\Cameras\\") + name, "IpAddr",
                     "10.0.0." + std::to_string(i));
        SetRawDword(std::string("Settings\\Cameras\\") + name, "Port", 8000 + i);
    }
}

void ExpectFourCamerasKept() {
    int i = 0;
    for (const char* name : {"good", "Cam2", "Cam3", "Cam4"}) {
        ++i;
        const std::string key = std::string("Settings\\Cameras\\") + name;
        DWORD type = 0;
        std::vector<BYTE> address;
        ASSERT_TRUE(GetRaw(key, "IpAddr", &type, &address)) << name;
        EXPECT_STREQ(reinterpret_cast<const char*>(address.data()),
                     ("10.0.0." + std::to_string(i)).c_str());
        EXPECT_EQ(GetRawDword(key, "Port"), 8000u + i) << name;
    }
}

std::vector<std::string> CameraNames() {
    std::vector<std::string> names;
    for (const CameraRecord* c = theApp.CameraList; c; c = c->Next)
        names.push_back(c->Name);
    return names;
}

// An index cut short or stored as something else loads what it can and deletes no camera: the
// cameras it does not name stay as they are, and the start says so once.
TEST_F(Settings, ACutOrMistypedIndexLoadsWhatItCanAndDeletesNoCamera) {
    const DWORD number = 7;
    struct Case {
        const char* What;
        DWORD Type;
        std::string Bytes;
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {"cut inside its last name",
         REG_BINARY,
         std::string("good\0Cam2\0Cam", 13),
         {"good", "Cam2"}},
        {"one byte", REG_BINARY, "g", {}},
        {"empty", REG_BINARY, "", {}},
        {"a string", REG_SZ, std::string("good\0", 5), {}},
        {"a number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        RemoveOrvantaKey();
        StoreFourCameras();
        SetRaw("Settings\\Cameras", "CameraIndex", c.Type, c.Bytes.data(),
               static_cast<DWORD>(c.Bytes.size()));
        Boxes.clear();
        theApp.Store.LoadSettings();
        EXPECT_EQ(CameraNames(), c.Names);
        EXPECT_EQ(BoxTexts(Boxes), std::vector<std::string>{UnreadCameras});
        for (const MessageBoxCall& box : Boxes)
            EXPECT_EQ(box.Type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));

        // "Save all", twice: nothing is deleted and nothing more is said.
        Boxes.clear();
        theApp.SaveSettings(TRUE);
        theApp.SaveSettings(TRUE);
        EXPECT_TRUE(Boxes.empty());
        ExpectFourCamerasKept();
        theApp.Store.LoadSettings();
        EXPECT_EQ(CameraNames(), c.Names);
        ExpectFourCamerasKept();
    }
    // An index of another type is not the save's to remove while it lists no camera.
    DWORD type = 0;
    std::vector<BYTE> index;
    ASSERT_TRUE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &index));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

// A save deletes the key of a camera that this run loaded and the user then removed, and no
// other: not a key the index does not name, nor one of a camera added and removed again.
TEST_F(Settings, ASaveDeletesOnlyTheKeysOfCamerasRemovedSinceTheLoad) {
    AppendCamera(theApp.CameraList, MakeCamera(1));
    CameraRecord* nested = MakeCamera(2);
    nested->Name = "Yard\\East";
    AppendCamera(theApp.CameraList, nested);
    theApp.Store.SaveCameras();
    SetRawDword("Settings\\Cameras\\CAM1", "Old", 1);        // Cam1's key in other letters
    SetRawDword("Settings\\Cameras\\Stale\\Deeper", "X", 1); // named by no index
    SetRawDword("Settings\\Cameras\\Yard\\Old", "X", 2);     // beside a nested camera
    SetRawDword("Settings\\Cameras\\Spare", "X", 3);
    theApp.Store.LoadSettings();
    EXPECT_EQ(BoxTexts(Boxes), std::vector<std::string>{UnreadCameras});
    ASSERT_EQ(CameraNames(), (std::vector<std::string>{"Cam1", "Yard\\East"}));

    // A camera of a name no load gave, removed again before the save, is not the user's removal
    // of that key.
    CameraRecord* added = MakeCamera(3);
    added->Name = "Spare";
    AppendCamera(theApp.CameraList, added);
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Spare"));
    theApp.SaveSettings(TRUE);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam1", "X"), 11u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam1", "Old"), 1u); // the same key, not a new one
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Yard\\East", "X"), 12u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Stale\\Deeper", "X"), 1u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Yard\\Old", "X"), 2u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Spare", "X"), 3u);

    // Removed: the nested camera's key goes, the key it was nested in stays for its other key;
    // with the last camera the index goes, and the tree stays for the keys it still holds.
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Yard\\East"));
    theApp.SaveSettings(TRUE);
    EXPECT_FALSE(KeyExists("Settings\\Cameras\\Yard\\East"));
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Yard\\Old", "X"), 2u);
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Cam1"));
    theApp.SaveSettings(TRUE);
    EXPECT_FALSE(KeyExists("Settings\\Cameras\\Cam1"));
    DWORD type = 0;
    std::vector<BYTE> index;
    EXPECT_FALSE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &index));
    DWORD values = 0, subkeys = 0;
    ASSERT_TRUE(CountKey("Settings\\Cameras", &values, &subkeys));
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(subkeys, 3u); // Stale, Yard, Spare
}

TEST_F(Settings, RemovingEveryCameraLeavesNoCameraKey) {
    AppendCamera(theApp.CameraList, MakeCamera(1));
    CameraRecord* outer = MakeCamera(2);
    outer->Name = "Yard";
    AppendCamera(theApp.CameraList, outer);
    CameraRecord* nested = MakeCamera(3);
    nested->Name = "Yard\\East\\Gate";
    AppendCamera(theApp.CameraList, nested);
    theApp.Store.SaveCameras();
    theApp.Store.LoadSettings();
    EXPECT_TRUE(Boxes.empty());

    // A camera that others are nested in loses its values and keeps its key for them.
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Yard"));
    theApp.SaveSettings(TRUE);
    DWORD values = 0, subkeys = 0;
    ASSERT_TRUE(CountKey("Settings\\Cameras\\Yard", &values, &subkeys));
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Yard\\East\\Gate", "X"), 13u);

    // The rest removed: no key of a camera is left, nor the tree.
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Yard\\East\\Gate"));
    ASSERT_TRUE(RemoveCamera(theApp.CameraList, "Cam1"));
    theApp.SaveSettings(TRUE);
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
    EXPECT_TRUE(KeyExists("Settings"));
    theApp.Store.LoadSettings();
    EXPECT_EQ(theApp.CameraList, nullptr);
    EXPECT_TRUE(Boxes.empty());
}

// Keys too long for the registry's ANSI calls (a settings file from elsewhere): a camera such a
// key names is left out of the save, and neither it nor a tree too deep to name goes, nor does
// any save end the program.
TEST_F(Settings, KeysTooLongForTheCallsNeitherEndTheSaveNorGo) {
    const std::string longest(255, 'n');
    const std::string level(200, 'k');
    CreateNestedKey("Settings\\Cameras", {longest});
    CreateNestedKey("Settings\\Cameras", {level, level, level});
    SetRawString("Settings\\Cameras\\good", "IpAddr", "10.0.0.1");
    SetIndex("good" + std::string(1, '\0') + longest + '\0');
    const std::string leftOut =
        "Camera \"" + longest +
        "\" cannot be kept in the settings and was not saved: The camera name is 255 "
        "characters long; the settings can keep names of at most 220 characters.";
    // The second save's load finds the long key no longer listed.
    const std::vector<std::string> boxes[] = {{UnreadCameras, leftOut}, {UnreadCameras}};
    for (const std::vector<std::string>& expected : boxes) {
        ChildResult child = RunChild("save", "0");
        EXPECT_EQ(child.ExitCode, 0u);
        EXPECT_EQ(BoxTexts(child.Boxes), expected);
        EXPECT_TRUE(KeyExists("Settings\\Cameras\\good"));
        DWORD values = 0, subkeys = 0;
        ASSERT_TRUE(CountKey("Settings\\Cameras", &values, &subkeys));
        EXPECT_EQ(subkeys, 3u);
    }
}

// A stored port is saved as it was read, whatever its high bits; one the user changed is saved
// as changed.
TEST_F(Settings, AStoredPortIsSavedBackAsItWasRead) {
    const DWORD ports[] = {70000, 0x12341F90, 0, 0xFFFF9C40, 8080, 65536, 0xFFFFFFFF};
    std::string index;
    for (size_t i = 0; i < std::size(ports); ++i) {
        const std::string name = "Cam" + std::to_string(i);
        index += name + '\0';
        SetRawDword("Settings\\Cameras\\" + name, "Port", ports[i]);
    }
    SetIndex(index);
    theApp.Store.LoadCameras();
    ASSERT_EQ(Cameras().size(), std::size(ports));
    EXPECT_EQ(Cameras()[0]->Port, 4464); // its low 16 bits
    theApp.Store.SaveCameras();
    for (size_t i = 0; i < std::size(ports); ++i)
        EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam" + std::to_string(i), "Port"), ports[i]) << i;

    // Changed as Camera Setup changes it, to another port or to the low 16 bits of the stored.
    theApp.Store.LoadCameras();
    Cameras()[0]->Port = 9000;
    Cameras()[1]->Port = 30000;
    theApp.Store.SaveCameras();
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam0", "Port"), 9000u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam1", "Port"), 30000u);
}

TEST_F(Settings, ValuesOfTheWrongTypeOrSizeGiveDefaults) {
    SetRawString("Settings", "AutoStart", "1");
    const WORD shortValue = 5;
    SetRaw("Settings", "MainCx", REG_DWORD, &shortValue, sizeof shortValue);
    const ULONGLONG wide = 7;
    SetRaw("Settings", "MainCy", REG_QWORD, &wide, sizeof wide);
    SetRawDword("Settings", "StatusbarFormat", 3);
    SetIndex(std::string("Cam\0", 4));
    SetRaw("Settings\\Cameras\\Cam", "Description", REG_BINARY, "abc", 3);
    SetRawString("Settings\\Cameras\\Cam", "Cx", "1024");
    SetRawDword("Settings\\Cameras\\Cam", "Password", 1234);
    theApp.Store.LoadSettings();
    EXPECT_EQ(theApp.AutoStart, 0);
    EXPECT_EQ(theApp.MainCx, 800);
    EXPECT_EQ(theApp.MainCy, 600);
    EXPECT_EQ(theApp.StatusbarFormat, DefaultFormat);
    ASSERT_NE(theApp.CameraList, nullptr);
    EXPECT_EQ(theApp.CameraList->Description, "");
    EXPECT_EQ(theApp.CameraList->Cx, 640);
    EXPECT_TRUE(theApp.CameraList->Password.empty());

    // Strings: a missing zero byte loses nothing, a long one comes back whole, and so do those
    // just around the size of a value's first read.
    SetRaw("Settings", "StatusbarFormat", REG_SZ, "%n %f", 5);
    for (size_t length : {100000, 254, 255, 256, 257}) {
        const std::string text(length, 'w');
        SetRawString("Settings\\Cameras\\Cam", "Description", text);
        theApp.Store.LoadSettings();
        EXPECT_EQ(theApp.StatusbarFormat, "%n %f");
        ASSERT_NE(theApp.CameraList, nullptr);
        EXPECT_EQ(theApp.CameraList->Description, text) << length;
    }
}

// The full screen's cycling interval: 3 to 600 seconds; none at all is the default.
TEST_F(Settings, ACycleIntervalOutOfRangeIsBroughtIntoIt) {
    const struct {
        DWORD Stored;
        int32_t Loaded;
    } cases[] = {{2, 3}, {601, 600}, {0, 10}, {0xFFFFFFFF, 10}, {0x7FFFFFFF, 600}, {30, 30}};
    for (const auto& c : cases) {
        SetRawDword("Settings", "CycleSeconds", c.Stored);
        theApp.Store.LoadSettings();
        EXPECT_EQ(theApp.CycleSeconds, c.Loaded) << c.Stored;
    }
    SetRawString("Settings", "CycleSeconds", "30");
    theApp.Store.LoadSettings();
    EXPECT_EQ(theApp.CycleSeconds, 10);
}

TEST_F(Settings, DeleteKeyTree) {
    const std::string cameras = "Software\\Orvanta\\Lumo\\Settings\\Cameras\\";
    EXPECT_TRUE(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER, cameras.c_str())); // missing

    SetRawDword("Settings\\Cameras\\A\\B\\C", "X", 1);
    SetRawDword("Settings\\Cameras\\A\\B2", "X", 1);
    SetRawDword("Settings\\Cameras\\Z", "X", 1);
    SetRawDword("Settings\\Cameras", "CameraIndex", 1);
    SetRawDword("Settings\\Keep", "X", 1);
    EXPECT_TRUE(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER, cameras.c_str()));
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
    EXPECT_TRUE(KeyExists("Settings\\Keep"));

    // Without the trailing backslash too.
    SetRawDword("Settings\\Cameras\\A\\B", "X", 1);
    EXPECT_TRUE(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER,
                                           "Software\\Orvanta\\Lumo\\Settings\\Cameras"));
    EXPECT_FALSE(KeyExists("Settings\\Cameras"));
}

TEST_F(Settings, DeleteKeyTreeFailsOnTreesItCannotName) {
    const std::string cameras = "Software\\Orvanta\\Lumo\\Settings\\Cameras\\";
    // Deeper than the ANSI registry calls can name: the tree stays and the delete fails.
    const std::string level(200, 'k');
    CreateNestedKey("Settings\\Cameras", {level, level, level});
    EXPECT_FALSE(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER, cameras.c_str()));
    EXPECT_TRUE(KeyExists("Settings\\Cameras\\" + level));
    ASSERT_EQ(::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvanta\\Lumo\\Settings"),
              ERROR_SUCCESS);

    // A subkey named in Unicode that the ANSI code page cannot spell: the delete must end.
    const wchar_t wideName[] = L"Software\\Orvanta\\Lumo\\Settings\\Cameras\\\x4E2D\x6587";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, wideName, 0, nullptr, 0, KEY_WRITE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    char ansi[16] = "";
    wchar_t back[16] = L"";
    ::WideCharToMultiByte(CP_ACP, 0, L"\x4E2D\x6587", -1, ansi, sizeof ansi, nullptr, nullptr);
    ::MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 16);
    bool spellable = std::wcscmp(back, L"\x4E2D\x6587") == 0;
    EXPECT_EQ(theApp.Store.DeleteKeyTree(HKEY_CURRENT_USER, cameras.c_str()),
              spellable ? TRUE : FALSE);
    EXPECT_EQ(KeyExists("Settings\\Cameras"), !spellable);
}

// Turn 1 gives Cam1 to Cam50 and turn 2 gives Cam2 to Cam51, so the start number is the turn
// itself.
std::string IndexOfTurn(int turn) {
    std::string index;
    for (int i = 0; i < SaveTurnCameras; ++i)
        index += "Cam" + std::to_string(turn + i) + '\0';
    return index;
}

// Every value of a camera as the test compares them.
std::vector<std::string> Values(const CameraRecord& c) {
    auto n = [](int64_t value) { return std::to_string(value); };
    return {c.Description,
            c.IpAddr,
            n(c.Port),
            c.Username,
            c.Password,
            n(c.FlipH),
            n(c.FlipV),
            n(c.Speed),
            n(c.Active),
            n(c.EmbedStatistics),
            n(c.StatisticsTransparent),
            c.StatisticsFormat,
            n(c.StatisticsBgColor),
            n(c.StatisticsTextColor),
            n(c.X),
            n(c.Y),
            n(c.Cx),
            n(c.Cy),
            n(c.Maximized),
            n(c.Record)};
}

// A save ended at any moment (the process killed, the power gone) leaves the index naming one
// of the two lists and every camera it names whole: each value as it was or as that save
// writes it, none missing.
TEST_F(Settings, ASaveKilledAtAnyMomentLeavesEveryListedCameraWhole) {
    MakeSaveTurn(1, &theApp.CameraList);
    theApp.Store.SaveCameras();
    const std::string eventName = "LumoTestSaveBegun" + std::to_string(::GetCurrentProcessId());
    HANDLE begun = ::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(begun, nullptr);
    for (DWORD killAfterMs : {0u, 3u, 8u, 15u, 25u, 40u, 60u, 90u, 140u, 220u}) {
        SCOPED_TRACE("killed " + std::to_string(killAfterMs) + " ms into the saves");
        ::ResetEvent(begun);
        PROCESS_INFORMATION child = {};
        std::string boxLog;
        ASSERT_TRUE(StartRecorded("", "--child=save-by-turns " + eventName, &child, &boxLog));
        EXPECT_EQ(::WaitForSingleObject(begun, 30000), WAIT_OBJECT_0);
        ::Sleep(killAfterMs); // the moment of the end, not a wait for anything
        ::TerminateProcess(child.hProcess, 9);
        EXPECT_EQ(::WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        ::DeleteFileA(boxLog.c_str());

        DWORD type = 0;
        std::vector<BYTE> index;
        ASSERT_TRUE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &index));
        const std::string names(index.begin(), index.end());
        ASSERT_TRUE(names == IndexOfTurn(1) || names == IndexOfTurn(2)) << names;
        theApp.Store.LoadCameras();
        std::vector<CameraRecord*> loaded = Cameras();
        ASSERT_EQ(loaded.size(), static_cast<size_t>(SaveTurnCameras));
        for (const CameraRecord* got : loaded) {
            SCOPED_TRACE(got->Name);
            DWORD values = 0, subkeys = 0;
            ASSERT_TRUE(CountKey("Settings\\Cameras\\" + got->Name, &values, &subkeys));
            EXPECT_EQ(values, 20u);
            const int number = std::stoi(got->Name.substr(3));
            CameraRecord* first = SaveTurnCamera(1, number);
            CameraRecord* second = SaveTurnCamera(2, number);
            const std::vector<std::string> now = Values(*got);
            const std::vector<std::string> was = Values(*first);
            const std::vector<std::string> saved = Values(*second);
            delete first;
            delete second;
            for (size_t field = 0; field < now.size(); ++field) {
                const bool fromATurn = (number <= SaveTurnCameras && now[field] == was[field]) ||
                                       (number >= 2 && now[field] == saved[field]);
                EXPECT_TRUE(fromATurn) << "field " << field << ": " << now[field];
            }
        }
    }
    ::CloseHandle(begun);
}

// A name in the stored list that the registry cannot hold as a key: that camera is left out of
// the save with a message, every other camera is saved as ever.
TEST_F(Settings, ACameraTheRegistryCannotHoldIsLeftOutOfTheSaveAndTheRestAreKept) {
    AppendCamera(theApp.CameraList, MakeCamera(1));
    AppendCamera(theApp.CameraList, MakeCamera(2));
    theApp.Store.SaveCameras();
    const std::string tooLong(300, 'n');
    SetIndex("Cam1" + std::string(1, '\0') + tooLong + '\0' + "\\Back" + '\0' + '\0' + "Cam2" +
             '\0' + "Side\\\\Gate" + '\0');
    ChildResult child = RunChild("save", "0");
    EXPECT_EQ(child.ExitCode, 0u);
    ASSERT_EQ(child.Boxes.size(), 1u);
    EXPECT_EQ(child.Boxes[0].Text,
              "Camera \"" + tooLong +
                  "\" cannot be kept in the settings and was not saved: The camera name is 300 "
                  "characters long; the settings can keep names of at most 220 characters.\n"
                  "Camera \"\\Back\" cannot be kept in the settings and was not saved: A camera "
                  "name cannot begin or end with a backslash (\\).\n"
                  "Camera \"\" cannot be kept in the settings and was not saved: A camera needs a "
                  "name.\n"
                  "Camera \"Side\\\\Gate\" cannot be kept in the settings and was not saved: A "
                  "camera name cannot hold two backslashes (\\\\) in a row.");
    EXPECT_EQ(child.Boxes[0].Type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    DWORD type = 0;
    std::vector<BYTE> index;
    ASSERT_TRUE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &index));
    EXPECT_EQ(std::string(index.begin(), index.end()), std::string("Cam1\0Cam2\0", 10));
    theApp.Store.LoadCameras();
    std::vector<CameraRecord*> loaded = Cameras();
    ASSERT_EQ(loaded.size(), 2u);
    for (int i = 1; i <= 2; ++i) {
        CameraRecord* want = MakeCamera(i);
        ExpectSameConfig(*want, *loaded[i - 1]);
        delete want;
    }
}

// Each failing profile write, in the order SaveSettings writes, with its code: the globals,
// StatusbarFormat, the later values, RecordingFolder, the values of one camera, then
// CameraIndex.
TEST_F(Settings, EveryFailingWriteEndsTheProgramWithItsCode) {
    const int codes[] = {342, 345, 348, 351, 354, 357, 360, 363, 366, 369, 372, 375, 378, 381, 384,
                         387, 390, 393, 811, 814, 817, 396, 399, 402, 475, 478, 481, 484, 487, 490,
                         493, 496, 499, 502, 505, 508, 511, 514, 517, 520, 523, 526, 529, 532, 464};
    for (size_t write = 1; write <= std::size(codes); ++write) {
        RemoveOrvantaKey();
        SetIndex(std::string("Cam\0", 4));
        ChildResult child = RunChild("save", std::to_string(write));
        SCOPED_TRACE("write " + std::to_string(write));
        EXPECT_EQ(child.ExitCode, 1u);
        ASSERT_EQ(child.Boxes.size(), 1u);
        EXPECT_EQ(child.Boxes[0].Text,
                  "Fatal error: (" + std::to_string(codes[write - 1]) + ") Registry error");
        EXPECT_EQ(child.Boxes[0].Caption, "Fatal error");
    }
    // What was written before the failure stays: the camera's values, and the index as it was.
    EXPECT_EQ(GetRawDword("Settings", "OverlapFrames"), 1u);
    EXPECT_EQ(GetRawDword("Settings\\Cameras\\Cam", "Maximized"), 0u);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw("Settings\\Cameras", "CameraIndex", &type, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("Cam\0", 4));
}

// Failures the registry itself makes, not the test seam.
TEST_F(Settings, RegistryRefusalsAreFatal) {
    struct Case {
        const char* What;
        void (*Prepare)();
        const char* Text;
    };
    const Case cases[] = {
        {"profile key volatile: Settings cannot be made",
         [] {
             HKEY key = nullptr;
             ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Lumo", 0, nullptr,
                                         REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                       ERROR_SUCCESS);
             ::RegCloseKey(key);
         },
         "Fatal error: (342) Registry error"},
        {"Cameras volatile: a camera's key cannot be made below it",
         [] {
             HKEY key = nullptr;
             ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER,
                                         "Software\\Orvanta\\Lumo\\Settings\\Cameras", 0, nullptr,
                                         REG_OPTION_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                       ERROR_SUCCESS);
             ::RegSetValueExA(key, "CameraIndex", 0, REG_BINARY,
                              reinterpret_cast<const BYTE*>("Cam"), 4);
             ::RegCloseKey(key);
         },
         "Fatal error: (475) Registry error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        RemoveOrvantaKey();
        c.Prepare();
        ChildResult child = RunChild("save", "0");
        EXPECT_EQ(child.ExitCode, 1u);
        ASSERT_EQ(child.Boxes.size(), 1u);
        EXPECT_EQ(child.Boxes[0].Text, c.Text);
    }
}

} // namespace
