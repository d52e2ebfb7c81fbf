#pragma once

#include <QV/AdapterDll/Common/RecordFile.h>
#include <QV/AdapterDll/Common/SerialWriter.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The US stock feed's daily files under recordFile/<D>/ (D: the local date, the day before
// until 08:00): the raw code-list, snapshot and trade messages, and the converted L1Tick and
// L2Trade records in the raw tick text layouts. Every file is appended (the code list too)
// and a head goes only into a new file. Lines are written by a writer thread of the
// recorder's own; close() writes what is queued first. With an empty recordFile nothing
// is recorded. open/close: one thread at a time; the line operations: any thread.
class MHUSARecorder {
public:
    MHUSARecorder();
    ~MHUSARecorder();

    // `localDate` yyyymmdd and `localTime` HHMMSSmmm of the opening.
    bool open(const std::string& recordFile, int32_t localDate, int32_t localTime);
    void close();
    bool isOpen() const { return m_open.load(); }

    void codeListLine(const std::string& body);
    void snapshotLine(const std::string& body);
    void tradeRawLine(const std::string& body);
    void tickLine(const L1Tick& tick);
    void tradeLine(const L2Trade& trade);

    // The lines of a record, for tests: `now` is the Beijing time text of the writing.
    static std::string l1TickText(const L1Tick& tick, const std::string& now);
    static std::string l2TradeText(const L2Trade& trade, const std::string& now);
    std::string path(const char* kind) const;

private:
    enum Kind { CodeList, SnapShot, Tick, Trade2, TradeRaw, Count };
    void post(Kind kind, std::string text, bool raw);

    std::string m_folder;
    std::string m_day;
    std::string m_host;
    QV::AdapterDll::RecordFile m_files[Count];
    QV::AdapterDll::SerialWriter m_writer;
    std::atomic<bool> m_open{false};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
