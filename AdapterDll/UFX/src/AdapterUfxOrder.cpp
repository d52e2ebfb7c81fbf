// AdapterUfx_Trade: order entry and cancel (functions 91001, 91004, 91101, 91105).
#include "AdapterUfx_Trade.h"

#include "ToString.h"
#include "UfxCodes.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

boost::shared_ptr<RspInfo> makeRspInfo(int requestId, int errorId, const std::string& message)
{
    auto info = boost::make_shared<RspInfo>();
    std::memset(info.get(), 0, sizeof(RspInfo));
    info->m_requestID = requestId;
    info->m_errorID = errorId;
    copyField(info->m_errorMsg, message); // 127 bytes at most, cut at a character boundary
    return info;
}
// An order's kept records, and the next pair of the calling thread, made ahead.
struct EntryRecords {
    OrderInsert order;
    UfxEntrust entrust;
};
thread_local boost::shared_ptr<EntryRecords> t_spareRecords;

// The info lines an accepted entry leaves for the strand, spelled as the log's printf-style
// format would spell them: texts up to their NUL (never past their field), at most the 8191
// characters a formatted line holds.
void appendText(std::string& out, const char* text, std::size_t size) { out.append(text, strnlen(text, size)); }
void capLine(std::string& line)
{
    if (line.size() > 8191) line.resize(8191);
}

// An entry or cancel whose request went out but whose answer did not come back whole (the
// link closed, the time ran out, the answer was cut, unreadable or without its row) may well
// have been acted on: the host must not take it for a failure and send it again. Every such
// request gets this one code, the one a receive time-out has always given, so a host tells
// them from failures by the code alone; the pushes still report the order under its reference.
constexpr int kOutcomeUnknown = T2_ERR_TIMEOUT;
std::string unknownOutcome(bool cancel, int code, const std::string& cause)
{
    std::string text = code == T2_ERR_TIMEOUT ? "no answer in time, the " : "no whole answer, the ";
    text += cancel ? "cancel's outcome is unknown; the order's reports tell. "
                   : "order's outcome is unknown; its reports follow if it was entered. ";
    return text + cause;
}

// Why an order cannot go out as the host asked (empty when it can): a field the gateway needs
// has no code for the order's value, or the account does not trade its market (its pushes
// would be filtered out, so the order would never be heard of again).
std::string unsendable(const OrderInsert& o, const UfxEntrust& e, bool futures)
{
    const int exchange = static_cast<int>(o.m_instrumentKey.m_exchangeID);
    if (e.market_no[0] == 0) return "exchange " + std::to_string(exchange) + " has no UFX market: order not sent";
    if (futures != (exchange >= 1 && exchange <= 4))
        return "exchange " + std::to_string(exchange) + " is not traded by a " + (futures ? "futures" : "stock") +
               " account: order not sent";
    if (e.entrust_direction[0] == 0)
        return "direction " + std::to_string(static_cast<int>(o.m_direction)) + " has no UFX entrust direction: order not sent";
    if (e.price_type == 0)
        return "order type " + std::to_string(static_cast<int>(o.m_orderType)) + " has no UFX price type: order not sent";
    if (o.m_volume <= 0) return "volume " + std::to_string(o.m_volume) + " is not a quantity to trade: order not sent";
    return std::string();
}
} // namespace

// A whole decimal number in 1..INT_MAX, or 0 for anything else ("12abc", "", overflow).
int parseEntrustNo(const char* text)
{
    if (!text || !*text) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != 0 || v <= 0 || v > INT_MAX) return 0;
    return static_cast<int>(v);
}

int AdapterUfx_Trade::reqOrderInsert(const OrderInsert* order, int requestId)
{
    switch (m_apiType.load()) {
    case 1: return reqOrderInsert_stk(order, requestId);
    case 2: return reqOrderInsert_fut(order, requestId);
    default:
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqOrderInsert", m_apiDesc.c_str(), m_apiType.load());
        return -1;
    }
}

int AdapterUfx_Trade::reqOrderCancel(const OrderCancel* cancel, int requestId)
{
    switch (m_apiType.load()) {
    case 1: return reqOrderCancel_stk(cancel, requestId);
    case 2: return reqOrderCancel_fut(cancel, requestId);
    default:
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqOrderCancel", m_apiDesc.c_str(), m_apiType.load());
        return -1;
    }
}

int AdapterUfx_Trade::reqOrderInsert_stk(const OrderInsert* order, int requestId) { return insertOrder(order, requestId, false); }
int AdapterUfx_Trade::reqOrderInsert_fut(const OrderInsert* order, int requestId) { return insertOrder(order, requestId, true); }
int AdapterUfx_Trade::reqOrderCancel_stk(const OrderCancel* cancel, int requestId) { return cancelOrder(cancel, requestId, false); }
int AdapterUfx_Trade::reqOrderCancel_fut(const OrderCancel* cancel, int requestId) { return cancelOrder(cancel, requestId, true); }

void AdapterUfx_Trade::fillUfxEntrust(const OrderInsert& o, UfxEntrust* e)
{
    const std::string code(o.m_instrumentKey.m_instrumentID, strnlen(o.m_instrumentKey.m_instrumentID, sizeof o.m_instrumentKey.m_instrumentID));
    const int exchange = static_cast<int>(o.m_instrumentKey.m_exchangeID);
    copyField(e->account_code, m_accountCode);
    copyField(e->market_no, toUfxMarketNo(exchange));
    copyField(e->stock_code, code);
    copyField(e->entrust_direction, toUfxEntrustDirection(static_cast<int>(o.m_direction), isReverseRepoCode(code)));
    const int offset = static_cast<int>(o.m_offsetFlag);
    e->futures_direction = offset == 1 ? '1' : (offset >= 2 && offset <= 4 ? '2' : 0);
    e->price_type = toUfxPriceType(static_cast<int>(o.m_orderType), exchange);
    e->entrust_price = o.m_price;
    e->entrust_amount = o.m_volume;
    e->limit_deal_amount = o.m_minVolume;
    copyField(e->third_reff, std::string(o.m_orderLocalRef, strnlen(o.m_orderLocalRef, sizeof o.m_orderLocalRef)));
}

int AdapterUfx_Trade::insertOrder(const OrderInsert* order, int requestId, bool futures)
{
    const auto begin = std::chrono::steady_clock::now();
    const char* fn = futures ? "reqOrderInsert_fut" : "reqOrderInsert_stk";
    if (!order) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null OrderInsert", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    // The order's two kept records in one allocation (zeroed): they live and go together.
    // Each calling thread has the next pair made while its previous call waited for the
    // gateway (see prepare below): new memory's first touch costs page faults.
    boost::shared_ptr<EntryRecords> records;
    records.swap(t_spareRecords);
    if (!records) records = boost::make_shared<EntryRecords>();
    records->order = *order;
    const boost::shared_ptr<OrderInsert> copy(records, &records->order);
    const boost::shared_ptr<UfxEntrust> entrust(records, &records->entrust);
    fillUfxEntrust(*copy, entrust.get());
    if (futures) {
        copyField(entrust->asset_no, m_assetNoFut);
        const int hedge = static_cast<int>(copy->m_hedgeFlag);
        if (hedge == 1) copyField(entrust->combi_no, m_combiNoFutSpeculation);
        else if (hedge == 3) copyField(entrust->combi_no, m_combiNoFutHedge);
        else QV_LOG_ERROR(kLog, "m_apiDesc=%s,unknown m_hedgeFlag=%d", m_apiDesc.c_str(), hedge);
    } else {
        copyField(entrust->asset_no, m_assetNoStk);
        copyField(entrust->combi_no, m_combiNoStk);
    }
    // Refused here, before it is recorded: nothing went out, so the reference stays free. The
    // answer is raised only under a reference no order holds: under a used one it would read
    // as that order's failure.
    const std::string why = unsendable(*copy, *entrust, futures);
    if (!why.empty()) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,%s,m_orderLocalRef=%s,%s", m_apiDesc.c_str(), fn, copy->m_orderLocalRef, why.c_str());
        boost::shared_ptr<OrderInsert> held;
        boost::shared_ptr<UfxEntrust> heldEntrust;
        if (copy->m_orderLocalRef[0] && !m_pendingOrders.findData(copy->m_orderLocalRef, held, heldEntrust))
            raiseOrderInsertRsp(boost::make_shared<OrderInsert>(*copy), makeRspInfo(requestId, -1, why));
        return -1;
    }
    // Recorded before it is sent, futures as stocks: a push may overtake the answer.
    if (!m_pendingOrders.insertData(copy, entrust)) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,insertData FAIL,m_orderLocalRef=%s,third_reff=%s,entrust_no=%d",
                     m_apiDesc.c_str(), copy->m_orderLocalRef, entrust->third_reff, entrust->entrust_no);
        return -1;
    }
    boost::shared_ptr<RwIF2UnPacker> answer;
    // The request goes out from a private copy: the pushes write the shared record meanwhile.
    UfxEntrust request;
    {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        request = *entrust;
        m_entering.insert(copy->m_orderLocalRef);
    }
    // The answer's row is read where the kit holds it; from `answer` when it was copied there.
    _91001_out first;
    int rowCount = -1;
    const std::function<void(IF2UnPacker*)> readRow = [&](IF2UnPacker* u) { rowCount = UnpackFirstRow(u, first); };
    // While the gateway works: the part of the log text the answer does not change, and the
    // Submitting report but for its entrust number. Per thread, so no allocation per order.
    static thread_local std::string middle, logText;
    OrderRtn rtn;
    static thread_local std::string lines[2]; // an accepted entry's info lines, and where they are written from
    int lineNos[2] = {0, 0};
    int lineCount = 0;
    bool prepared = false;
    const std::function<void()> prepare = [&] {
        prepared = true;
        if (!t_spareRecords) t_spareRecords = boost::make_shared<EntryRecords>();
        ToString::middleOf(request, middle);
        std::memset(&rtn, 0, sizeof(OrderRtn));
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            rtn.m_orderInsert = *copy;
        }
        rtn.m_remainVolume = rtn.m_orderInsert.m_volume;
        rtn.m_status = OrderStatus::Submitting;
    };
    CallProgress progress;
    // The calls stay locked until an entry of unknown outcome is booked as such: a reconnection's
    // catch-up, which waits for them, then finds it.
    auto calls = m_ufx.lockCalls();
    CErrorInfo r = m_ufx.Entrust(futures ? 91004 : 91001, request, answer, &readRow, &prepare, &progress);
    if (r.ErrorCode == 0 && rowCount < 0) rowCount = UnpackFirstRow(answer ? answer->GetIF2UnPacker() : nullptr, first);
    const bool unknown = r.ErrorCode != 0 ? progress.sent && !progress.answered : rowCount == 0;
    if (unknown) {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        if (entrust->entrust_no == 0) m_unknownOutcome.insert(copy->m_orderLocalRef);
    }
    calls.unlock();
    if (!prepared) prepare(); // the call failed before its request went out
    int code = r.ErrorCode;
    std::string message = r.ErrorMsg;
    if (code != 0) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,errInfo.ErrorMsg=%s", m_apiDesc.c_str(), message.c_str());
        if (answer && answer->GetIF2UnPacker()) ToString::LogUnPacker(answer->GetIF2UnPacker(), copy->m_orderLocalRef);
        if (unknown) {
            message = unknownOutcome(false, code, message);
            code = kOutcomeUnknown;
        }
    } else {
        if (rowCount == 0) {
            // A success without its row gives no entrust number: the order may be booked.
            code = kOutcomeUnknown;
            message = unknownOutcome(false, -1, "IF2UnPacker is empty");
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,CallService success,but IF2UnPacker is empty.", m_apiDesc.c_str());
        } else {
            if (rowCount > 1) QV_LOG_WARN(kLog, "m_apiDesc=%s,vecOut.size=%d", m_apiDesc.c_str(), rowCount);
            const _91001_out& row = first;
            {
                std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
                entrust->entrust_no = row.entrust_no;
                entrust->batch_no = row.batch_no;
                entrust->extsystem_id = row.extsystem_id;
                // "%d" without printf: the same digits.
                const auto end = std::to_chars(copy->m_orderSysRef, copy->m_orderSysRef + sizeof copy->m_orderSysRef - 1,
                                               row.entrust_no).ptr;
                *end = 0;
                std::memcpy(rtn.m_orderInsert.m_orderSysRef, copy->m_orderSysRef, sizeof copy->m_orderSysRef);
                ToString::of(*entrust, middle, logText);
            }
            if (row.entrust_fail_code == 0) {
                // Written on the strand with the Submitting report (below), or here if that fails.
                if (Common::Log::isInfoEnabled(kLog)) {
                    lineNos[lineCount] = __LINE__; // "m_apiDesc=%s,%s,%s"
                    std::string& l = lines[lineCount++];
                    l.assign("m_apiDesc=").append(m_apiDesc.c_str()).append(",").append(fn).append(",").append(logText.c_str());
                    capLine(l);
                }
            } else {
                QV_LOG_INFO(kLog, "m_apiDesc=%s,%s,%s", m_apiDesc.c_str(), fn, logText.c_str());
                code = row.entrust_fail_code;
                message = row.fail_cause;
                QV_LOG_DEBUG(kLog, "m_apiDesc=%s,reqOrderInsert FAIL,entrust_no=%d,fail_cause=%s", m_apiDesc.c_str(),
                             row.entrust_no, row.fail_cause);
                if (!futures)
                    QV_LOG_DEBUG(kLog, "m_apiDesc=%s,entrust_no=%d,risk_no=%d,risk_type=%c,risk_summary=%s,risk_operation=%c,remark_short=%s",
                                 m_apiDesc.c_str(), row.entrust_no, row.risk_no, row.risk_type ? row.risk_type : ' ',
                                 row.risk_summary, row.risk_operation ? row.risk_operation : ' ', row.remark_short);
            }
        }
    }
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    if (code != 0) {
        QV_LOG_INFO(kLog, "m_apiDesc=%s,entrust_no=%s,orderLocalRef=%s,totalMillSec=%d", m_apiDesc.c_str(),
                    copy->m_orderSysRef, copy->m_orderLocalRef, static_cast<int>(ms));
        boost::shared_ptr<OrderInsert> snapshot;
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            snapshot = boost::make_shared<OrderInsert>(*copy);
        }
        raiseOrderInsertRsp(snapshot, makeRspInfo(requestId, code, message));
    } else {
        // An accepted entry's two info lines are written by the strand, before its Submitting
        // report: the same text, off the caller's way.
        if (Common::Log::isInfoEnabled(kLog)) {
            lineNos[lineCount] = __LINE__; // "m_apiDesc=%s,entrust_no=%s,orderLocalRef=%s,totalMillSec=%d"
            std::string& l = lines[lineCount++];
            l.assign("m_apiDesc=").append(m_apiDesc.c_str()).append(",entrust_no=");
            appendText(l, copy->m_orderSysRef, sizeof copy->m_orderSysRef);
            l += ",orderLocalRef=";
            appendText(l, copy->m_orderLocalRef, sizeof copy->m_orderLocalRef);
            l += ",totalMillSec=";
            char digits[16];
            l.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<int>(ms)).ptr);
            capLine(l);
        }
        if (!raiseAccepted(rtn, lines, lineCount, Common::detail::logFileName(__FILE__), __PRETTY_FUNCTION__, lineNos))
            for (int i = 0; i < lineCount; ++i)
                Common::Log::info(kLog, Common::detail::logFileName(__FILE__), __PRETTY_FUNCTION__, lineNos[i], lines[i]);
    }
    releaseHeldPushes(copy, entrust);
    return 0;
}

void AdapterUfx_Trade::learnEntrustNo(OrderInsert& order, UfxEntrust& entrust, int entrustNo)
{
    if (entrustNo <= 0 || m_unknownOutcome.erase(order.m_orderLocalRef) == 0) return;
    entrust.entrust_no = entrustNo;
    *std::to_chars(order.m_orderSysRef, order.m_orderSysRef + sizeof order.m_orderSysRef - 1, entrustNo).ptr = 0;
    QV_LOG_INFO(kLog, "m_apiDesc=%s,orderLocalRef=%s,entrust_no=%d,of an entry whose outcome was unknown", m_apiDesc.c_str(),
                order.m_orderLocalRef, entrustNo);
}

int AdapterUfx_Trade::cancelOrder(const OrderCancel* cancel, int requestId, bool futures)
{
    if (!cancel) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null OrderCancel", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    auto copy = boost::make_shared<OrderCancel>(*cancel);
    auto in = boost::make_shared<_91101_in>();
    std::memset(in.get(), 0, sizeof(_91101_in));
    in->entrust_no = parseEntrustNo(std::string(cancel->m_orderSysID, strnlen(cancel->m_orderSysID, sizeof cancel->m_orderSysID)).c_str());
    int code = 0;
    std::string message;
    if (in->entrust_no == 0) {
        // Without entrust_no the gateway could not tell which order is meant.
        code = -1;
        message = "m_orderSysID is not an entrust number";
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,bad m_orderSysID=%.31s", m_apiDesc.c_str(), cancel->m_orderSysID);
    } else {
        boost::shared_ptr<RwIF2UnPacker> answer;
        CallProgress progress;
        CErrorInfo r = futures ? m_ufx.FuturesWithdraw_91105(in, answer, &progress)
                               : m_ufx.StockWithdraw_91101(in, answer, &progress);
        code = r.ErrorCode;
        message = r.ErrorMsg;
        if (code != 0) {
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,errInfo.ErrorMsg=%s", m_apiDesc.c_str(), message.c_str());
            if (progress.sent && !progress.answered) {
                message = unknownOutcome(true, code, message);
                code = kOutcomeUnknown;
            }
        } else {
            const auto rows = UnpackRows<_91101_out>(answer ? answer->GetIF2UnPacker() : nullptr);
            if (rows.empty()) {
                code = kOutcomeUnknown;
                message = unknownOutcome(true, -1, "IF2UnPacker is empty");
                QV_LOG_ERROR(kLog, "m_apiDesc=%s,CallService success,but IF2UnPacker is empty.", m_apiDesc.c_str());
            } else {
                if (rows.size() > 1) QV_LOG_WARN(kLog, "m_apiDesc=%s,vecOut.size=%d", m_apiDesc.c_str(), int(rows.size()));
                const char flag = rows[0]->success_flag;
                QV_LOG_INFO(kLog, "m_apiDesc=%s,%s,success_flag=%c,entrust_no=%d", m_apiDesc.c_str(),
                            futures ? "reqOrderCancel_fut" : "reqOrderCancel_stk", flag ? flag : ' ', in->entrust_no);
                if (flag == '1') return 0;
                code = 2;
                message = rows[0]->fail_cause;
                QV_LOG_DEBUG(kLog, "m_apiDesc=%s,reqOrderCancel FAIL,entrust_no=%d,fail_cause=%s", m_apiDesc.c_str(),
                             in->entrust_no, rows[0]->fail_cause);
            }
        }
    }
    raiseOrderCancelRsp(copy, makeRspInfo(requestId, code, message));
    return 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
