#pragma once

#include <QV/AdapterDll/Common/RecordFile.h>
#include <QV/AdapterDll/Common/SerialWriter.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// One daily CSV file of one record kind (1001 level-1 with the index records, 1004, 1005 or
// 1006): <directory>/<day>_<kind name>_<source>@<host>.csv. post() copies the record and
// hands the copy to the writer's own thread, which formats and writes it; the file is
// flushed whenever that thread's queue runs empty. stop() (and the destructor) write what
// is queued before the file closes.
// Set-up and start/stop: the owner's thread; post: any thread.
class CsvRecordWriter {
public:
    explicit CsvRecordWriter(int kind);
    ~CsvRecordWriter();
    CsvRecordWriter(const CsvRecordWriter&) = delete;
    CsvRecordWriter& operator=(const CsvRecordWriter&) = delete;

    // Before start. The day (yyyymmdd) defaults to today's local date.
    void setDay(int day) { m_day = day; }
    void setHost(const std::string& host) { m_host = host; }
    void setSource(const std::string& source) { m_source = source; }
    void setPath(const std::string& pattern);
    // The file is made with the first record of its kind instead of at start.
    void setDeferred(bool deferred) { m_deferred = deferred; }

    // Makes the folder and (unless deferred) opens the file, then starts the writer. False
    // when the folder cannot be made or the file cannot be opened: records of this kind
    // are then refused (counted as lost).
    bool start();
    // Writes everything queued, then closes the file.
    void stop();

    // Takes a record of the writer's kind (or an index record for the level-1 writer);
    // copies `length` bytes of it (at least the record's fixed size for its type must be
    // given). False when refused.
    bool post(const void* record, std::size_t length);

    int kind() const { return m_kind; }
    int day() const { return m_day; }
    const std::string& directory() const { return m_directory; }
    std::string filePath() const;
    uint64_t lost() const { return m_lost.load(); }
    uint64_t written() const { return m_written.load(); }

private:
    void write(const std::string& copy);
    bool openFile();

    int m_kind;
    int m_day;
    std::string m_host;
    std::string m_source = "UnknownTag";
    std::string m_directory;
    bool m_deferred = false;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_usable{false};
    std::atomic<uint64_t> m_lost{0};
    std::atomic<uint64_t> m_written{0};
    QV::AdapterDll::RecordFile m_file; // writer thread once started
    std::string m_line;
    QV::AdapterDll::SerialWriter m_writer;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
