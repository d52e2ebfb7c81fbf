#include "MHUSARecorder.h"

#include <QV/AdapterDll/Common/RawTickText.h>
#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>

#include <ctime>
#include <filesystem>

namespace QV {
namespace Base {
namespace Adapter {

using QV::AdapterDll::RawTickText;
using QV::AdapterDll::RecorderClock;

namespace {
const char* const kKinds[] = {"_CodeList@", "_SnapShot@", "_L1Tick@", "_L2Trade@", "_Trade@"};

int recordDayBefore(int date)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100 - 1;
    tm.tm_hour = 12;
    const std::time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return (out.tm_year + 1900) * 10000 + (out.tm_mon + 1) * 100 + out.tm_mday;
}

std::string exchangeName(int exchange) { return RawTickText::exchangeText(exchange, RawTickText::ExchangeColumn::ShortName); }

void common(std::string& out, const BaseMD& r, const std::string& now)
{
    out += now;
    out += ',';
    out += now;
    out += ',';
    RawTickText::appendField(out, r.m_source, sizeof r.m_source);
    out += ',';
    out += exchangeName(static_cast<int>(r.m_instrumentKey.m_exchangeID));
    out += ',';
    RawTickText::appendField(out, r.m_instrumentKey.m_instrumentID, sizeof r.m_instrumentKey.m_instrumentID);
    out += ',';
}
} // namespace

MHUSARecorder::MHUSARecorder() = default;
MHUSARecorder::~MHUSARecorder() { close(); }

std::string MHUSARecorder::path(const char* kind) const
{
    return m_folder + "/" + m_day + kind + "_MHUSA_" + m_host + ".txt";
}

bool MHUSARecorder::open(const std::string& recordFile, int32_t localDate, int32_t localTime)
{
    close();
    if (recordFile.empty()) return false; // no setting, no recording
    m_day = std::to_string(localTime < 80000000 ? recordDayBefore(localDate) : localDate);
    m_host = RecorderClock::hostName();
    m_folder = recordFile + "/" + m_day;
    std::error_code ec;
    const bool made = std::filesystem::create_directories(m_folder, ec);
    QV_LOG_INFO("", "create dir %s, %s", m_folder.c_str(), made ? "success" : "failed");
    if (ec) {
        QV_LOG_ERROR("", "cannot create %s: %s; nothing is recorded", m_folder.c_str(), ec.message().c_str());
        return false;
    }
    for (int k = 0; k < Count; ++k) {
        const char* head = k == Tick ? RawTickText::tickHead() : k == Trade2 ? RawTickText::tradeHead() : "";
        m_files[k].open(path(kKinds[k]), head, false);
    }
    m_writer.start([this] {
        for (auto& f : m_files) f.flush();
    });
    m_open = true;
    return true;
}

void MHUSARecorder::close()
{
    if (!m_open.exchange(false)) return;
    m_writer.stop([this] {
        for (auto& f : m_files) f.close();
    });
}

void MHUSARecorder::post(Kind kind, std::string text, bool raw)
{
    if (!m_open.load()) return;
    if (raw) text = RecorderClock::beijingText(RecorderClock::nowMicroseconds()) + text + "\n";
    m_writer.post([this, kind, text] { m_files[kind].write(text); });
}

void MHUSARecorder::codeListLine(const std::string& body) { post(CodeList, body, true); }
void MHUSARecorder::snapshotLine(const std::string& body) { post(SnapShot, body, true); }
void MHUSARecorder::tradeRawLine(const std::string& body) { post(TradeRaw, body, true); }

void MHUSARecorder::tickLine(const L1Tick& tick)
{
    if (!m_open.load()) return;
    post(Tick, l1TickText(tick, RecorderClock::beijingText(RecorderClock::nowMicroseconds())), false);
}

void MHUSARecorder::tradeLine(const L2Trade& trade)
{
    if (!m_open.load()) return;
    post(Trade2, l2TradeText(trade, RecorderClock::beijingText(RecorderClock::nowMicroseconds())), false);
}

std::string MHUSARecorder::l1TickText(const L1Tick& t, const std::string& now)
{
    std::string out;
    char date[48];
    const int d = t.m_tradingDay;
    std::snprintf(date, sizeof date, "%04d-%02d-%02d ", d / 10000, d / 100 % 100, d % 100);
    out += date;
    RecorderClock::appendClock(out, t.m_updateTime);
    out += ',';
    common(out, t, now);
    for (double v : {t.m_preClosePrice, t.m_openPrice, t.m_highestPrice, t.m_lowestPrice, t.m_lastPrice}) {
        RawTickText::appendPrice(out, v);
        out += ',';
    }
    RawTickText::appendInt(out, t.m_volume);
    out += ",,,,,"; // turnover, num_trade and the two limit prices are empty
    RawTickText::appendPriceOrEmpty(out, t.m_bidPrice[0]);
    out += std::string(10, ',');
    RawTickText::appendInt(out, t.m_bidVolume[0]);
    out += std::string(10, ',');
    RawTickText::appendPriceOrEmpty(out, t.m_askPrice[0]);
    out += std::string(10, ',');
    RawTickText::appendInt(out, t.m_askVolume[0]);
    out += std::string(10, ',');
    out += ",,,,\n"; // the totals and averages are empty
    return out;
}

std::string MHUSARecorder::l2TradeText(const L2Trade& r, const std::string& now)
{
    std::string out = now.substr(0, 10) + " ";
    RecorderClock::appendClock(out, r.m_updateTime);
    out += ',';
    common(out, r, now);
    out += ",,,,"; // buy and sell index, function code and order kind are empty
    RawTickText::appendInt(out, r.m_tradeIndex);
    out += ",,";
    RawTickText::appendPrice(out, r.m_tradePrice);
    out += ',';
    RawTickText::appendInt(out, r.m_tradeVolume);
    out += ",,";
    RawTickText::appendField(out, r.m_tradeBSFlag, 1);
    out += '\n';
    return out;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
