#pragma once

#include <PlatformOs/Export.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace PlatformOs {

// The running processes of this user that run one program file, and their ending: the POSIX
// form of the process snapshot and "taskkill". Another user's process is never listed or
// signalled. Any thread.
class PLATFORMOS_API ProcessControl {
public:
    virtual ~ProcessControl();

    // Process ids of this user whose program file is `programPath` (empty: this program's own),
    // read from /proc, ascending; this process is left out unless `includeSelf`.
    virtual std::vector<int> sameProgram(const std::string& programPath, bool includeSelf) = 0;
    // Sends SIGTERM, waits up to `grace` for the process to go, then SIGKILL. With `tree` the
    // process's descendants (of this user) are ended first. False when the process is not
    // this user's, is gone already, or is this process.
    virtual bool endProcess(int pid, std::chrono::milliseconds grace, bool tree) = 0;

    // This program's file (the target of /proc/self/exe).
    static std::string ownProgram();
    // The whole of a small file such as /proc/<pid>/stat into `text`; false when it cannot be
    // opened or a read fails (the process ended after the opening).
    static bool readProcFile(const std::string& path, std::string& text);
    // The system's process control (the real /proc and signals).
    static ProcessControl& system();
};

// What the tests hand the callers instead: a listed set of process ids, ending recorded only.
class PLATFORMOS_API RecordingProcessControl : public ProcessControl {
public:
    struct Ended {
        int pid;
        bool tree;
    };
    void setProcesses(const std::vector<int>& pids);
    std::vector<int> sameProgram(const std::string& programPath, bool includeSelf) override;
    bool endProcess(int pid, std::chrono::milliseconds grace, bool tree) override;
    std::vector<Ended> ended() const;
    std::vector<std::string> askedPrograms() const;

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_pids;
    std::vector<Ended> m_ended;
    std::vector<std::string> m_asked;
};

} // namespace PlatformOs
