#pragma once

#include <QV/AdapterDll/Common/RawTickText.h>
#include <QV/AdapterDll/Common/RecordFile.h>
#include <QV/AdapterDll/Common/SerialWriter.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace QV {
namespace AdapterDll {

// The raw tick archive of a recording quote adapter: for the Beijing day on which it was
// opened, one comma-separated file per kind (level-2 ticks, their order queues, indices,
// orders, trades) under recordFile/<day>/, named <day>_<Kind>_<feed word>@<host>.txt.
// The adapters differ only in the Options. Records are copied by the caller's thread and
// written by the recorder's own writer thread; close() writes everything queued before it
// closes the files. With an empty recordFile nothing is recorded.
// open and close: the owner's thread (one at a time); the write operations: any thread.
class RawTickRecorder {
public:
    struct Options {
        std::string feedWord = "LTSLV2";
        bool orderQueueFile = true; // a second line per tick in the order-queue file
        RawTickText::ExchangeColumn exchangeColumn = RawTickText::ExchangeColumn::ShanghaiShenzhen;
        std::string adapterID;      // for log lines
    };

    explicit RawTickRecorder(Options options);
    ~RawTickRecorder();
    RawTickRecorder(const RawTickRecorder&) = delete;
    RawTickRecorder& operator=(const RawTickRecorder&) = delete;

    // Opens the day's files under recordFile for the Beijing day of `utcMicroseconds`
    // (0: now). False when recordFile is empty (no recording) or the day folder cannot be
    // made; files that do not open are tried again as lines arrive.
    bool open(const std::string& recordFile, int64_t utcMicroseconds = 0);
    // Writes what is queued, then closes the files.
    void close();
    bool isOpen() const { return m_open.load(); }

    // `length` bytes of the record are copied (at least the record's fixed size, at most
    // its own m_length); false when the recorder is closed.
    bool writeTick(const Base::Adapter::L2Tick& record, std::size_t length);
    bool writeIndex(const Base::Adapter::L2Index& record);
    bool writeOrder(const Base::Adapter::L2Order& record);
    bool writeTrade(const Base::Adapter::L2Trade& record);

    // The folder and the file paths of the last open (tests and logs).
    const std::string& dayFolder() const { return m_dayFolder; }
    std::string path(const char* kindPart) const;
    // Lines lost since construction (no file could be opened, or the system refused them).
    uint64_t lost() const;
    uint64_t written() const;

private:
    enum Kind { Tick, Index, Queue, Order, Trade, KindCount };
    bool post(Kind kind, const void* record, std::size_t length);
    void writeLine(Kind kind, const std::string& copy);
    void flushAll();

    Options m_options;
    std::string m_dayFolder;
    std::string m_day;
    std::string m_host;
    RecordFile m_files[KindCount];
    std::atomic<bool> m_open{false};
    std::atomic<uint64_t> m_lost{0};
    std::atomic<uint64_t> m_written{0};
    std::string m_line; // writer thread only
    SerialWriter m_writer;
};

} // namespace AdapterDll
} // namespace QV
