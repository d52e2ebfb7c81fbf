#include <QV/AdapterDll/Common/RawTickRecorder.h>

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace QV {
namespace AdapterDll {

using namespace Base::Adapter;

namespace {
const char* const kParts[] = {"_StockTick_", "_StockIndexTick_", "_StockOrder_", "_StockCommission_",
                              "_StockTransaction_"};
} // namespace

RawTickRecorder::RawTickRecorder(Options options) : m_options(std::move(options)) {}

RawTickRecorder::~RawTickRecorder() { close(); }

std::string RawTickRecorder::path(const char* kindPart) const
{
    return m_dayFolder + "/" + m_day + kindPart + m_options.feedWord + "@" + m_host + ".txt";
}

bool RawTickRecorder::open(const std::string& recordFile, int64_t utcMicroseconds)
{
    close();
    const char* id = m_options.adapterID.c_str();
    if (recordFile.empty()) {
        // Never a folder in the root directory: no setting, no recording.
        QV_LOG_INFO("", "AdapterID: %s, recordFile is empty, nothing is recorded", id);
        return false;
    }
    m_day = RecorderClock::beijingDay(utcMicroseconds ? utcMicroseconds : RecorderClock::nowMicroseconds());
    m_host = RecorderClock::hostName();
    m_dayFolder = recordFile + "/" + m_day;
    std::error_code ec;
    const bool created = std::filesystem::create_directories(m_dayFolder, ec);
    QV_LOG_INFO("", "create dir %s, %s", m_day.c_str(), created ? "success" : "failed");
    if (ec) {
        QV_LOG_ERROR("", "AdapterID: %s, cannot create %s: %s; nothing is recorded", id, m_dayFolder.c_str(),
                     ec.message().c_str());
        return false;
    }
    const char* heads[] = {RawTickText::tickHead(), RawTickText::indexHead(), RawTickText::queueHead(),
                           RawTickText::orderHead(), RawTickText::tradeHead()};
    for (int k = 0; k < KindCount; ++k) {
        if (k == Queue && !m_options.orderQueueFile) continue;
        m_files[k].open(path(kParts[k]), heads[k], false);
    }
    m_writer.start([this] { flushAll(); });
    m_open = true;
    return true;
}

void RawTickRecorder::close()
{
    if (!m_open.exchange(false)) return;
    m_writer.stop([this] {
        for (auto& f : m_files) {
            const uint64_t before = f.lost();
            f.close();
            m_lost += f.lost() - before;
        }
    });
}

void RawTickRecorder::flushAll()
{
    for (auto& f : m_files) {
        const uint64_t before = f.lost();
        f.flush();
        m_lost += f.lost() - before;
    }
}

uint64_t RawTickRecorder::lost() const
{
    return m_lost.load();
}

uint64_t RawTickRecorder::written() const { return m_written.load(); }

bool RawTickRecorder::post(Kind kind, const void* record, std::size_t length)
{
    if (!m_open.load()) return false;
    auto copy = std::make_shared<std::string>(static_cast<const char*>(record), length);
    return m_writer.post([this, kind, copy] { writeLine(kind, *copy); });
}

bool RawTickRecorder::writeTick(const L2Tick& record, std::size_t length)
{
    // The queue entries follow the fixed part; copy no more than the record says it holds.
    std::size_t n = std::max(length, sizeof(L2Tick));
    if (record.m_length >= static_cast<int32_t>(sizeof(L2Tick)) && static_cast<std::size_t>(record.m_length) < n)
        n = static_cast<std::size_t>(record.m_length);
    return post(Tick, &record, n);
}

bool RawTickRecorder::writeIndex(const L2Index& record) { return post(Index, &record, sizeof record); }
bool RawTickRecorder::writeOrder(const L2Order& record) { return post(Order, &record, sizeof record); }
bool RawTickRecorder::writeTrade(const L2Trade& record) { return post(Trade, &record, sizeof record); }

void RawTickRecorder::writeLine(Kind kind, const std::string& copy)
{
    const std::string now = RecorderClock::beijingText(RecorderClock::nowMicroseconds());
    const auto column = m_options.exchangeColumn;
    auto put = [this](Kind k) {
        const uint64_t before = m_files[k].lost();
        if (m_files[k].write(m_line)) ++m_written;
        m_lost += m_files[k].lost() - before;
    };
    m_line.clear();
    switch (kind) {
    case Tick: {
        const auto& r = *reinterpret_cast<const L2Tick*>(copy.data());
        RawTickText::tickLine(m_line, r, now, column);
        put(Tick);
        if (m_options.orderQueueFile) {
            m_line.clear();
            RawTickText::queueLine(m_line, r, copy.size(), now, column);
            put(Queue);
        }
        break;
    }
    case Index:
        RawTickText::indexLine(m_line, *reinterpret_cast<const L2Index*>(copy.data()), now, column);
        put(Index);
        break;
    case Order:
        RawTickText::orderLine(m_line, *reinterpret_cast<const L2Order*>(copy.data()), now, column);
        put(Order);
        break;
    case Trade:
        RawTickText::tradeLine(m_line, *reinterpret_cast<const L2Trade*>(copy.data()), now, column);
        put(Trade);
        break;
    default:
        break;
    }
}

} // namespace AdapterDll
} // namespace QV
