// AdapterVozud_Trade: account, position, order and trade queries, the movement histories,
// the currency list and the outstanding orders that follow a login.
#include "VozudText.h"
#include "AdapterVozud_Trade.h"
#include "VozudCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

double number(const pugi::xml_node& node, const char* name)
{
    std::string s;
    VozudClient::childText(node, name, s);
    return std::atof(s.c_str());
}
} // namespace

int AdapterVozud_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    ++qryAccNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryTradingAccount");
        failList(sigQryTradingAccount, requestId, "receive a null reqQryTradingAccount");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqQryTradingAccount m_accountID can not bu null");
        failList(sigQryTradingAccount, requestId, "reqQryTradingAccount m_accountID can not bu null");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_ERROR(kLog, "--Vozud--adapter is not readdy ,can't reqQryTradingAccount ,AdapterStatus is %d",
                     m_vstatus.load());
        failList(sigQryTradingAccount, requestId, "reqQryTradingAccount adapter is not readdy");
        return -1;
    }
    QV_LOG_INFO(kLog,
                "AdapterVozud_Trade::reqQryTradingAccount use API,qryAccNum now is %d,qryAccCacheNum now is %d, "
                "requestID %d ",
                qryAccNum.load(), 0, requestId);
    Pending p;
    p.kind = Kind::QryAccount;
    p.requestId = requestId;
    return sendRequest("portfolio", {{"client_acc_code", textOf(req->m_accountID)}, {"show_margin_percent", "Y"}}, p);
}

int AdapterVozud_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    ++qryPosNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryPosition");
        failList(sigQryPosition, requestId, "reqQryPosition receive a null reqQryPosition");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqQryPosition m_accountID can not be null");
        failList(sigQryPosition, requestId, "reqQryPosition m_accountID can not be null");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryPosition ,AdapterStatus is %d", m_vstatus.load());
        failList(sigQryPosition, requestId, "reqQryPosition adapter is not ready");
        return -1;
    }
    QV_LOG_INFO(kLog,
                "AdapterVozud_Trade::reqQryPosition use API,qryPosNum now is %d,qryPosCacheNum now is %d, requestID %d",
                qryPosNum.load(), 0, requestId);
    Pending p;
    p.kind = Kind::QryPosition;
    p.requestId = requestId;
    return sendRequest("portfolio", {{"client_acc_code", textOf(req->m_accountID)}}, p);
}

int AdapterVozud_Trade::reqQryPositionDetails(const PositionDetailsQryReq*, int)
{
    return 0;
}

int AdapterVozud_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    ++qryOrderNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryOrder");
        failList(sigQryOrder, requestId, "receive a null reqQryOrder");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqQryOrder m_accountID can not bu null");
        failList(sigQryOrder, requestId, "reqQryOrder m_accountID can not bu null");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryOrder ,AdapterStatus is %d", m_vstatus.load());
        failList(sigQryOrder, requestId, "adapter is not ready");
        return -1;
    }
    Pending p;
    p.kind = Kind::QryOrder;
    p.requestId = requestId;
    const std::string account = textOf(req->m_accountID);
    const std::string sysRef = textOf(req->m_orderSysRef);
    // The outstanding orders, whatever days the request names.
    if (req->m_queryFlag == 1) return sendRequest("os_order", {{"client_acc_code", account}}, p);
    int start = req->m_startDay, end = req->m_endDay;
    if (start == 0 && end == 0 && sysRef.empty()) start = end = static_cast<int>(beijingNow() / 1000000000);
    if (start != 0 && end != 0) {
        if (start == end) {
            const int from = usSessionStart(start);
            return sendRequest("multi_order",
                               {{"client_acc_code", account},
                                {"to_trade_date", VozudCodes::dateText(end)},
                                {"last_timestamp", std::to_string(from) + "173000000"},
                                {"from_trade_date", VozudCodes::dateText(from)}},
                               p);
        }
        return sendRequest("multi_order",
                           {{"client_acc_code", account},
                            {"from_trade_date", VozudCodes::dateText(start)},
                            {"to_trade_date", VozudCodes::dateText(end)}},
                           p);
    }
    if (!sysRef.empty()) return sendRequest("order_enq", {{"client_acc_code", account}, {"order_no", sysRef}}, p);
    failList(sigQryOrder, requestId, "reqQryOrder need set startDay and endDay value");
    return -1;
}

int AdapterVozud_Trade::usSessionStart(int day) const
{
    const int hhmmss = static_cast<int>(beijingNow() / 1000 % 1000000);
    const bool evening = hhmmss >= 173001 && hhmmss <= 235959;
    // Before the evening the day's US session has not begun: the enquiry starts at the
    // evening session of the day before.
    if (!evening) {
        const int before = VozudCodes::previousDay(day);
        QV_LOG_INFO(kLog, "because now is %06d, so need startDay-1 for US market time,set startday %d", hhmmss, before);
        return before;
    }
    QV_LOG_INFO(kLog, "now is %06d >173000 and <240000, no need startDay-1", hhmmss);
    return day;
}

int AdapterVozud_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    ++qryTradeNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryTrade");
        failList(sigQryTrade, requestId, "receive a null reqQryTrade");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqQryTrade m_accountID can not bu null");
        failList(sigQryTrade, requestId, "m_accountID can not bu null");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryTrade ,AdapterStatus is %d", m_vstatus.load());
        failList(sigQryTrade, requestId, "adapter is not ready");
        return -1;
    }
    const std::string account = textOf(req->m_accountID);
    const std::string sysRef = textOf(req->m_orderSysRef);
    Pending p;
    p.kind = Kind::QryTrade;
    p.requestId = requestId;
    int start = req->m_startDay, end = req->m_endDay;
    if (start == 0 && end == 0 && sysRef.empty()) start = end = static_cast<int>(beijingNow() / 1000000000);
    if (start != 0 && end != 0) {
        const std::string status = req->m_status == 4   ? std::string("PEX")
                                   : req->m_status == 6 ? std::string("FEX")
                                                        : std::string(VozudCodes::orderStatusName(req->m_status));
        if (start == end) {
            const int from = usSessionStart(start);
            return sendRequest("multi_order",
                               {{"client_acc_code", account},
                                {"order_status", status},
                                {"to_trade_date", VozudCodes::dateText(end)},
                                {"last_timestamp", std::to_string(from) + "173000000"},
                                {"from_trade_date", VozudCodes::dateText(from)}},
                               p);
        }
        return sendRequest("multi_order",
                           {{"client_acc_code", account},
                            {"from_trade_date", VozudCodes::dateText(start)},
                            {"order_status", status},
                            {"to_trade_date", VozudCodes::dateText(end)}},
                           p);
    }
    if (!sysRef.empty()) {
        p.kind = Kind::QryTradeEnq;
        p.key = sysRef;
        return sendRequest("order_trades_enq", {{"client_acc_code", account}, {"order_no", sysRef}}, p);
    }
    failList(sigQryTrade, requestId, "startDay and endDay and m_orderSysRef = 0 at same time");
    return -1;
}

void AdapterVozud_Trade::portfolioPackage(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::QryPosition || q.kind == Kind::QryAccount; },
                     p)) {
        QV_LOG_WARN(kLog, "--Vozud--portfolio_response %s answers no query", msgnum.c_str());
        return;
    }
    if (p.kind == Kind::QryPosition) {
        std::vector<PositionQryRsp> rows;
        VozudClient::getportfolio_product_pos(root, rows);
        answerList(sigQryPosition, std::move(rows), p.requestId);
        QV_LOG_INFO(kLog, "portfolioPackage end");
        return;
    }
    AccountQryRsp summary;
    std::memset(static_cast<void*>(&summary), 0, sizeof summary);
    AccountInfo& a = summary.m_accountInfo;
    std::string account;
    VozudClient::childText(root, "client_acc_code", account);
    setText(a.m_accountID, account.substr(0, 31));
    const double availPP = number(root, "avail_pp"), osBuy = number(root, "os_buy");
    const double totalCash = number(root, "total_cash"), marketValue = number(root, "total_mkt_value");
    a.m_available = availPP;
    a.m_preBalance = availPP + osBuy;
    a.m_frozenMoney = osBuy;
    a.m_balance = totalCash;
    a.m_fetch = totalCash - osBuy;
    a.m_stockMV = a.m_totalMV = marketValue;
    a.m_dynamicRights = a.m_balance > 0 ? marketValue + totalCash : marketValue;
    a.m_marginValue = number(root, "total_margin_value");
    a.m_currency = Currency::NA;
    for (pugi::xml_node l = root.child("limits").child("limit"); l; l = l.next_sibling()) {
        std::string code;
        if (VozudClient::childText(l, "limit_code", code) && code == "LOAN") a.m_marginTradeEnableQuota = number(l, "limit_value");
    }
    std::vector<AccountQryRsp> rows{summary};
    VozudClient::getportfolio_cash_pos(root, rows);
    const VozudCurrencyTable table = currencies();
    for (const char* code : {"CNY", "HKD", "USD"}) {
        const Currency c = VozudCodes::readerCurrency(code);
        bool listed = false;
        for (const auto& r : rows) listed = listed || r.m_accountInfo.m_currency == c;
        if (listed) continue;
        AccountQryRsp add;
        std::memset(static_cast<void*>(&add), 0, sizeof add);
        add.m_accountInfo.m_currency = c;
        const auto rate = table.find(code);
        add.m_accountInfo.m_exchangeRate = rate == table.end() ? 0 : rate->second.m_rate;
        QV_LOG_INFO(kLog, "add %s in vecAccount", code);
        rows.push_back(add);
    }
    answerList(sigQryTradingAccount, std::move(rows), p.requestId);
    QV_LOG_INFO(kLog, "portfolioPackage end");
}

void AdapterVozud_Trade::multi_order_response(const pugi::xml_node& root, const std::string& msgnum, const std::string&)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::QryOrder || q.kind == Kind::QryTrade; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--multi_order_response %s answers no query", msgnum.c_str());
        return;
    }
    if (p.kind == Kind::QryOrder) {
        std::vector<OrderQryRsp> rows;
        VozudClient::getMulti_order_response(root, rows);
        answerList(sigQryOrder, std::move(rows), p.requestId);
    } else {
        std::vector<TradeQryRsp> rows;
        VozudClient::getMulti_Trade_response(root, rows);
        answerList(sigQryTrade, std::move(rows), p.requestId);
    }
}

void AdapterVozud_Trade::order_enqresponse(const pugi::xml_node& root, const std::string& msgnum, const std::string&)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::QryOrder; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--order_enq_response %s answers no query", msgnum.c_str());
        return;
    }
    std::vector<OrderQryRsp> rows(1);
    std::memset(static_cast<void*>(&rows[0]), 0, sizeof rows[0]);
    VozudClient::getOrder_enqValue(root, rows[0]);
    answerList(sigQryOrder, std::move(rows), p.requestId);
}

void AdapterVozud_Trade::order_trades_enq_response(const pugi::xml_node& root, const std::string& msgnum,
                                                   const std::string&)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::QryTradeEnq; }, p)) {
        QV_LOG_ERROR(kLog, "--Vozud--order_trades_enq_response, can not find msgnum[%s] can match  orderSysID",
                     msgnum.c_str());
        return;
    }
    std::vector<TradeQryRsp> rows;
    VozudClient::getorder_trades_enq_response(root, rows);
    for (auto& r : rows) setText(r.m_tradeRtn.m_orderInsert.m_orderSysRef, p.key.substr(0, 31));
    answerList(sigQryTrade, std::move(rows), p.requestId);
}

void AdapterVozud_Trade::osOrderPackage(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::OwnOsOrder || q.kind == Kind::QryOrder; },
                     p)) {
        QV_LOG_WARN(kLog, "--Vozud--os_order_response %s answers no enquiry", msgnum.c_str());
        return;
    }
    if (p.kind == Kind::OwnOsOrder) {
        std::map<std::string, OrderVozud> outstanding;
        VozudClient::getos_order_response(root, outstanding);
        std::lock_guard<std::mutex> lock(m_orderMutex);
        for (auto& o : outstanding) m_orders[o.first] = std::move(o.second);
        m_osOrderLoaded = true;
        return;
    }
    std::vector<OrderQryRsp> rows;
    VozudClient::getos_order_response_rtn(root, rows);
    answerList(sigQryOrder, std::move(rows), p.requestId);
}

void AdapterVozud_Trade::ccy_enq_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending ignored;
    takePending(msgnum, [](const Pending& q) { return q.kind == Kind::Currency; }, ignored);
    {
        std::lock_guard<std::mutex> lock(m_currencyMutex);
        VozudClient::getccy_enq_response(root, m_currencies);
    }
    if (m_clientAccCode.empty()) {
        QV_LOG_WARN(kLog, "--Vozud--no account configured (investorID): the outstanding orders are not asked for");
        return;
    }
    Pending p;
    p.kind = Kind::OwnOsOrder;
    sendRequest("os_order", {{"client_acc_code", m_clientAccCode}}, p);
}

int AdapterVozud_Trade::reqQryTransferSerial(const TransferSerialReq* req, int requestId)
{
    ++qryTransferSerialNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqQryCashInOut");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryCashInOut ,AdapterStatus is %d", m_vstatus.load());
        failList(sigQryTransferSerial, requestId, "adapter is not ready");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        failList(sigQryTransferSerial, requestId, "m_accountID can not be null");
        QV_LOG_WARN(kLog, "--Vozud--%s", "m_accountID can not be null");
        return 0;
    }
    int start = req->m_startDay, end = req->m_endDay;
    if (start == 0 && end == 0) start = end = static_cast<int>(beijingNow() / 1000000000);
    Pending p;
    p.kind = Kind::TransferSerial;
    p.requestId = requestId;
    return sendRequest("cash_io",
                       {{"client_acc_code", textOf(req->m_accountID)},
                        {"from_trade_date", VozudCodes::dateText(start)},
                        {"to_trade_date", VozudCodes::dateText(end)}},
                       p);
}

int AdapterVozud_Trade::reqQryTransferInstrument(const TransferInstrumentReq* req, int requestId)
{
    ++qryTransferInstrumentNum;
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null TransferInstrumentReq");
        return -1;
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqQryTransferInstrument ,AdapterStatus is %d",
                    m_vstatus.load());
        failList(sigQryTransferInstrument, requestId, "adapter is not ready");
        return -1;
    }
    if (textOf(req->m_accountID).empty()) {
        failList(sigQryTransferInstrument, requestId, "m_accountID can not be null");
        QV_LOG_WARN(kLog, "--Vozud--%s", "m_accountID can not be null");
        return 0;
    }
    int start = req->m_startDay, end = req->m_endDay;
    if (start == 0 && end == 0) start = end = static_cast<int>(beijingNow() / 1000000000);
    Pending p;
    p.kind = Kind::TransferInstrument;
    p.requestId = requestId;
    return sendRequest("product_io",
                       {{"password", textOf(req->m_password)},
                        {"client_acc_code", textOf(req->m_accountID)},
                        {"from_trade_date", VozudCodes::dateText(start)},
                        {"to_trade_date", VozudCodes::dateText(end)}},
                       p);
}

void AdapterVozud_Trade::transferPackage(const Pending& p, const std::string& status, const std::string& error)
{
    const std::string why = status == "0" ? std::string() : error;
    const int code = status == "0" ? 0 : -1;
    auto info = rspInfo(p.requestId, code, why);
    if (p.kind == Kind::TransferSerial)
        post([this, info] { sigQryTransferSerial(nullptr, info.get(), true); });
    else
        post([this, info] { sigQryTransferInstrument(nullptr, info.get(), true); });
}

void AdapterVozud_Trade::cash_io_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::TransferSerial; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--cash_io_response %s answers no query", msgnum.c_str());
        return;
    }
    std::vector<TransferSerialRsp> rows;
    VozudClient::getcash_io_response(root, rows);
    answerList(sigQryTransferSerial, std::move(rows), p.requestId);
}

void AdapterVozud_Trade::product_io_response(const pugi::xml_node& root, const std::string& msgnum)
{
    Pending p;
    if (!takePending(msgnum, [](const Pending& q) { return q.kind == Kind::TransferInstrument; }, p)) {
        QV_LOG_WARN(kLog, "--Vozud--product_io_response %s answers no query", msgnum.c_str());
        return;
    }
    std::vector<TransferInstrumentRsp> rows;
    VozudClient::getproduct_io_response(root, rows);
    answerList(sigQryTransferInstrument, std::move(rows), p.requestId);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
