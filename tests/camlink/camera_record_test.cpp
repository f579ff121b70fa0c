#include "camlink/camera_record.h"
#include "camlink/status_text.h"

#include <gtest/gtest.h>

namespace {

// The record comes back unlinked and belongs to the caller until AppendCamera takes it.
CameraRecord* Make(const char* name, int number) {
    auto* record = new CameraRecord;
    record->Name = name;
    record->Number = number;
    return record;
}

// A port is judged as the settings hold it: the stored DWORD while Port is still its low 16
// bits, else Port as the setup dialog set it.
TEST(CameraAddress, NoAddressAndPortsOutOfRangeHaveTheirReason) {
    struct Case {
        const char* Host;
        int16_t Port;
        uint32_t StoredPort;
        const char* Reason; // null: it can be connected to
    };
    const Case cases[] = {
        {"10.0.0.1", 1, 0, nullptr},
        {"cam.example", 32767, 32767, nullptr},
        {"", 8080, 0,
         "No IP address or host name is set for this camera; enter one in Camera Setup"},
        {"", 0, 0, "No IP address or host name is set for this camera; enter one in Camera Setup"},
        {"10.0.0.1", 0, 0, "Port 0 is out of range (1 to 32767)"},
        {"10.0.0.1", -1, 0, "Port 65535 is out of range (1 to 32767)"},
        {"10.0.0.1", INT16_MIN, 0, "Port 32768 is out of range (1 to 32767)"},
        {"10.0.0.1", 4464, 70000, "Port 70000 is out of range (1 to 32767)"},
        {"10.0.0.1", 8080, 0x12341F90, "Port 305405840 is out of range (1 to 32767)"},
        {"10.0.0.1", 0, 65536, "Port 65536 is out of range (1 to 32767)"},
        {"10.0.0.1", -25536, 0xFFFF9C40, "Port 4294941760 is out of range (1 to 32767)"},
        {"10.0.0.1", 9000, 70000, nullptr}, // changed in the setup dialog
    };
    for (const Case& c : cases) {
        CameraRecord record;
        record.IpAddr = c.Host;
        record.Port = c.Port;
        record.StoredPort = c.StoredPort;
        char reason[128] = "untouched";
        EXPECT_EQ(AddressProblem(record, reason, sizeof reason), c.Reason != nullptr)
            << c.Host << ":" << c.Port << "/" << c.StoredPort;
        EXPECT_STREQ(reason, c.Reason ? c.Reason : "untouched");
    }
}

TEST(CameraList, AppendFindRemoveFree) {
    CameraRecord* list = nullptr;
    // A null head is an empty list: finding gives null and removing gives false.
    EXPECT_EQ(FindCamera(list, 0), nullptr);
    EXPECT_EQ(FindCamera(list, 1), nullptr);
    EXPECT_FALSE(RemoveCamera(list, "a"));

    AppendCamera(list, Make("a", 1));
    AppendCamera(list, Make("b", 2));
    AppendCamera(list, Make("c", 3));
    // Fatal on failure, because the next line dereferences the result.
    ASSERT_NE(FindCamera(list, 2), nullptr);
    EXPECT_EQ(FindCamera(list, 2)->Name, "b");
    EXPECT_EQ(FindCamera(list, 4), nullptr);
    // A camera added by the setup dialog has number 0 until the list is reloaded.
    AppendCamera(list, Make("new", 0));
    // Number 0 is looked up like any other number; it gave null above only because the list was
    // empty.
    EXPECT_EQ(FindCamera(list, 0)->Name, "new");
    // Appending goes to the tail, so the order is now a, b, c, new.
    EXPECT_EQ(list->Next->Next->Next->Name, "new");

    EXPECT_TRUE(RemoveCamera(list, "a")); // the head
    // Removing the head has to move the caller's own pointer, or list would point at a deleted
    // record.
    EXPECT_EQ(list->Name, "b");
    EXPECT_TRUE(RemoveCamera(list, "new")); // the tail
    EXPECT_EQ(list->Next->Next, nullptr);
    EXPECT_FALSE(RemoveCamera(list, "B")); // names compare exactly here

    // Freeing also nulls the head, which makes the second call below an ordinary call on an empty
    // list.
    FreeCameras(list);
    EXPECT_EQ(list, nullptr);
    FreeCameras(list);
}

// The copy that takes a hung worker's place keeps everything the user set and the window's
// place and counts; the run-time links stay with the original, which leaves the list.
TEST(CameraList, ReplaceKeepsSettingsPlaceAndCountsNotRunTimeLinks) {
    CameraRecord* list = nullptr;
    AppendCamera(list, Make("a", 1));
    CameraRecord* hung = Make("Gate", 2);
    AppendCamera(list, hung);
    AppendCamera(list, Make("c", 3));
    hung->Description = "back door";
    hung->IpAddr = "10.0.0.7";
    hung->Username = "admin";
    hung->Password = "secret";
    // Out of range on purpose: the copy must carry a bad port over unchanged rather than correct
    // it.
    hung->Port = -1;
    hung->FlipV = 1;
    hung->FlipH = 1;
    hung->Active = 1;
    hung->EmbedStatistics = 1;
    hung->StatisticsTransparent = 1;
    hung->StatisticsFormat = "%n %f";
    hung->StatisticsBgColor = 0x123456;
    hung->StatisticsTextColor = 0xFEDCBA;
    hung->Speed = 5;
    hung->X = 10;
    hung->Y = 20;
    hung->Cx = 320;
    hung->Cy = 240;
    hung->BorderLeft = 4;
    hung->BorderRight = 4;
    hung->BorderTop = 23;
    hung->BorderBottom = 4;
    hung->Maximized = 1;
    hung->FrameCount = 77;
    hung->PrevFrameCount = 70;
    // Needs more than 32 bits, so a copy through a narrower type would show.
    hung->BytesReceived = int64_t{1} << 40;
    hung->PrevBytesReceived = 99;
    // From here on come the run-time values, which the copy must not inherit.
    hung->Running = 1;
    hung->WindowOpen = 1;
    hung->StatusText = "Stopping...";

    // The copy takes the hung record's position between "a" and "c"; the hung record is unlinked
    // but not deleted.
    CameraRecord* copy = ReplaceCamera(list, hung);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, hung);
    EXPECT_EQ(list->Next, copy);
    EXPECT_EQ(copy->Next->Name, "c");
    // With its link cleared, the original can no longer reach records that the list may free.
    EXPECT_EQ(hung->Next, nullptr);
    const CameraSettings& kept = *copy;
    const CameraSettings& set = *hung;
    EXPECT_EQ(kept.Name, "Gate");
    EXPECT_EQ(kept.Description, set.Description);
    EXPECT_EQ(kept.IpAddr, set.IpAddr);
    EXPECT_EQ(kept.Username, set.Username);
    EXPECT_EQ(kept.Password, set.Password);
    EXPECT_EQ(kept.Port, -1);
    // Five flags of 1 each, so the sum falls short if one is lost.
    EXPECT_EQ(kept.FlipV + kept.FlipH + kept.Active + kept.EmbedStatistics +
                  kept.StatisticsTransparent,
              5);
    EXPECT_EQ(kept.StatisticsFormat, "%n %f");
    EXPECT_EQ(kept.StatisticsBgColor, 0x123456u);
    EXPECT_EQ(kept.StatisticsTextColor, 0xFEDCBAu);
    EXPECT_EQ(copy->Number, 2);
    EXPECT_EQ(copy->Speed, 5);
    EXPECT_EQ(copy->X + copy->Y + copy->Cx + copy->Cy + copy->Maximized, 10 + 20 + 320 + 240 + 1);
    // 4 + 4 + 23 + 4.
    EXPECT_EQ(copy->BorderLeft + copy->BorderRight + copy->BorderTop + copy->BorderBottom, 35);
    EXPECT_EQ(copy->FrameCount, 77);
    EXPECT_EQ(copy->PrevFrameCount, 70);
    EXPECT_EQ(copy->BytesReceived, int64_t{1} << 40);
    EXPECT_EQ(copy->PrevBytesReceived, 99);
    EXPECT_EQ(copy->Running, 0);
    EXPECT_EQ(copy->WindowOpen, 0);
    EXPECT_EQ(copy->StatusText, nullptr);

    CameraRecord* stranger = Make("x", 9);
    // A record that is not in the list yields null and stays with the caller.
    EXPECT_EQ(ReplaceCamera(list, stranger), nullptr);
    delete stranger;
    // No longer in the list, so FreeCameras below would not reach it.
    delete hung;
    FreeCameras(list);
}

TEST(StatusText, ReportsAreOwnedConstantsAreNot) {
    int live = LiveReportTexts();
    const char* report = NewReportText("Gate", "Jpeg image end != FFD9").release();
    EXPECT_STREQ(report, "Camera \"Gate\" stopped:\nJpeg image end != FFD9\n");
    EXPECT_TRUE(IsReportText(report));
    EXPECT_FALSE(IsReportText(StatusStarting));
    EXPECT_FALSE(IsReportText(StatusStopping));
    EXPECT_FALSE(IsReportText(nullptr));
    EXPECT_EQ(LiveReportTexts(), live + 1);
    FreeStatusText(StatusStarting);
    FreeStatusText(nullptr);
    FreeStatusText(report);
    EXPECT_EQ(LiveReportTexts(), live);
    // A name of any length fits.
    std::string name(5000, 'n');
    const char* longReport = NewReportText(name, "x").release();
    EXPECT_EQ(std::string(longReport), "Camera \"" + name + "\" stopped:\nx\n");
    FreeStatusText(longReport);
}

} // namespace
