#include "display/snapshot_name.h"

#include <cstdio>
#include <cstring>

namespace {

bool Forbidden(unsigned char c) {
    return c < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows takes a name for the device when the part before its first dot, without trailing
// spaces, is one of these, in any case.
bool ReservedDevice(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = Upper(c);
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : Devices)
        if (stem == device)
            return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

} // namespace

std::string SnapshotSafeName(const std::string& cameraName) {
    std::string name;
    name.reserve(cameraName.size() + 1);
    for (char c : cameraName)
        name += Forbidden(static_cast<unsigned char>(c)) ? '_' : c;
    if (name.size() > SNAPSHOT_NAME_MAX - 1) {
        name.resize(SNAPSHOT_NAME_MAX - 1);
        // The cut may split a character of a multi-byte code page: no half of one stays.
        while (!name.empty() && static_cast<unsigned char>(name.back()) >= 0x80)
            name.pop_back();
    }
    for (size_t i = name.size(); i > 0 && (name[i - 1] == '.' || name[i - 1] == ' '); --i)
        name[i - 1] = '_';
    if (name.empty())
        name = "_";
    if (ReservedDevice(name))
        name.insert(name.begin(), '_');
    return name;
}

std::string SnapshotFileName(const std::string& safeName, const SnapshotTime& time, int copy) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    std::string file = safeName + stamp;
    if (copy > 1)
        file += " (" + std::to_string(copy) + ")";
    return file + ".jpg";
}
