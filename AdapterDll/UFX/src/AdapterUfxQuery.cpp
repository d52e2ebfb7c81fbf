// AdapterUfx_Trade: account, position, order and trade queries, and the catch-up after a
// reconnection.
#include "AdapterUfx_Trade.h"

#include "UfxCodes.h"
#include "UfxColumns.h"
#include "UfxLog.h"
#include "UfxQueryRecords.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

int parseEntrustNo(const char* text);

namespace {

const char* const kStateList = "1,2,3,4,6,a,b,A,B,C";

boost::shared_ptr<RspInfo> queryRspInfo(int requestId, int errorId, const std::string& message)
{
    auto info = boost::make_shared<RspInfo>();
    std::memset(info.get(), 0, sizeof(RspInfo));
    info->m_requestID = requestId;
    info->m_errorID = errorId;
    copyField(info->m_errorMsg, message);
    return info;
}

int currencyOf(const std::string& c)
{
    if (c == "CNY" || c == "RMB") return 1;
    if (c == "HKD") return 2;
    if (c == "USD") return 3;
    if (c == "EUR") return 4;
    if (c == "JPY") return 5;
    if (c == "CAD") return 6;
    if (c == "SGD") return 7;
    return 0;
}

// One query call and its rows: none when the call failed, whose text is then logged and kept
// for the answer; `okText` otherwise.
template <class Row>
struct QueryRows {
    std::vector<boost::shared_ptr<Row>> rows;
    int errorId = 0;
    std::string message;
};

template <class Row>
QueryRows<Row> queryRows(UfxApi& ufx, int fn, const UfxQuery& q, const char* okText, const std::string& apiDesc)
{
    boost::shared_ptr<RwIF2UnPacker> answer;
    const CErrorInfo r = ufx.CallFields(fn, queryFields(fn, q), answer);
    QueryRows<Row> out;
    out.errorId = r.ErrorCode;
    out.message = r.ErrorMsg;
    if (r.ErrorCode != 0) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,errInfo.ErrorMsg=%s", apiDesc.c_str(), out.message.c_str());
    } else {
        out.rows = UnpackRows<Row>(answer ? answer->GetIF2UnPacker() : nullptr);
        out.message = okText;
    }
    return out;
}

int hedgeOfInvestType(char t) { return t == 'a' ? 1 : t == 'b' ? 3 : t == 'c' ? 2 : 0; }

} // namespace

int AdapterUfx_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    const int type = m_apiType;
    if (type != 1 && type != 2) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqQryTradingAccount", m_apiDesc.c_str(), type);
        return -1;
    }
    if (!req) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null AccountQryReq", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    auto rsp = boost::make_shared<AccountQryRsp>();
    std::memset(rsp.get(), 0, sizeof(AccountQryRsp));
    UfxQuery q;
    q.accountCode = m_accountCode;
    q.assetNo = type == 1 ? m_assetNoStk : m_assetNoFut;
    boost::shared_ptr<RwIF2UnPacker> answer;
    const int fn = type == 1 ? 35011 : 34003;
    CErrorInfo r = m_ufx.CallFields(fn, queryFields(fn, q), answer);
    int code = r.ErrorCode;
    std::string message = r.ErrorMsg;
    IF2UnPacker* u = answer ? answer->GetIF2UnPacker() : nullptr;
    AccountInfo& a = rsp->m_accountInfo;
    if (code != 0) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,errInfo.ErrorMsg=%s", m_apiDesc.c_str(), message.c_str());
    } else {
        std::size_t rows = 0;
        if (type == 1) {
            const auto v = UnpackRows<_35011_out>(u);
            rows = v.size();
            if (rows) {
                const _35011_out& o = *v[0];
                QV_LOG_INFO(kLog, "m_apiDesc=%s,reqQryTradingAccount_stk,%s", m_apiDesc.c_str(), ToStringOf(o).c_str());
                copyField(a.m_userID, m_userID);
                a.m_tradingDay = o.business_date;
                a.m_preBalance = o.begin_balance;
                a.m_available = o.current_balance;
                a.m_balance = o.repo_asset + o.current_balance + o.other_asset;
                a.m_dynamicRights = o.stock_asset + o.current_balance + o.bond_asset + o.fund_asset + o.repo_asset +
                                    o.option_asset + o.other_asset;
                a.m_reverseRepoMV = o.repo_asset;
                a.m_currency = static_cast<Currency>(currencyOf(o.currency_code));
            }
        } else {
            const auto v = UnpackRows<_34003_out>(u);
            rows = v.size();
            if (rows) {
                const _34003_out& o = *v[0];
                QV_LOG_INFO(kLog, "m_apiDesc=%s,reqQryTradingAccount_fut,%s", m_apiDesc.c_str(), ToStringOf(o).c_str());
                copyField(a.m_userID, m_userID);
                a.m_preBalance = o.futu_deposit_balance;
                a.m_available = a.m_balance = o.enable_deposit_balance;
                a.m_dynamicRights = o.occupy_deposit_balance + o.enable_deposit_balance;
            }
        }
        if (rows == 0) {
            code = -1;
            message = "IF2UnPacker is empty";
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,CallService success,but IF2UnPacker is empty.", m_apiDesc.c_str());
        } else {
            if (rows > 1) QV_LOG_WARN(kLog, "m_apiDesc=%s,vecOut.size=%d", m_apiDesc.c_str(), int(rows));
            message = "reqQryTradingAccount OK";
        }
    }
    auto info = queryRspInfo(requestId, code, message);
    post([this, rsp, info] { sigQryTradingAccount(rsp.get(), info.get(), true); });
    return 0;
}

int AdapterUfx_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    const int type = m_apiType;
    if (type != 1 && type != 2) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqQryPosition", m_apiDesc.c_str(), type);
        return -1;
    }
    if (!req) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null PositionQryReq", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    UfxQuery q;
    q.accountCode = m_accountCode;
    q.assetNo = type == 1 ? m_assetNoStk : m_assetNoFut;
    if (static_cast<int>(req->m_instrumentKey.m_exchangeID) != 0)
        q.marketNo = toUfxMarketNo(static_cast<int>(req->m_instrumentKey.m_exchangeID));
    q.stockCode = textOf(req->m_instrumentKey.m_instrumentID);
    const int fn = type == 1 ? 31001 : 31003;
    const QueryRows<_31003_out> result = queryRows<_31003_out>(m_ufx, fn, q, "reqQryPosition OK", m_apiDesc);
    const auto& rows = result.rows;
    auto info = queryRspInfo(requestId, result.errorId, result.message);
    const bool futures = type == 2;
    post([this, rows, info, futures] {
        if (rows.empty()) {
            sigQryPosition(nullptr, info.get(), true);
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const _31003_out& o = *rows[i];
            auto rsp = boost::make_shared<PositionQryRsp>();
            std::memset(rsp.get(), 0, sizeof(PositionQryRsp));
            PositionStatics& p = rsp->m_positionStatics;
            p.m_instrumentKey.m_exchangeID = static_cast<Exchange>(fromUfxMarketNo(o.market_no));
            copyField(p.m_instrumentKey.m_instrumentID, std::string(o.stock_code));
            copyField(p.m_userID, m_userID);
            copyField(p.m_accountID, m_accountCode);
            if (futures) {
                const char f = o.position_flag;
                p.m_direction = static_cast<PositionDirection>(f == '1' ? 1 : f == '2' ? 2 : f == 'b' ? 4 : 0);
            } else {
                p.m_direction = PositionDirection::Long;
            }
            p.m_hedgeFlag = static_cast<HedgeFlag>(hedgeOfInvestType(o.invest_type));
            p.m_position = wholeOf(o.current_amount);
            const double old = o.current_amount - o.today_buy_amount;
            p.m_oldPosition = old < 0 ? 0 : wholeOf(old);
            p.m_canCloseVol = wholeOf(o.enable_amount);
            p.m_frozenVol = wholeOf(o.current_amount - o.enable_amount);
            p.m_openPrice = o.current_cost;
            p.m_instrumentType = static_cast<InstrumentType>(futures ? 65536 : 1);
            sigQryPosition(rsp.get(), info.get(), i + 1 == rows.size());
        }
    });
    return 0;
}

boost::shared_ptr<OrderQryRsp> AdapterUfx_Trade::fromEntrustRow(const _32003_out& o, bool futures)
{
    auto rsp = boost::make_shared<OrderQryRsp>();
    std::memset(rsp.get(), 0, sizeof(OrderQryRsp));
    copyField(rsp->m_posiStr, std::string(o.position_str));
    OrderRtn& r = rsp->m_orderRtn;
    boost::shared_ptr<OrderInsert> stored;
    boost::shared_ptr<UfxEntrust> entrust;
    if (o.third_reff[0] && m_pendingOrders.findData(o.third_reff, stored, entrust)) {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        r.m_orderInsert = *stored;
    } else {
        OrderInsert& i = r.m_orderInsert;
        i.m_instrumentKey.m_exchangeID = static_cast<Exchange>(fromUfxMarketNo(o.market_no));
        copyField(i.m_instrumentKey.m_instrumentID, std::string(o.stock_code));
        i.m_tradingDay = o.entrust_date;
        i.m_insertTime = o.entrust_time;
        copyField(i.m_orderLocalRef, std::string(o.third_reff));
        std::snprintf(i.m_orderSysRef, sizeof i.m_orderSysRef, "%d", o.entrust_no);
        i.m_direction = static_cast<Direction>(fromUfxEntrustDirection(o.entrust_direction));
        if (futures) {
            i.m_offsetFlag = static_cast<OffsetFlag>(o.futures_direction == '1' ? 1 : o.futures_direction == '2' ? 2 : 0);
            i.m_hedgeFlag = static_cast<HedgeFlag>(o.combi_no == m_combiNoFutSpeculation ? 1 : o.combi_no == m_combiNoFutHedge ? 3 : 0);
        }
    }
    r.m_remainVolume = wholeOf(o.entrust_amount - o.deal_amount);
    r.m_tradeVolume = wholeOf(o.deal_amount);
    r.m_status = static_cast<OrderStatus>(fromUfxEntrustState(o.entrust_state));
    return rsp;
}

void AdapterUfx_Trade::fromDealRow(const _33001_out& o, TradeQryRsp& rsp)
{
    // Called for every row of a fill query: texts go across without std::string copies.
    std::memset(&rsp, 0, sizeof(TradeQryRsp));
    copyField(rsp.m_posiStr, sizeof rsp.m_posiStr, o.position_str);
    TradeRtn& t = rsp.m_tradeRtn;
    boost::shared_ptr<OrderInsert> stored;
    boost::shared_ptr<UfxEntrust> entrust;
    if (o.third_reff[0] && m_pendingOrders.findData(o.third_reff, stored, entrust)) {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        t.m_orderInsert = *stored;
    } else {
        OrderInsert& i = t.m_orderInsert;
        i.m_instrumentKey.m_exchangeID = static_cast<Exchange>(fromUfxMarketNo(o.market_no));
        copyField(i.m_instrumentKey.m_instrumentID, sizeof i.m_instrumentKey.m_instrumentID, o.stock_code);
        i.m_tradingDay = o.deal_date;
        copyField(i.m_orderLocalRef, sizeof i.m_orderLocalRef, o.third_reff);
        const auto end = std::to_chars(i.m_orderSysRef, i.m_orderSysRef + sizeof i.m_orderSysRef - 1, o.entrust_no);
        if (end.ec == std::errc()) *end.ptr = 0;
        else std::snprintf(i.m_orderSysRef, sizeof i.m_orderSysRef, "%d", o.entrust_no);
        i.m_hedgeFlag = static_cast<HedgeFlag>(o.combi_no == m_combiNoFutSpeculation ? 1 : o.combi_no == m_combiNoFutHedge ? 3 : 0);
        i.m_direction = static_cast<Direction>(fromUfxEntrustDirection(o.entrust_direction));
    }
    t.m_tradePrice = o.deal_price;
    t.m_tradeVolume = wholeOf(o.deal_amount);
    copyField(t.m_tradeID, sizeof t.m_tradeID, o.deal_no);
    t.m_tradeDay = o.deal_date;
    t.m_tradeTime = o.deal_time;
}

int AdapterUfx_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    const int type = m_apiType;
    if (type != 1 && type != 2) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqQryOrder", m_apiDesc.c_str(), type);
        return -1;
    }
    if (!req) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null OrderQryReq", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    UfxQuery q;
    q.accountCode = m_accountCode;
    q.assetNo = type == 1 ? m_assetNoStk : m_assetNoFut;
    if (type == 1) q.combiNo = m_combiNoStk;
    const std::string sysRef = textOf(req->m_orderSysRef);
    q.entrustNo = parseEntrustNo(sysRef.c_str());
    if (!sysRef.empty() && q.entrustNo == 0) {
        // Without a number the gateway would list every order instead of the one asked for.
        auto info = queryRspInfo(requestId, -1, "m_orderSysRef is not an entrust number");
        post([this, info] { sigQryOrder(nullptr, info.get(), true); });
        return 0;
    }
    q.marketNo = toUfxMarketNo(static_cast<int>(req->m_instrumentKey.m_exchangeID));
    q.stockCode = textOf(req->m_instrumentKey.m_instrumentID);
    q.requestNum = 9000;
    if (req->m_queryFlag > 0) q.entrustStateList = kStateList;
    const int fn = type == 1 ? 32001 : 32003;
    const QueryRows<_32003_out> result = queryRows<_32003_out>(m_ufx, fn, q, "reqQryOrder OK", m_apiDesc);
    const auto& rows = result.rows;
    auto info = queryRspInfo(requestId, result.errorId, result.message);
    const bool futures = type == 2;
    post([this, rows, info, futures] {
        if (rows.empty()) {
            sigQryOrder(nullptr, info.get(), true);
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto rsp = fromEntrustRow(*rows[i], futures);
            sigQryOrder(rsp.get(), info.get(), i + 1 == rows.size());
        }
    });
    return 0;
}

int AdapterUfx_Trade::queryDeals(const std::string& sysRef, int exchange, const std::string& code,
                                 std::vector<boost::shared_ptr<_33001_out>>& rows, CErrorInfo& error)
{
    return pageDeals(sysRef, exchange, code, [&rows](const boost::shared_ptr<RwIF2UnPacker>& answer) {
        const auto page = UnpackRows<_33001_out>(answer->GetIF2UnPacker());
        rows.insert(rows.end(), page.begin(), page.end());
    }, error);
}

namespace {
// The position_str of the answer's last row as its decoded record holds it; false when the
// answer has no rows (left on its dataset of rows otherwise).
bool lastPositionStr(IF2UnPacker* u, std::string& positionStr)
{
    if (!u || u->GetDatasetCount() < 2) return false;
    u->SetCurrentDatasetByIndex(1);
    const int rows = u->GetRowCount();
    if (rows <= 0) return false;
    u->First();
    for (int i = 1; i < rows; ++i) u->Next();
    _33001_out last;
    std::memset(&last, 0, sizeof last);
    const auto& columns = ColumnsOf<_33001_out>::get();
    readColumns(u, columns, columnIndexes(u, columns), &last);
    positionStr = last.position_str;
    u->First();
    return true;
}
} // namespace

int AdapterUfx_Trade::pageDeals(const std::string& sysRef, int exchange, const std::string& code,
                                const std::function<void(const boost::shared_ptr<RwIF2UnPacker>&)>& readPage,
                                CErrorInfo& error)
{
    UfxQuery q;
    q.accountCode = m_accountCode;
    q.assetNo = m_assetNoStk;
    q.entrustNo = parseEntrustNo(sysRef.c_str());
    q.marketNo = toUfxMarketNo(exchange);
    q.stockCode = code;
    q.requestNum = 9000;
    // The next page is asked for as soon as this one's last position_str is known, and this
    // one is read while the gateway makes it. The calls' lock is held throughout: another
    // call in between would take a page's answer.
    auto calls = m_ufx.lockCalls();
    int handle = m_ufx.SendFields(33001, queryFields(33001, q), error);
    bool any = false;
    for (int i = 0; i < 1000; ++i) {
        boost::shared_ptr<RwIF2UnPacker> answer;
        if (handle > 0) error = m_ufx.ReceiveAnswer(33001, handle, answer);
        if (error.ErrorCode != 0) {
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,errInfo.ErrorMsg=%s,position_str=%s", m_apiDesc.c_str(),
                         error.ErrorMsg.c_str(), q.positionStr.c_str());
            return -1;
        }
        IF2UnPacker* u = answer ? answer->GetIF2UnPacker() : nullptr;
        std::string last;
        if (!lastPositionStr(u, last)) {
            QV_LOG_DEBUG(kLog, "m_apiDesc=%s,reqQryTrade_stk,position_str=%s,data_empty", m_apiDesc.c_str(),
                         q.positionStr.c_str());
            return 0;
        }
        // A gateway that ignores position_str would hand out the same page for ever.
        if (any && q.positionStr == last) {
            error = CErrorInfo{-1, "fill query paging does not advance, position_str=" + q.positionStr};
            QV_LOG_ERROR(kLog, "m_apiDesc=%s,%s", m_apiDesc.c_str(), error.ErrorMsg.c_str());
            return -1;
        }
        any = true;
        q.positionStr = last;
        CErrorInfo sent; // a failed send is the next turn's failure, as a failed call would be
        handle = i + 1 < 1000 ? m_ufx.SendFields(33001, queryFields(33001, q), sent) : 0;
        readPage(answer);
        error = sent;
    }
    QV_LOG_ERROR(kLog, "m_apiDesc=%s,position_str=%s,i=%d,may_be_error.", m_apiDesc.c_str(), q.positionStr.c_str(), 999);
    error = CErrorInfo{-1, "fill query stopped after 1000 pages"};
    return 1;
}

int AdapterUfx_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    const int type = m_apiType;
    if (type == 2) return -1;
    if (type != 1) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,reqQryTrade", m_apiDesc.c_str(), type);
        return -1;
    }
    if (!req) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,receive a null OrderQryReq", m_apiDesc.c_str());
        return -1;
    }
    if (m_status != Online) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,adapter is not ready", m_apiDesc.c_str());
        return -1;
    }
    const std::string sysRef = textOf(req->m_orderSysRef);
    if (!sysRef.empty() && parseEntrustNo(sysRef.c_str()) == 0) {
        auto info = queryRspInfo(requestId, -1, "m_orderSysRef is not an entrust number");
        post([this, info] { sigQryTrade(nullptr, info.get(), true); });
        return 0;
    }
    // The pages are read as they arrive (the next one is on its way meanwhile) and kept as
    // they are; the strand turns each row into one record used again for the next, as it
    // raises them: no record per row is made or held.
    auto pages = std::make_shared<std::vector<boost::shared_ptr<RwIF2UnPacker>>>();
    std::size_t total = 0;
    CErrorInfo error;
    const int r = pageDeals(sysRef, static_cast<int>(req->m_instrumentKey.m_exchangeID),
                            textOf(req->m_instrumentKey.m_instrumentID),
                            [&](const boost::shared_ptr<RwIF2UnPacker>& answer) {
                                total += static_cast<std::size_t>(answer->GetIF2UnPacker()->GetRowCount());
                                pages->push_back(answer);
                            },
                            error);
    if (r < 0 && error.ErrorCode != -1) return -1; // the call failed: nothing raised
    if (r < 0) {
        pages->clear();
        total = 0;
    }
    auto info = r == 0 ? queryRspInfo(requestId, 0, "reqQryOrder OK") : queryRspInfo(requestId, error.ErrorCode, error.ErrorMsg);
    post([this, pages, total, info] {
        if (total == 0) {
            sigQryTrade(nullptr, info.get(), true);
            return;
        }
        const auto& columns = ColumnsOf<_33001_out>::get();
        _33001_out row;
        TradeQryRsp rsp;
        std::size_t raised = 0;
        for (const auto& page : *pages) {
            IF2UnPacker* u = page->GetIF2UnPacker();
            const std::vector<int> indexes = columnIndexes(u, columns);
            for (u->First(); !u->IsEOF(); u->Next()) {
                std::memset(&row, 0, sizeof row);
                readColumns(u, columns, indexes, &row);
                fromDealRow(row, rsp);
                sigQryTrade(&rsp, info.get(), ++raised == total);
            }
        }
    });
    return 0;
}

void AdapterUfx_Trade::catchUp()
{
    // The subscription starts "from now": what happened while the push link was down is
    // asked for and raised as the pushes would have raised it.
    const int fn = m_apiType == 1 ? 32001 : 32003;
    // Entries of unknown outcome that no push has named yet are looked for by their reference
    // among the day's orders of their code; one found is caught up below as any other.
    std::vector<std::string> unnamed;
    {
        std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
        unnamed.assign(m_unknownOutcome.begin(), m_unknownOutcome.end());
    }
    for (const std::string& ref : unnamed) {
        boost::shared_ptr<OrderInsert> order;
        boost::shared_ptr<UfxEntrust> entrust;
        if (!m_pendingOrders.findData(ref, order, entrust)) continue;
        UfxQuery q;
        q.accountCode = m_accountCode;
        q.assetNo = m_apiType == 1 ? m_assetNoStk : m_assetNoFut;
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            q.marketNo = entrust->market_no;
            q.stockCode = entrust->stock_code;
        }
        q.requestNum = 9000;
        boost::shared_ptr<RwIF2UnPacker> answer;
        if (m_ufx.CallFields(fn, queryFields(fn, q), answer).ErrorCode != 0) continue;
        for (const auto& row : UnpackRows<_32003_out>(answer ? answer->GetIF2UnPacker() : nullptr))
            if (ref == row->third_reff) {
                std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
                learnEntrustNo(*order, *entrust, row->entrust_no);
                break;
            }
    }
    const auto open = m_pendingOrders.openOrders();
    if (open.empty()) return;
    for (const auto& entry : open) {
        UfxQuery q;
        q.accountCode = m_accountCode;
        q.assetNo = m_apiType == 1 ? m_assetNoStk : m_assetNoFut;
        int entrustNo = 0;
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            entrustNo = entry.second->entrust_no;
        }
        q.entrustNo = entrustNo;
        q.requestNum = 9000;
        boost::shared_ptr<RwIF2UnPacker> answer;
        if (m_ufx.CallFields(fn, queryFields(fn, q), answer).ErrorCode != 0) continue;
        const auto rows = UnpackRows<_32003_out>(answer ? answer->GetIF2UnPacker() : nullptr);
        if (rows.empty()) continue;
        const _32003_out& row = *rows[0];
        int dealtBefore = 0;
        char stateBefore = 0;
        {
            std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
            dealtBefore = entry.second->total_deal_amount;
            stateBefore = entry.second->entrust_state;
        }
        if (m_apiType == 1 && wholeOf(row.deal_amount) > dealtBefore) {
            std::vector<boost::shared_ptr<_33001_out>> deals;
            CErrorInfo error;
            queryDeals(std::to_string(entrustNo), 0, std::string(), deals, error);
            int total = dealtBefore;
            for (const auto& d : deals) {
                UfxSubscriber sub;
                std::memset(&sub, 0, sizeof sub);
                sub.msgtype = 'g';
                sub.entrust_no = entrustNo;
                total += wholeOf(d->deal_amount);
                sub.total_deal_amount = total;
                sub.deal_amount = wholeOf(d->deal_amount);
                sub.deal_price = d->deal_price;
                std::memcpy(sub.deal_no, d->deal_no, sizeof sub.deal_no);
                sub.deal_date = d->deal_date;
                sub.deal_time = d->deal_time;
                sub.entrust_state = total >= wholeOf(row.entrust_amount) ? '7' : '6';
                {
                    std::lock_guard<std::mutex> lock(m_pendingOrders.recordMutex());
                    if (m_seenDeals.count(d->deal_no)) {
                        total -= wholeOf(d->deal_amount);
                        continue;
                    }
                    sub.cancel_amount = entry.second->cancel_amount;
                }
                applyOrderState(entry.first, entry.second, sub);
            }
        }
        if (row.entrust_state != stateBefore && row.entrust_state != '6' && row.entrust_state != '7') {
            UfxSubscriber sub;
            std::memset(&sub, 0, sizeof sub);
            sub.msgtype = 'b';
            sub.entrust_no = entrustNo;
            sub.entrust_state = row.entrust_state;
            sub.total_deal_amount = wholeOf(row.deal_amount);
            sub.cancel_amount = wholeOf(row.withdraw_amount);
            applyOrderState(entry.first, entry.second, sub);
        }
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
