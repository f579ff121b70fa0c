#include "camlink/camera_record.h"
#include "camlink/status_text.h"

#include <gtest/gtest.h>

namespace {

CameraRecord* Make(const char* name, int number) {
    auto* record = new CameraRecord;
    record->Name = name;
    record->Number = number;
    return record;
}

TEST(CameraAddress, NoAddressAndPortsOutOfRangeHaveTheirReason) {
    struct Case {
        const char* Host;
        int16_t Port;
        const char* Reason; // null: it can be connected to
    };
    const Case cases[] = {
        {"10.0.0.1", 1, nullptr},
        {"cam.example", 32767, nullptr},
        {"", 8080, "No IP address or host name is set for this camera; enter one in Camera Setup"},
        {"", 0, "No IP address or host name is set for this camera; enter one in Camera Setup"},
        {"10.0.0.1", 0, "Port 0 is out of range (1 to 32767)"},
        {"10.0.0.1", -1, "Port 65535 is out of range (1 to 32767)"},
        {"10.0.0.1", INT16_MIN, "Port 32768 is out of range (1 to 32767)"},
    };
    for (const Case& c : cases) {
        CameraRecord record;
        record.IpAddr = c.Host;
        record.Port = c.Port;
        char reason[128] = "untouched";
        EXPECT_EQ(AddressProblem(record, reason, sizeof reason), c.Reason != nullptr)
            << c.Host << ":" << c.Port;
        EXPECT_STREQ(reason, c.Reason ? c.Reason : "untouched");
    }
}

TEST(CameraList, AppendFindRemoveFree) {
    CameraRecord* list = nullptr;
    EXPECT_EQ(FindCamera(list, 0), nullptr);
    EXPECT_EQ(FindCamera(list, 1), nullptr);
    EXPECT_FALSE(RemoveCamera(list, "a"));

    AppendCamera(list, Make("a", 1));
    AppendCamera(list, Make("b", 2));
    AppendCamera(list, Make("c", 3));
    ASSERT_NE(FindCamera(list, 2), nullptr);
    EXPECT_EQ(FindCamera(list, 2)->Name, "b");
    EXPECT_EQ(FindCamera(list, 4), nullptr);
    // A camera added by the setup dialog has number 0 until the list is reloaded.
    AppendCamera(list, Make("new", 0));
    EXPECT_EQ(FindCamera(list, 0)->Name, "new");
    EXPECT_EQ(list->Next->Next->Next->Name, "new");

    EXPECT_TRUE(RemoveCamera(list, "a")); // the head
    EXPECT_EQ(list->Name, "b");
    EXPECT_TRUE(RemoveCamera(list, "new")); // the tail
    EXPECT_EQ(list->Next->Next, nullptr);
    EXPECT_FALSE(RemoveCamera(list, "B")); // names compare exactly here

    FreeCameras(list);
    EXPECT_EQ(list, nullptr);
    FreeCameras(list);
}

TEST(StatusText, ReportsAreOwnedConstantsAreNot) {
    int live = LiveReportTexts();
    char* report = NewReportText("Gate", "Jpeg image end != FFD9");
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
    char* longReport = NewReportText(name, "x");
    EXPECT_EQ(std::string(longReport), "Camera \"" + name + "\" stopped:\nx\n");
    FreeStatusText(longReport);
}

} // namespace
