#include "app/CrashDump.h"

#include <boost/stacktrace/stacktrace.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<std::uintptr_t> CrashDump::readFrames(const void* data, std::size_t size)
{
    std::vector<std::uintptr_t> frames;
    if (!data) return frames;
    const std::size_t whole = (size / sizeof(void*)) * sizeof(void*);
    const std::size_t capped = std::min(whole, kMaxFrames * sizeof(void*));
    if (capped == 0) return frames;
    const boost::stacktrace::stacktrace trace = boost::stacktrace::stacktrace::from_dump(data, capped);
    frames.reserve(trace.size());
    for (const boost::stacktrace::frame& f : trace) frames.push_back(reinterpret_cast<std::uintptr_t>(f.address()));
    return frames;
}

namespace {

bool hexValue(std::string_view& s, std::uintptr_t& out)
{
    std::uintptr_t v = 0;
    std::size_t n = 0;
    while (n < s.size() && n < 2 * sizeof(std::uintptr_t)) {
        const char c = s[n];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        v = (v << 4) | static_cast<std::uintptr_t>(d);
        ++n;
    }
    if (n == 0) return false;
    s.remove_prefix(n);
    out = v;
    return true;
}

bool skip(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

void skipField(std::string_view& s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.front() != ' ') s.remove_prefix(1);
}

} // namespace

std::vector<CrashDump::Module> CrashDump::readMaps(std::string_view text)
{
    // "begin-end perms offset dev inode   path"
    std::vector<Module> modules;
    while (!text.empty() && modules.size() < kMaxModules) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        Module m;
        if (!hexValue(line, m.begin) || !skip(line, '-') || !hexValue(line, m.end) || m.end <= m.begin) continue;
        skipField(line); // permissions
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (!hexValue(line, m.offset)) continue;
        skipField(line); // device
        skipField(line); // inode
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty() || line.front() != '/') continue; // only file-backed mappings name a module
        m.path.assign(line.substr(0, std::min<std::size_t>(line.size(), 4096)));
        modules.push_back(std::move(m));
    }
    return modules;
}

std::string CrashDump::describe(const std::vector<std::uintptr_t>& frames, const std::vector<Module>& modules)
{
    std::string out;
    char line[128];
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::uintptr_t a = frames[i];
        const Module* hit = nullptr;
        for (const Module& m : modules) {
            if (a >= m.begin && a < m.end) {
                hit = &m;
                break;
            }
        }
        std::snprintf(line, sizeof line, "#%zu 0x%llx ", i, static_cast<unsigned long long>(a));
        out += line;
        if (hit) {
            std::snprintf(line, sizeof line, "+0x%llx", static_cast<unsigned long long>(a - hit->begin + hit->offset));
            out += hit->path;
            out += line;
        } else {
            out += '?';
        }
        out += '\n';
    }
    return out;
}
