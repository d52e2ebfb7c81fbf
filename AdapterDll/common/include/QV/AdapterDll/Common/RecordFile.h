#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace QV {
namespace AdapterDll {

// One appended text file of a recorder, used only on its writer's thread. A new file gets
// the head line (none when it is empty); an existing one optionally an empty separator line. A file that cannot
// be opened is tried again at most once a second while lines arrive; lines that find no
// open file, or that the system refuses to take, are counted as lost and logged (the first
// of each run of losses).
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Remembers the path and the head and tries to open; true when open.
    bool open(const std::string& path, const std::string& head, bool separatorWhenExisting);
    bool isOpen() const { return m_file != nullptr; }
    // Appends one whole line (with its line end); false when it was lost.
    bool write(const std::string& line);
    void flush();
    void close();
    const std::string& path() const { return m_path; }
    uint64_t lost() const { return m_lost; }
    uint64_t written() const { return m_written; }

private:
    bool tryOpen();
    void noteLoss(const char* why);

    std::string m_path;
    std::string m_head;
    bool m_separator = false;
    std::FILE* m_file = nullptr;
    int64_t m_lastTry = 0; // steady milliseconds of the last failed open
    uint64_t m_lost = 0;
    uint64_t m_written = 0;
    bool m_reportedLoss = false;
};

} // namespace AdapterDll
} // namespace QV
