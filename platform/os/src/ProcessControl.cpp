#include <PlatformOs/ProcessControl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace PlatformOs {

namespace {

bool isNumber(const char* s)
{
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

std::string linkTarget(const std::string& path)
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), &buf[0], buf.size() - 1);
    if (n <= 0) return std::string();
    buf.resize(static_cast<size_t>(n));
    // A program file replaced on disk (an update) still names the same program.
    static const std::string deleted = " (deleted)";
    if (buf.size() > deleted.size() && buf.compare(buf.size() - deleted.size(), deleted.size(), deleted) == 0)
        buf.resize(buf.size() - deleted.size());
    return buf;
}

// The real user from /proc/<pid>/status: the owner of /proc/<pid> is root for a process that
// changed its user and became non-dumpable, so the folder's owner cannot be trusted.
bool ownedByMe(int pid)
{
    std::string text;
    if (!ProcessControl::readProcFile("/proc/" + std::to_string(pid) + "/status", text)) return false;
    const size_t at = text.compare(0, 4, "Uid:") == 0 ? 0 : text.find("\nUid:");
    if (at == std::string::npos) return false;
    const char* const start = text.c_str() + at + (at == 0 ? 4 : 5);
    char* end = nullptr;
    const unsigned long uid = std::strtoul(start, &end, 10);
    return end != start && uid == static_cast<unsigned long>(::getuid());
}

// State letter and parent id from /proc/<pid>/stat; the name may hold spaces and ")".
bool readStat(int pid, char& state, int& parent)
{
    std::string text;
    if (!ProcessControl::readProcFile("/proc/" + std::to_string(pid) + "/stat", text)) return false;
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) return false;
    state = text[close + 2];
    parent = std::atoi(text.c_str() + close + 4);
    return true;
}

std::vector<int> allPids()
{
    std::vector<int> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d))
        if (isNumber(e->d_name)) out.push_back(std::atoi(e->d_name));
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool gone(int pid)
{
    char state = 0;
    int parent = 0;
    // A zombie has ended; only its parent's wait is left.
    return !readStat(pid, state, parent) || state == 'Z' || state == 'X';
}

void collectDescendants(int pid, std::vector<int>& out)
{
    for (int p : allPids()) {
        char state = 0;
        int parent = 0;
        if (p != pid && readStat(p, state, parent) && parent == pid && ownedByMe(p)) {
            collectDescendants(p, out);
            out.push_back(p);
        }
    }
}

bool endOne(int pid, std::chrono::milliseconds grace)
{
    if (pid <= 1 || pid == ::getpid() || !ownedByMe(pid)) return false;
    if (::kill(pid, SIGTERM) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // Waiting on another process's exit: there is nothing to block on, so look every few ms.
    while (std::chrono::steady_clock::now() < deadline) {
        if (gone(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (gone(pid)) return true;
    ::kill(pid, SIGKILL);
    return true;
}

class SystemProcessControl : public ProcessControl {
public:
    std::vector<int> sameProgram(const std::string& programPath, bool includeSelf) override
    {
        const std::string program = programPath.empty() ? ownProgram() : programPath;
        std::vector<int> out;
        if (program.empty()) return out;
        const int self = ::getpid();
        for (int pid : allPids()) {
            if (pid == self && !includeSelf) continue;
            if (!ownedByMe(pid) || gone(pid)) continue;
            if (linkTarget("/proc/" + std::to_string(pid) + "/exe") == program) out.push_back(pid);
        }
        return out;
    }

    bool endProcess(int pid, std::chrono::milliseconds grace, bool tree) override
    {
        if (pid <= 1 || pid == ::getpid() || !ownedByMe(pid)) return false;
        if (tree) {
            std::vector<int> children;
            collectDescendants(pid, children);
            for (int c : children) endOne(c, grace);
        }
        return endOne(pid, grace);
    }
};

} // namespace

ProcessControl::~ProcessControl() = default;

bool ProcessControl::readProcFile(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

std::string ProcessControl::ownProgram()
{
    return linkTarget("/proc/self/exe");
}

ProcessControl& ProcessControl::system()
{
    static SystemProcessControl control;
    return control;
}

void RecordingProcessControl::setProcesses(const std::vector<int>& pids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pids = pids;
}

std::vector<int> RecordingProcessControl::sameProgram(const std::string& programPath, bool includeSelf)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_asked.push_back(programPath);
    std::vector<int> out;
    for (int p : m_pids)
        if (includeSelf || p != ::getpid()) out.push_back(p);
    return out;
}

bool RecordingProcessControl::endProcess(int pid, std::chrono::milliseconds, bool tree)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_pids.begin(), m_pids.end(), pid);
    if (it == m_pids.end()) return false;
    m_pids.erase(it);
    m_ended.push_back({pid, tree});
    return true;
}

std::vector<RecordingProcessControl::Ended> RecordingProcessControl::ended() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

std::vector<std::string> RecordingProcessControl::askedPrograms() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asked;
}

} // namespace PlatformOs
