/*
 * Maps a COM-style port name to a device path; an absolute path passes through unchanged.
 */
#include "PortPath.h"

#include <cstdlib>

std::string ResolvePortPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    // The name's last component after the "\\.\" device prefix.
    const std::size_t cut = name.find_last_of('\\');
    const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    // Only COM followed by one to three digits passes: "COM7" and "COM123" do, while "COM" and
    // "COM1234" give empty.
    if (base.size() < 4 || base.compare(0, 3, "COM") != 0 || base.size() > 6) return {};
    for (std::size_t i = 3; i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9') return {};
    }
    const std::string number = base.substr(3);
    if (const char* dir = std::getenv("SNIFFER_PORT_DIR"); dir && *dir) {
        std::string path(dir);
        if (path.back() != '/') path += '/';
        return path + base;
    }
    // atoi drops leading zeros, so "COM07" becomes /dev/ttyACM7; the folder branch keeps "COM07".
    return "/dev/ttyACM" + std::to_string(std::atoi(number.c_str()));
}
