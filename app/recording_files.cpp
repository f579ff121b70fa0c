#include "app/recording_files.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace lumo {

namespace {

// Reads exactly count digits at text[at].
bool Digits(const std::string& text, size_t at, size_t count, int* value) {
    if (at + count > text.size())
        return false;
    *value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 of a Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysOf(int year, int month, int day) {
    int64_t y = year - (month <= 2);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::string RecordingFileName(const std::string& safeName, const SnapshotTime& time, int copy) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d", time.Year, time.Month, time.Day,
                  time.Hour, time.Minute);
    std::string file = safeName + stamp;
    if (copy > 1)
        file += " (" + std::to_string(copy) + ")";
    return file + ".avi";
}

bool ParseRecordingFileName(const std::string& safeName, const std::string& fileName,
                            SnapshotTime* time) {
    // " yyyy-mm-dd hh-mm" after the name, then ".avi" or " (n).avi".
    constexpr size_t StampLength = 17;
    if (fileName.size() < safeName.size() + StampLength + 4 ||
        fileName.compare(0, safeName.size(), safeName) != 0)
        return false;
    size_t at = safeName.size();
    const std::string& f = fileName;
    SnapshotTime t;
    if (f[at] != ' ' || !Digits(f, at + 1, 4, &t.Year) || f[at + 5] != '-' ||
        !Digits(f, at + 6, 2, &t.Month) || f[at + 8] != '-' || !Digits(f, at + 9, 2, &t.Day) ||
        f[at + 11] != ' ' || !Digits(f, at + 12, 2, &t.Hour) || f[at + 14] != '-' ||
        !Digits(f, at + 15, 2, &t.Minute))
        return false;
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour > 23 || t.Minute > 59)
        return false;
    std::string rest = f.substr(at + StampLength);
    if (rest != ".avi") {
        // " (n).avi" with n from 2 on, as RecordingFileName makes it.
        if (rest.size() < 8 || rest.compare(0, 2, " (") != 0 ||
            rest.compare(rest.size() - 5, 5, ").avi") != 0)
            return false;
        std::string number = rest.substr(2, rest.size() - 7);
        int copy = 0;
        if (number.empty() || number.size() > 6 || number[0] == '0' ||
            !Digits(number, 0, number.size(), &copy) || copy < 2)
            return false;
    }
    *time = t;
    return true;
}

int64_t MinutesOf(const SnapshotTime& time) {
    return (DaysOf(time.Year, time.Month, time.Day) * 24 + time.Hour) * 60 + time.Minute;
}

std::vector<size_t> FilesToRemove(const std::vector<RecordingFile>& files, int64_t nowMinutes,
                                  int days, uint64_t maxBytes) {
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return files[a].Minutes < files[b].Minutes; });
    uint64_t total = 0;
    for (const RecordingFile& file : files)
        total += file.Bytes;
    int64_t oldest = nowMinutes - int64_t{days} * 24 * 60;
    std::vector<size_t> removed;
    for (size_t i : order) {
        if (files[i].Minutes >= oldest && total <= maxBytes)
            break;
        removed.push_back(i);
        total -= files[i].Bytes;
    }
    return removed;
}

} // namespace lumo
