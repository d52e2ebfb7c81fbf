#include "AdapterCITIC_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CITIC;

namespace {

constexpr const char* kSendLine = "Trades.Citics.send";

// An error text for a record's 128-byte message: at most 127 bytes, whole UTF-8 characters.
void putMessage(RspInfo& info, const std::string& text)
{
    std::size_t n = std::min<std::size_t>(text.size(), sizeof info.m_errorMsg - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memset(info.m_errorMsg, 0, sizeof info.m_errorMsg);
    std::memcpy(info.m_errorMsg, text.data(), n);
}

RspInfo rspInfo(int requestId, int errorId = 0, const std::string& text = std::string())
{
    RspInfo info;
    std::memset(&info, 0, sizeof info);
    info.m_requestID = requestId;
    info.m_errorID = errorId;
    putMessage(info, text);
    return info;
}

bool emptyOrEqual(const char* field, std::size_t n, const std::string& account)
{
    const void* end = std::memchr(field, '\0', n);
    const std::string text(field, end ? static_cast<const char*>(end) - field : n);
    return text.empty() || text == account;
}

template <std::size_t N>
std::string text(const char (&field)[N])
{
    return textOf(field);
}

bool isSseOrSzse(Exchange e) { return e == Exchange::SSE || e == Exchange::SZSE; }
bool isMarketOrNone(Exchange e) { return e == Exchange::NA || isSseOrSzse(e); }

} // namespace

bool AdapterCITIC_Trade::creditIdentity(const char* op, const char* userID, const char* accountID) const
{
    if (!emptyOrEqual(userID, 32, m_account)) {
        QV_LOG_WARN("", "request |cicics %s m_userID must be equal to %s", op, m_account.c_str());
        return false;
    }
    if (!emptyOrEqual(accountID, 32, m_account)) {
        QV_LOG_WARN("", "request |cicics %s m_accountID must be equal to %s", op, m_account.c_str());
        return false;
    }
    return true;
}

std::string AdapterCITIC_Trade::serviceError(HSHLPHANDLE handle, int& errorNo) const
{
    char msg[CITICS_HLP_VALUE_BUFFER];
    msg[0] = '\0';
    CITICs_HsHlp_GetErrorMsg(handle, &errorNo, msg);
    msg[sizeof msg - 1] = '\0';
    return msg;
}

RequestText AdapterCITIC_Trade::head() const
{
    RequestText t;
    t.add("op_entrust_way", "3").add("sysnode_id", text(m_sysnodeID));
    return t;
}

void AdapterCITIC_Trade::rejectOrderInsert(const OrderInsert& order, int errorId, const std::string& why, int requestId)
{
    const RspInfo info = rspInfo(requestId, errorId, why);
    sigOrderInsert(&order, &info);
}

// ---------------------------------------------------------------- order insert

int AdapterCITIC_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    const OrderInsert& o = *req;
    if (m_accountType == CreditMode) {
        if (!creditIdentity("reqOrderInsert", o.m_userID, o.m_accountID)) return -1;
        if (o.m_orderType != OrderType::NA && o.m_orderType != OrderType::Limit) {
            QV_LOG_WARN("", "request |cicics reqOrderInsert m_orderType must be NA（default limit） or Limit");
            return -1;
        }
        if (o.m_orderAttr != OrderAttr::NA && o.m_orderAttr != OrderAttr::DAY) {
            QV_LOG_WARN("", "request |cicics reqOrderInsert m_orderAttr must be NA(default DAY) or DAY");
            return -1;
        }
        if (!isSseOrSzse(o.m_instrumentKey.m_exchangeID)) {
            QV_LOG_WARN("", "request |cicics reqOrderInsert m_exchangeID must be SSE or SZSE");
            return -1;
        }
        const Direction d = o.m_direction;
        switch (o.m_hedgeFlag) {
        case HedgeFlag::Collateral:
            if (d != Direction::CollateralBuy && d != Direction::CollateralSell) {
                QV_LOG_WARN("", "request |cicics reqOrderInsert m_direction must be CollateralBuy or CollateralSell when m_hedgeFlag is Collateral");
                return -1;
            }
            break;
        case HedgeFlag::Margin:
            if (d != Direction::MarginTrade && d != Direction::RepayMargin) {
                QV_LOG_WARN("", "request |cicics reqOrderInsert m_direction must be MarginTrade or RepayMargin when m_hedgeFlag is Margin");
                return -1;
            }
            break;
        case HedgeFlag::Short:
            if (d != Direction::ShortSell && d != Direction::RepayStock) {
                QV_LOG_WARN("", "request |cicics reqOrderInsert m_direction must be ShortSell or RepayStock when m_hedgeFlag is Short");
                return -1;
            }
            break;
        case HedgeFlag::SpecialShort:
            if (d != Direction::ShortSell && d != Direction::RepayStock && d != Direction::DirectRepayStock) {
                QV_LOG_WARN("", "request |cicics reqOrderInsert m_direction must be one of ShortSell,RepayStock,DirectRepayStock when m_hedgeFlag is SpecialShort");
                return -1;
            }
            break;
        default:
            QV_LOG_WARN("", "request |cicics reqOrderInsert m_hedgeFlag must be one of Collateral,Margin,Short,SpecialShort");
            return -1;
        }
    }
    const std::string ref = text(o.m_orderLocalRef);
    // The reference is the order book's key and the batch_no that pushes are matched by.
    if (ref.empty()) {
        QV_LOG_WARN("", "request |cicics reqOrderInsert m_orderLocalRef must not be empty");
        return -1;
    }
    // The text is built here, so that a value that would forge pieces is refused at once.
    // The market and the side are checked by the task, before the order enters the book.
    std::string refusal;
    int funcId = 0;
    const char* exchangeType = toExchangeType(o.m_instrumentKey.m_exchangeID);
    RequestText t = head();
    t.add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation);
    if (!exchangeType) {
        refusal = "exchange type error";
    } else {
        t.add("exchange_type", exchangeType);
        const std::string code = text(o.m_instrumentKey.m_instrumentID);
        const Direction d = o.m_direction;
        if (m_accountType == StockMode) {
            t.add("stock_code", code);
            if (d == Direction::Buy || d == Direction::Sell) {
                t.addPrice("entrust_price", o.m_price).add("entrust_bs", d == Direction::Buy ? "1" : "2").add("entrust_prop", "0");
                funcId = 333002;
            } else if (d == Direction::ETFPur) {
                t.add("entrust_bs", "1").add("entrust_prop", "N");
                funcId = 333012;
            } else if (d == Direction::ETFRed) {
                t.add("entrust_bs", "2").add("entrust_prop", "N");
                funcId = 333013;
            } else {
                refusal = "direction not supported in stockMode";
            }
            t.add("entrust_amount", o.m_volume).add("batch_no", ref);
        } else if (m_accountType == CreditMode) {
            t.add("asset_prop", text(m_assetProp)).add("stock_code", code);
            if (d == Direction::DirectRepayStock) {
                t.add("withdraw_flag", "0").add("entrust_amount", o.m_volume);
                funcId = 335511;
            } else {
                funcId = 335002;
                t.addPrice("entrust_price", o.m_price).add("entrust_prop", "0");
                const bool special = o.m_hedgeFlag == HedgeFlag::SpecialShort;
                switch (d) {
                case Direction::MarginTrade: t.add("entrust_bs", "1").add("entrust_type", "6"); break;
                case Direction::RepayMargin: t.add("entrust_bs", "2").add("entrust_type", "6"); break;
                case Direction::ShortSell:
                    t.add("entrust_bs", "2").add("entrust_type", "7");
                    if (special) t.add("cashgroup_prop", "2");
                    break;
                case Direction::RepayStock:
                    t.add("entrust_bs", "1").add("entrust_type", "7");
                    if (special) t.add("cashgroup_prop", "2");
                    break;
                case Direction::CollateralBuy: t.add("entrust_bs", "1").add("entrust_type", "0"); break;
                case Direction::CollateralSell: t.add("entrust_bs", "2").add("entrust_type", "0"); break;
                default: break;
                }
                t.add("entrust_amount", o.m_volume).add("batch_no", ref);
            }
        } else {
            t.add("option_code", code).addPrice("opt_entrust_price", o.m_price);
            const bool open = o.m_offsetFlag == OffsetFlag::Open;
            if (!open && o.m_offsetFlag != OffsetFlag::Close) {
                refusal = "offset flag not supported in optionMode";
            } else {
                if (d == Direction::Buy)
                    t.add("entrust_bs", "1");
                else if (d == Direction::Sell)
                    t.add("entrust_bs", "2");
                else if (d == Direction::Covered)
                    t.add("entrust_bs", open ? "2" : "1").add("covered_flag", "1");
                t.add("entrust_oc", open ? "O" : "C");
                funcId = 338011;
            }
            t.add("entrust_prop", "0").add("entrust_amount", o.m_volume).add("batch_no", ref);
        }
    }
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqOrderInsert refused: %s", t.error().c_str());
        return -1;
    }
    auto order = std::make_shared<OrderState>();
    std::memset(&order->rtn, 0, sizeof order->rtn);
    order->rtn.m_orderInsert = o;
    order->rtn.m_status = OrderStatus::NA;
    const std::string body = t.text();
    return post([this, order, funcId, body, refusal, requestId](void* h) {
        orderTask(h, order, funcId, body, refusal, requestId);
    });
}

void AdapterCITIC_Trade::orderTask(void* handle, const OrderPtr& order, int funcId, const std::string& body,
                                   const std::string& refusal, int requestId)
{
    const OrderInsert& in = order->rtn.m_orderInsert; // the request's copy: never changed by others
    if (!refusal.empty()) {
        rejectOrderInsert(in, -1, refusal, requestId);
        return;
    }
    const std::string ref = text(in.m_orderLocalRef);
    bool entered = false;
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        entered = m_orders.emplace(ref, order).second;
        if (entered) order->rtn.m_remainVolume = in.m_volume;
    }
    if (!entered) {
        rejectOrderInsert(in, -1, "repeat orderRef", requestId);
        return;
    }
    int ret = CITICs_HsHlp_BizCallAndCommit(handle, funcId, body.c_str(), 0, nullptr);
    QV_LOG_INFO(kSendLine, "insertOrder,funcID:%d, orderRef:%s, ret:%d, %s", funcId, ref.c_str(), ret,
                RequestText::forLog(body).c_str());
    QV_LOG_INFO("", " orderRef:%s, orderRet:%d", ref.c_str(), ret);
    if (ret != 0) {
        const std::string why = serviceError(handle, ret);
        QV_LOG_INFO("", "response | citics api order fail id:%s, errMsg: %s", ref.c_str(), why.c_str());
        OrderInsert copy;
        {
            std::lock_guard<std::mutex> lock(m_ordersMutex);
            copy = order->rtn.m_orderInsert;
        }
        rejectOrderInsert(copy, -1, why, requestId);
        return;
    }
    showMsg(nullptr, handle, -1, CITICs_HsHlp_GetRowCount(handle, nullptr), CITICs_HsHlp_GetColCount(handle, nullptr));
    HelperValues answer(handle, nullptr);
    const std::string entrustNo = answer.text("entrust_no");
    const int day = answer.int32("init_date");
    const int time = answer.int32("entrust_time");
    std::lock_guard<std::recursive_mutex> report(m_reportMutex);
    OrderRtn copy;
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        OrderRtn& rtn = order->rtn;
        // Pushes may have come first: their status stands.
        if (rtn.m_status == OrderStatus::NA) rtn.m_status = OrderStatus::NoTradeQueueing;
        setText(rtn.m_orderInsert.m_orderSysRef, entrustNo);
        rtn.m_orderInsert.m_tradingDay = day;
        rtn.m_orderInsert.m_insertTime = time;
        copy = rtn;
    }
    sigOrderRtn(&copy);
}

// ---------------------------------------------------------------- cancel

int AdapterCITIC_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    if (m_accountType == CreditMode) {
        if (!creditIdentity("reqOrderCancel", req->m_userID, req->m_accountID)) return -1;
        if (text(req->m_orderSysID).empty()) {
            QV_LOG_WARN("", "request |cicics reqOrderCancel m_orderSysID must not be \"\"");
            return -1;
        }
    }
    auto copy = std::make_shared<OrderCancel>(*req);
    std::string body;
    int funcId = 338012;
    if (m_accountType != OptionMode) {
        // The text names the order by its reference: without one it would name none.
        if (text(req->m_orderLocalRef).empty()) {
            QV_LOG_WARN("", "request |cicics reqOrderCancel m_orderLocalRef must not be \"\"");
            return -1;
        }
        RequestText t;
        t.add("branch_no", text(m_branchNo));
        if (m_accountType == CreditMode) {
            t.add("branch_no", text(m_branchNo)).add("client_id", text(m_clientID)).add("asset_prop", text(m_assetProp));
            funcId = 335004;
        } else {
            funcId = 333017;
        }
        t.add("op_entrust_way", "3").add("sysnode_id", text(m_sysnodeID)).add("fund_account", m_account)
            .add("password", m_password).add("batch_flag", "1").add("entrust_no", text(req->m_orderLocalRef))
            .add("op_station", m_opStation);
        if (!t.ok()) {
            QV_LOG_WARN("", "request |cicics reqOrderCancel refused: %s", t.error().c_str());
            return -1;
        }
        body = t.text();
    }
    return post([this, copy, funcId, body, requestId](void* h) { cancelTask(h, copy, funcId, body, requestId); });
}

void AdapterCITIC_Trade::cancelTask(void* handle, const std::shared_ptr<OrderCancel>& req, int funcId,
                                    const std::string& prepared, int requestId)
{
    std::string body = prepared;
    auto answer = std::make_shared<RspInfo>(rspInfo(requestId));
    auto raise = [this, req, answer] { postAnswer([this, req, answer] { sigOrderCancel(req.get(), answer.get()); }); };
    if (m_accountType == OptionMode) {
        std::string entrustNo;
        Exchange exchange = Exchange::NA;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_ordersMutex);
            auto it = m_orders.find(text(req->m_orderLocalRef));
            if (it != m_orders.end()) {
                found = true;
                entrustNo = text(it->second->rtn.m_orderInsert.m_orderSysRef);
                exchange = it->second->rtn.m_orderInsert.m_instrumentKey.m_exchangeID;
            }
        }
        // Only an order of this adapter's book has an entrust number to name.
        if (!found || entrustNo.empty()) {
            *answer = rspInfo(requestId, -1, "order not found: " + text(req->m_orderLocalRef));
            raise();
            return;
        }
        RequestText t;
        t.add("branch_no", text(m_branchNo)).add("op_entrust_way", "3").add("sysnode_id", text(m_sysnodeID))
            .add("fund_account", m_account).add("password", m_password).add("entrust_no", entrustNo)
            .add("op_station", m_opStation);
        if (const char* type = toExchangeType(exchange)) t.add("exchange_type", type);
        if (!t.ok()) {
            *answer = rspInfo(requestId, -1, t.error());
            raise();
            return;
        }
        body = t.text();
    }
    int ret = CITICs_HsHlp_BizCallAndCommit(handle, funcId, body.c_str(), 0, nullptr);
    QV_LOG_INFO(kSendLine, "orderCancle,funcId:%d,ret:%d,%s", funcId, ret, RequestText::forLog(body).c_str());
    if (ret != 0) {
        const std::string why = serviceError(handle, ret);
        QV_LOG_WARN("", "CITIC Securities API cancelOrder fail: error id: %d,orderRef :'%s',error:'%s'", ret,
                    text(req->m_orderLocalRef).c_str(), why.c_str());
        *answer = rspInfo(requestId, ret, why);
    } else {
        showMsg(nullptr, handle, -1, CITICs_HsHlp_GetRowCount(handle, nullptr), CITICs_HsHlp_GetColCount(handle, nullptr));
    }
    raise();
}

// ---------------------------------------------------------------- queries

template <class Row, class Refused, class None>
void AdapterCITIC_Trade::runQuery(void* handle, int funcId, const std::string& body, const char* logName, Row&& row,
                                  Refused&& refused, None&& none)
{
    int ret = CITICs_HsHlp_BizCallAndCommit(handle, funcId, body.c_str(), 0, nullptr);
    QV_LOG_INFO(kSendLine, "%s,funid:%d,ret:%d,%s", logName, funcId, ret, RequestText::forLog(body).c_str());
    if (ret != 0) {
        const std::string why = serviceError(handle, ret);
        refused(why);
        return;
    }
    const int rows = CITICs_HsHlp_GetRowCount(handle, nullptr);
    const int cols = CITICs_HsHlp_GetColCount(handle, nullptr);
    if (rows <= 0) {
        showMsg(nullptr, handle, 0, 0, cols);
        none();
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const bool last = i == rows - 1;
        if (CITICs_HsHlp_GetNextRow(handle, nullptr) != 0) {
            // An unreachable last row still ends the answer.
            if (last) none();
            continue;
        }
        showMsg(nullptr, handle, i + 1, rows, cols);
        row(HelperValues(handle, nullptr), last);
    }
}

// A query answered by one record a row: each reached row read by `fill` and raised on `signal`,
// the last one marked; a refusal or no row ends the answer without a record.
template <class Rsp, class Signal, class Fill>
void AdapterCITIC_Trade::runRowQuery(void* handle, int funcId, const std::string& body, const char* logName,
                                     const char* failureName, int requestId, Signal& signal, Fill&& fill)
{
    auto answer = [this, &signal](std::shared_ptr<Rsp> rec, RspInfo info, bool last) {
        postAnswer([&signal, rec, info, last] { signal(rec.get(), &info, last); });
    };
    runQuery(
        handle, funcId, body, logName,
        [&](const ValueSource& row, bool last) {
            auto rec = std::make_shared<Rsp>();
            fill(row, *rec);
            answer(rec, rspInfo(requestId), last);
        },
        [&](const std::string& why) {
            QV_LOG_WARN("", "response |citics %s failure ... requestId:%d, errorMsg: %s", failureName, requestId, why.c_str());
            answer(nullptr, rspInfo(requestId, -1, why), true);
        },
        [&] { answer(nullptr, rspInfo(requestId), true); });
}

int AdapterCITIC_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    if (m_accountType == CreditMode && !creditIdentity("reqQryTradingAccount", req->m_userID, req->m_accountID)) return -1;
    RequestText t = head();
    t.add("branch_no", text(m_branchNo)).add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation);
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqQryTradingAccount refused: %s", t.error().c_str());
        return -1;
    }
    const int funcId = m_accountType == StockMode ? 332255 : m_accountType == CreditMode ? 335504 : 338022;
    const std::string body = t.text();
    return post([this, funcId, body, requestId](void* h) {
        auto answer = [this](std::shared_ptr<AccountQryRsp> rec, RspInfo info) {
            postAnswer([this, rec, info] { sigQryTradingAccount(rec.get(), &info, true); });
        };
        bool answered = false;
        runQuery(
            h, funcId, body, "queryAccount",
            [&](const ValueSource& row, bool) {
                if (answered) return; // the first row is the account's
                auto rec = std::make_shared<AccountQryRsp>();
                readAccount(row, m_accountType, m_account, *rec);
                answer(rec, rspInfo(requestId));
                answered = true;
            },
            [&](const std::string& why) {
                QV_LOG_WARN("", "response |citics query account failure ... requestId:%d, errorMsg: %s", requestId, why.c_str());
                answer(nullptr, rspInfo(requestId, -1, why));
                answered = true;
            },
            [&] {
                if (answered) return;
                answer(nullptr, rspInfo(requestId));
                answered = true;
            });
    });
}

int AdapterCITIC_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    if (m_accountType == CreditMode) {
        if (req->m_startDay != 0 || req->m_endDay != 0) {
            QV_LOG_WARN("", "request |cicics reqQryPosition m_startDay and m_endDay must be 0");
            return -1;
        }
        if (!creditIdentity("reqQryPosition", req->m_userID, req->m_accountID)) return -1;
        if (req->m_queryFlag != 0) {
            QV_LOG_WARN("", "request |cicics reqQryPosition m_queryFlag must be 0");
            return -1;
        }
        if (!isMarketOrNone(req->m_instrumentKey.m_exchangeID)) {
            QV_LOG_WARN("", "request |cicics reqQryPosition m_instrumentKey.m_exchangeID must be SSE|SZSE|NA");
            return -1;
        }
    }
    const std::string code = text(req->m_instrumentKey.m_instrumentID);
    RequestText t;
    t.add("op_entrust_way", "3");
    int funcId = 0;
    if (m_accountType == StockMode) {
        funcId = 333104;
        t.add("sysnode_id", text(m_sysnodeID)).add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo))
            .add("fund_account", m_account).add("password", m_password).add("stock_code", code)
            .add("request_num", 1000).add("op_station", m_opStation);
    } else if (m_accountType == CreditMode) {
        funcId = 335102;
        t.add("asset_prop", text(m_assetProp)).add("sysnode_id", text(m_sysnodeID)).add("op_branch_no", text(m_branchNo))
            .add("branch_no", text(m_branchNo)).add("fund_account", m_account).add("password", m_password)
            .add("stock_code", code).add("op_station", m_opStation).add("request_num", req->m_rowCount)
            .add("position_str", text(req->m_posiStr));
        if (const char* type = toExchangeType(req->m_instrumentKey.m_exchangeID)) t.add("exchange_type", type);
    } else {
        funcId = 338023;
        t.add("sysnode_id", text(m_sysnodeID)).add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo))
            .add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation);
    }
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqQryPosition refused: %s", t.error().c_str());
        return -1;
    }
    const std::string body = t.text();
    return post([this, funcId, body, requestId](void* h) {
        runRowQuery<PositionQryRsp>(h, funcId, body, "queryPositon", "query position", requestId, sigQryPosition,
            [&](const ValueSource& row, PositionQryRsp& rec) {
                readPositionRow(row, m_accountType, m_account, rec);
            });
    });
}

int AdapterCITIC_Trade::reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    if (m_accountType != CreditMode) {
        QV_LOG_WARN("", "request |cicics config.xml operWay must be 3");
        return -1;
    }
    if (!text(req->m_userID).empty() || !text(req->m_accountID).empty()) {
        QV_LOG_WARN("", "request |cicics reqQryPositionDetails m_userID and m_accountID must be \"\"");
        return -1;
    }
    if (req->m_startDay != 0 || req->m_endDay != 0) {
        QV_LOG_WARN("", "request |cicics reqQryPositionDetails m_startDay and m_endDay must be 0");
        return -1;
    }
    if (req->m_queryFlag != 0) {
        QV_LOG_WARN("", "request |cicics reqQryPositionDetails m_queryFlag must be 0");
        return -1;
    }
    RequestText t = head();
    t.add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo)).add("fund_account", m_account)
        .add("password", m_password).add("op_station", m_opStation).add("asset_prop", text(m_assetProp))
        .add("request_num", req->m_rowCount < 1 ? 1000 : req->m_rowCount).add("position_str", text(req->m_posiStr));
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqQryPositionDetails refused: %s", t.error().c_str());
        return -1;
    }
    const std::string body = t.text();
    return post([this, body, requestId](void* h) {
        runRowQuery<PositionDetailsQryRsp>(h, 335505, body, "queryPositionDetail", "query positionDetailRecord", requestId, sigQryPositionDetails,
            [&](const ValueSource& row, PositionDetailsQryRsp& rec) {
                readPositionDetailRow(row, m_account, rec);
            });
    });
}

int AdapterCITIC_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    const bool history = req->m_startDay > 0 && req->m_endDay > 0;
    if (m_accountType == CreditMode) {
        if (!text(req->m_orderSysRef).empty() && (req->m_startDay > 0 || req->m_endDay > 0)) {
            QV_LOG_WARN("", "request |cicics reqQryOrder m_orderSysRef must be \"\" when m_startDay and m_endDay is big than 0");
            return -1;
        }
        if (!creditIdentity("reqQryOrder", req->m_userID, req->m_accountID)) return -1;
        if (!isMarketOrNone(req->m_instrumentKey.m_exchangeID)) {
            QV_LOG_WARN("", "request |cicics reqQryOrder m_instrumentKey.m_exchangeID must be SSE|SZSE|NA");
            return -1;
        }
        if (req->m_queryFlag != 0 && req->m_queryFlag != 1) {
            QV_LOG_WARN("", "request |cicics reqQryOrder m_queryFlag must be 0|1");
            return -1;
        }
    }
    const int rowCount = req->m_rowCount < 1 ? 1000 : req->m_rowCount;
    const std::string code = text(req->m_instrumentKey.m_instrumentID);
    RequestText t = head();
    int funcId = 0;
    if (m_accountType == StockMode) {
        t.add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo)).add("asset_prop", text(m_assetProp))
            .add("user_token", text(m_userToken)).add("client_id", text(m_clientID)).add("identity_type", "3")
            .add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation)
            .add("stock_code", code).add("request_num", rowCount).add("position_str", text(req->m_posiStr));
        funcId = history ? 339303 : 333101;
    } else if (m_accountType == CreditMode) {
        t.add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo)).add("user_token", text(m_userToken))
            .add("client_id", text(m_clientID)).add("fund_account", m_account).add("password", m_password)
            .add("op_station", m_opStation).add("stock_code", code).add("request_num", rowCount)
            .add("position_str", text(req->m_posiStr));
        if (const char* type = toExchangeType(req->m_instrumentKey.m_exchangeID)) t.add("exchange_type", type);
        if (!history) {
            t.add("asset_prop", text(m_assetProp));
            if (req->m_queryFlag == 1) t.add("action_in", "1");
            t.add("locate_entrust_no", text(req->m_orderSysRef));
        }
        funcId = history ? 339313 : 335103;
    } else {
        t.add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation)
            .add("stock_code", code).add("request_num", rowCount).add("position_str", text(req->m_posiStr));
        funcId = history ? 339800 : 338020;
    }
    if (history) t.add("start_date", req->m_startDay).add("end_date", req->m_endDay);
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqQryOrder refused: %s", t.error().c_str());
        return -1;
    }
    const std::string body = t.text();
    return post([this, funcId, body, requestId](void* h) {
        runRowQuery<OrderQryRsp>(h, funcId, body, "queryOrderRecord", "queryOrderRecord", requestId, sigQryOrder,
            [&](const ValueSource& row, OrderQryRsp& rec) {
                bool warn = false;
                readOrderRow(row, m_accountType, m_account, rec, warn);
                if (warn) QV_LOG_WARN("", "response |citics rspQryOrder cashgroup_prop is neither 1 or 2");
            });
    });
}

int AdapterCITIC_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (!m_isRunning || !req) return -1;
    const bool history = req->m_startDay > 0 && req->m_endDay > 0;
    if (m_accountType == CreditMode) {
        if (req->m_startDay != 0 || req->m_endDay != 0) {
            QV_LOG_WARN("", "request |cicics reqQryTrade m_startDay and m_endDay must be 0");
            return -1;
        }
        if (!creditIdentity("reqQryTrade", req->m_userID, req->m_accountID)) return -1;
        if (!text(req->m_orderSysRef).empty()) {
            QV_LOG_WARN("", "request |cicics reqQryTrade m_orderSysRef must be \"\"");
            return -1;
        }
        if (req->m_queryFlag != 0) {
            QV_LOG_WARN("", "request |cicics reqQryTrade m_queryFlag must be 0");
            return -1;
        }
        if (req->m_tradeMode != 1) {
            QV_LOG_WARN("", "request |cicics reqQryTrade m_tradeMode must be 1");
            return -1;
        }
        if (!isMarketOrNone(req->m_instrumentKey.m_exchangeID)) {
            QV_LOG_WARN("", "request |cicics reqQryTrade m_instrumentKey.m_exchangeID must be SSE|SZSE|NA");
            return -1;
        }
    }
    const int rowCount = req->m_rowCount < 1 ? 1000 : req->m_rowCount;
    const std::string code = text(req->m_instrumentKey.m_instrumentID);
    RequestText t = head();
    int funcId = 0;
    if (m_accountType == StockMode) {
        t.add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo)).add("fund_account", m_account)
            .add("password", m_password).add("op_station", m_opStation).add("stock_code", code)
            .add("request_num", rowCount).add("position_str", text(req->m_posiStr));
        funcId = history ? 339304 : 333102;
    } else if (m_accountType == CreditMode) {
        t.add("op_branch_no", text(m_branchNo)).add("branch_no", text(m_branchNo)).add("fund_account", m_account)
            .add("password", m_password).add("op_station", m_opStation).add("asset_prop", text(m_assetProp))
            .add("stock_code", code).add("request_num", rowCount).add("position_str", text(req->m_posiStr));
        if (const char* type = toExchangeType(req->m_instrumentKey.m_exchangeID)) t.add("exchange_type", type);
        funcId = 335104;
    } else {
        t.add("fund_account", m_account).add("password", m_password).add("op_station", m_opStation)
            .add("stock_code", code).add("request_num", rowCount).add("position_str", text(req->m_posiStr));
        funcId = history ? 339801 : 338021;
    }
    if (history && m_accountType != CreditMode) t.add("start_date", req->m_startDay).add("end_date", req->m_endDay);
    if (!t.ok()) {
        QV_LOG_WARN("", "request |cicics reqQryTrade refused: %s", t.error().c_str());
        return -1;
    }
    const std::string body = t.text();
    return post([this, funcId, body, history, requestId](void* h) {
        runRowQuery<TradeQryRsp>(h, funcId, body, "queryTradeRecord", "query tradeRecord", requestId, sigQryTrade,
            [&](const ValueSource& row, TradeQryRsp& rec) {
                readTradeRow(row, m_accountType, history, m_account, rec);
            });
    });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
