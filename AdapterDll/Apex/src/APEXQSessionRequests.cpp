// APEXQSession: the queries with their paging, order entry and cancel.
#include "APEXQSession.h"

#include "APEXQKitRow.h"
#include "APEXQRowReaders.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/sdk/fixapi/FixApi.h>

namespace QV {
namespace Base {
namespace Adapter {

using namespace APEXQCodes;
using APEXQRowReaders::zeroed;

namespace {
RspInfo success(const char* text)
{
    auto r = zeroed<RspInfo>();
    setText(r.m_errorMsg, text);
    return r;
}
int pageRows(int rowCount) { return rowCount > 0 ? rowCount : kDefaultPageRows; }
// A paging loop gives up after this many pages: a system that keeps answering full pages
// without moving on would hold the caller for good.
constexpr int kMaxPages = 100000;
} // namespace

RspInfo APEXQSession::qryNAV(std::vector<AccountQryRsp>& list)
{
    list.clear();
    Handle req;
    RspInfo rsp;
    if (!begin(req, kFunds, true, rsp) || !run(req, rsp)) return rsp;
    QV_LOG_DEBUG(kApexLog, "QryNAV OK！");
    const long n = Fix_GetCount(req);
    const bool debug = Common::Log::isDebugEnabled(kApexLog);
    for (long i = 0; i < n; ++i) {
        APEXQKitRow row(req, i);
        if (debug) {
            const std::string dump = APEXQRowReaders::dumpRow(fundsTitles(), row);
            QV_LOG_DEBUG(kApexLog, "fetchNAV res: %s", dump.c_str());
        }
        list.push_back(APEXQRowReaders::readFunds(row));
    }
    return success("查询资金成功！");
}

template <class Req, class Rsp, class Read>
RspInfo APEXQSession::qryPage(long function, Req& req, int& count, std::vector<Rsp>& list, std::string& posiStr,
                              const char* okLog, const char* okText, const char* dumpName, const Titles& titles,
                              Read read, const std::function<void(long)>& extraFields)
{
    Handle h;
    RspInfo rsp;
    if (!begin(h, function, true, rsp)) return rsp;
    Fix_SetItem(h, 763, textOf(req.m_posiStr).c_str());
    Fix_SetItem(h, 9110, std::to_string(pageRows(req.m_rowCount)).c_str());
    if (extraFields) extraFields(h);
    if (!run(h, rsp)) return rsp;
    QV_LOG_DEBUG(kApexLog, "%s", okLog);
    const long n = Fix_GetCount(h);
    count = APEXQCodes::toInt(n);
    const bool debug = Common::Log::isDebugEnabled(kApexLog);
    for (long i = 0; i < n; ++i) {
        APEXQKitRow row(h, i);
        if (debug) {
            const std::string dump = APEXQRowReaders::dumpRow(titles, row);
            QV_LOG_DEBUG(kApexLog, "%s res: %s", dumpName, dump.c_str());
        }
        list.push_back(read(row, m_params.m_investorID, posiStr));
    }
    return success(okText);
}

RspInfo APEXQSession::qryPosition(PositionQryReq& req, int& count, std::vector<PositionQryRsp>& list,
                                  std::string& posiStr)
{
    return qryPage(kPositions, req, count, list, posiStr, "QryPosition OK！", "查询持仓成功！", "fetchPosition",
                   positionTitles(), &APEXQRowReaders::readPosition, nullptr);
}

RspInfo APEXQSession::qryOrder(OrderQryReq& req, int& count, std::vector<OrderQryRsp>& list, std::string& posiStr)
{
    return qryPage(kOrders, req, count, list, posiStr, "QryOrder OK！", "查询当日委托成功", "fetchOrder",
                   orderTitles(), &APEXQRowReaders::readOrder, nullptr);
}

RspInfo APEXQSession::qryTrade(TradeQryReq& req, int& count, std::vector<TradeQryRsp>& list, std::string& posiStr)
{
    const InstrumentKey key = req.m_instrumentKey;
    return qryPage(kTrades, req, count, list, posiStr, "QryTrade OK！", "查询当日成交成功", "fetchTrade",
                   tradeTitles(), &APEXQRowReaders::readTrade, [key](long h) {
                       if (key.m_exchangeID == Exchange::SSE || key.m_exchangeID == Exchange::SZSE)
                           Fix_SetItem(h, 719, textOf(key.m_instrumentID).c_str());
                   });
}

template <class Req, class Rsp>
RspInfo APEXQSession::qryAll(Req& req, std::vector<Rsp>& list,
                             RspInfo (APEXQSession::*page)(Req&, int&, std::vector<Rsp>&, std::string&),
                             const char* okText)
{
    list.clear();
    const int rows = pageRows(req.m_rowCount);
    for (int pages = 1;; ++pages) {
        int count = 0;
        std::string posiStr;
        const RspInfo rsp = (this->*page)(req, count, list, posiStr);
        // One failing page fails the query: the rows before it are not the answer.
        if (rsp.m_errorID != 0) return rsp;
        // A page is full when it holds the rows asked for; then more may follow.
        if (count < rows) break;
        if (posiStr == textOf(req.m_posiStr) || pages >= kMaxPages) {
            auto r = zeroed<RspInfo>();
            r.m_errorID = -1;
            setText(r.m_errorMsg, "APEX分页查询没有进展");
            return r;
        }
        setText(req.m_posiStr, posiStr);
    }
    return success(okText);
}

RspInfo APEXQSession::qryAllPosition(PositionQryReq& req, std::vector<PositionQryRsp>& list)
{
    return qryAll(req, list, &APEXQSession::qryPosition, "查询全部持仓成功！");
}

RspInfo APEXQSession::qryAllOrder(OrderQryReq& req, std::vector<OrderQryRsp>& list)
{
    return qryAll(req, list, &APEXQSession::qryOrder, "查询全部订单成功！");
}

RspInfo APEXQSession::qryAllTrade(TradeQryReq& req, std::vector<TradeQryRsp>& list)
{
    return qryAll(req, list, &APEXQSession::qryTrade, "查询全部成交成功！");
}

long APEXQSession::fetchOrderID(long req) const
{
    long number = -1;
    const long n = Fix_GetCount(req);
    const bool debug = Common::Log::isDebugEnabled(kApexLog);
    for (long i = 0; i < n; ++i) {
        APEXQKitRow row(req, i);
        if (debug) {
            const std::string dump = APEXQRowReaders::dumpRow(orderIDTitles(), row);
            QV_LOG_DEBUG(kApexLog, "fetchOrderID res: %s", dump.c_str());
        }
        number = row.number(681);
    }
    return number;
}

RspInfo APEXQSession::insertOrder(OrderInsert& order, const std::function<void(long)>& accepted, bool* divided,
                                  bool* unknown)
{
    if (divided) *divided = false;
    if (unknown) *unknown = false;
    Handle req;
    RspInfo rsp;
    if (!begin(req, kOrderEntry, false, rsp)) return rsp;
    const std::string code = exchangeCode(order.m_instrumentKey.m_exchangeID);
    const std::string instrument = textOf(order.m_instrumentKey.m_instrumentID);
    const long category = categoryFromDirection(order.m_direction);
    const bool repo = code == "SH" && isShReverseRepo(instrument);
    // Apex takes reverse repos in tens: another volume would go out as a different order. It
    // trades Shanghai and Shenzhen only: another market has no code and no shareholder account.
    const char* refusal = nullptr;
    if (code.empty())
        refusal = "APEX只支持沪深市场";
    else if (category < 0)
        refusal = "APEX不支持该买卖方向";
    else if (repo && order.m_volume % 10 != 0)
        refusal = "逆回购数量须为10的整数倍";
    if (refusal) {
        rsp.m_errorID = -1;
        setText(rsp.m_errorMsg, refusal);
        return rsp;
    }
    if (code == "SH") {
        Fix_SetItem(req, 571, m_shHolder.c_str());
        if (repo) {
            QV_LOG_INFO(kApexLog, "this %s is an SH nihuigou,so m_volume/10", instrument.c_str());
            order.m_volume /= 10;
            if (divided) *divided = true;
        }
    } else {
        Fix_SetItem(req, 571, m_szHolder.c_str());
    }
    Fix_SetItem(req, 599, code.c_str());
    Fix_SetItem(req, 719, instrument.c_str());
    Fix_SetDouble(req, 682, order.m_price);
    Fix_SetString(req, 684, std::to_string(order.m_volume).c_str());
    Fix_SetItem(req, 683, std::to_string(category).c_str());
    Fix_SetItem(req, 1013, orderTypeCode(order.m_orderType, code).c_str());
    if (textOf(order.m_orderLocalRef).empty()) {
        QV_LOG_ERROR(kApexLog, "can't find m_orderLocalRef");
        rsp.m_errorID = -1;
        setText(rsp.m_errorMsg, "can't find m_orderLocalRef");
        return rsp;
    }
    bool refused = false;
    if (!run(req, rsp, &refused)) {
        if (refused) {
            // Apex refused the order.
            setText(order.m_orderSysRef, "-1");
            setText(order.m_accountID, m_params.m_investorID);
            setText(order.m_userID, m_params.m_investorID);
        } else if (rsp.m_errorID != FIX_CODE_NOT_CONNECTED && rsp.m_errorID != FIX_CODE_NO_ANSWER) {
            // The request went out (or may have) and its answer never came whole: Apex may have
            // booked the order, so it must not read as failed.
            QV_LOG_ERROR(kApexLog, "InsertOrder %s: no whole answer (%d), the order's outcome is unknown",
                         textOf(order.m_orderLocalRef).c_str(), rsp.m_errorID);
            rsp.m_errorID = kOutcomeUnknown;
            setText(rsp.m_errorMsg, "委托结果未知：顶点应答未收到，如已受理，回报随后送达");
            if (unknown) *unknown = true;
        }
        return rsp;
    }
    QV_LOG_DEBUG(kApexLog, "InsertOrder OK！");
    long number = fetchOrderID(req);
    if (number <= 0) {
        QV_LOG_ERROR(kApexLog, "InsertOrder %s: accepted without an order number", textOf(order.m_orderLocalRef).c_str());
        number = 0;
    }
    setText(order.m_orderSysRef, number > 0 ? std::to_string(number) : std::string());
    setText(order.m_accountID, m_params.m_investorID);
    setText(order.m_userID, m_params.m_investorID);
    if (accepted) accepted(number);
    return success("下单成功");
}

RspInfo APEXQSession::cancelOrder(OrderCancel& cancel)
{
    Handle req;
    RspInfo rsp;
    if (!begin(req, kCancel, false, rsp)) return rsp;
    Fix_SetItem(req, 681, textOf(cancel.m_orderSysID).c_str());
    bool refused = false;
    if (!run(req, rsp, &refused)) {
        if (!refused && rsp.m_errorID != FIX_CODE_NOT_CONNECTED && rsp.m_errorID != FIX_CODE_NO_ANSWER) {
            // As with an entry: the cancel went out (or may have) and Apex may have carried it
            // out; the order's own report tells, so it must not read as failed.
            QV_LOG_ERROR(kApexLog, "CancelOrder %s: no whole answer (%d), the cancel's outcome is unknown",
                         textOf(cancel.m_orderSysID).c_str(), rsp.m_errorID);
            rsp.m_errorID = kOutcomeUnknown;
            setText(rsp.m_errorMsg, "撤单结果未知：顶点应答未收到，如已受理，委托回报随后送达");
        }
        return rsp;
    }
    QV_LOG_DEBUG(kApexLog, "cancelOrder OK！");
    fetchOrderID(req);
    setText(cancel.m_accountID, m_params.m_investorID);
    setText(cancel.m_userID, m_params.m_investorID);
    return success("撤单成功");
}

} // namespace Adapter
} // namespace Base
} // namespace QV
