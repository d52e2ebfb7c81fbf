#include <PlatformOs/DeviceIdentity.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace fs = std::filesystem;

namespace PlatformOs {

namespace {

// Linux words: the servers know only Windows and macOS so far (tags 2 "1"/"3", 8 "win"/"macos").
const PlatformWords kWindows{"pc_win", "1", "win", "win", "WIndows PC"};
const PlatformWords kLinux{"pc_linux", "4", "linux", "linux", "Linux PC"};

std::string readSmallFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(4096, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Blanks and line ends collapsed, ends trimmed, unprintable bytes dropped.
std::string simplified(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            blank = !out.empty();
            continue;
        }
        if (c < 0x20 || c == 0x7f)
            continue;
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

std::vector<fs::directory_entry> sortedEntries(const fs::path& dir)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) && !ec;
}

std::string macText(const std::string& raw)
{
    // The kernel writes "00:1a:2b:3c:4d:5e\n"; the servers have always seen upper case.
    std::string mac = simplified(raw);
    unsigned bytes[6];
    char tail;
    if (mac.size() != 17
        || std::sscanf(mac.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                       &bytes[5], &tail) != 6)
        return {};
    if (std::all_of(std::begin(bytes), std::end(bytes), [](unsigned b) { return b == 0; }))
        return {};
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return text;
}

std::string udevSerial(const fs::path& udevRoot, const std::string& majorMinor)
{
    std::istringstream in(readSmallFile(udevRoot / "data" / ("b" + simplified(majorMinor))));
    std::string line;
    const std::string key = "E:ID_SERIAL_SHORT=";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return simplified(line.substr(key.size()));
    return {};
}

} // namespace

const PlatformWords& windowsPlatformWords()
{
    return kWindows;
}

const PlatformWords& platformWords()
{
#ifdef _WIN32
    return kWindows;
#else
    return kLinux;
#endif
}

std::string cpuIdText(unsigned eax, unsigned edx)
{
    char text[24];
    std::snprintf(text, sizeof text, "%X%X", edx, eax);
    return text;
}

DeviceInfoProvider::~DeviceInfoProvider() = default;

SysfsDeviceInfo::SysfsDeviceInfo(std::string sysRoot, std::string udevRoot)
    : m_sysRoot(std::move(sysRoot)), m_udevRoot(std::move(udevRoot))
{
}

std::string SysfsDeviceInfo::physicalMacAddress()
{
    for (const auto& entry : sortedEntries(fs::path(m_sysRoot) / "class" / "net")) {
        if (!present(entry.path() / "device"))
            continue;
        const std::string mac = macText(readSmallFile(entry.path() / "address"));
        if (!mac.empty())
            return mac;
    }
    return {};
}

std::string SysfsDeviceInfo::diskSerial()
{
    for (const auto& entry : sortedEntries(fs::path(m_sysRoot) / "block")) {
        const fs::path dev = entry.path() / "device";
        if (!present(dev) || simplified(readSmallFile(entry.path() / "removable")) != "0")
            continue;
        std::string serial = simplified(readSmallFile(dev / "serial"));
        if (serial.empty()) {
            // SCSI page 0x80: four header bytes, then the serial.
            const std::string page = readSmallFile(dev / "vpd_pg80");
            if (page.size() > 4)
                serial = simplified(page.substr(4));
        }
        if (serial.empty())
            serial = udevSerial(m_udevRoot, readSmallFile(entry.path() / "dev"));
        return serial;
    }
    return {};
}

std::string SysfsDeviceInfo::cpuId()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx))
        return cpuIdText(eax, edx);
#endif
    return {};
}

} // namespace PlatformOs
