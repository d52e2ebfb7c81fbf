// AdapterVozud_Trade: order entry, amendment and cancel, their answers, and the order and
// trade reports the server pushes.
#include "VozudText.h"
#include "AdapterVozud_Trade.h"
#include "VozudCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

std::string child(const pugi::xml_node& node, const char* name)
{
    std::string s;
    VozudClient::childText(node, name, s);
    return s;
}

} // namespace

int AdapterVozud_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null OrderInsertReq");
        auto info = rspInfo(requestId, -1, "receive a null OrderInsertReq");
        post([this, info] { sigOrderInsert(nullptr, info.get()); });
        return -1;
    }
    auto copy = std::make_shared<OrderInsert>(*req);
    // Refused here, before any table holds the order: a corrected retry is no duplicate.
    auto refuse = [&](const std::string& why) {
        auto info = rspInfo(requestId, -1, why);
        post([this, copy, info] { sigOrderInsert(copy.get(), info.get()); });
        return -1;
    };
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqOrderInsert m_accountID can not be null");
        return refuse("reqOrderInsert m_accountID can not be null");
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqOrderInsert ,AdapterStatus is %d", m_vstatus.load());
        return refuse("adapter is not ready");
    }
    const char* side = req->m_direction == Direction::Buy ? "B" : req->m_direction == Direction::Sell ? "S" : nullptr;
    if (!side) {
        QV_LOG_WARN(kLog, "--Vozud--reqOrderInsert m_direction must be one of Buy, Sell");
        return refuse("reqOrderInsert m_direction must be one of Buy, Sell");
    }
    const char* exchange = VozudCodes::exchangeCode(req->m_instrumentKey.m_exchangeID);
    if (!exchange) {
        QV_LOG_WARN(kLog, "--Vozud--reqOrderInsert Exchange[%d] error", static_cast<int>(req->m_instrumentKey.m_exchangeID));
        return refuse("reqOrderInsert Exchange error");
    }
    const bool us = std::string(exchange) == "US";
    const char* type = VozudCodes::orderTypeCode(req->m_orderType, us);
    if (!type) {
        if (req->m_orderType == OrderType::Market) {
            QV_LOG_ERROR(kLog, "it is not US exchange,but input OrderType::Market");
            return refuse("reqOrderInsert market orders are taken on the US markets only");
        }
        QV_LOG_WARN(kLog, "--Vozud--reqOrderInsert OrderType error：[%d]", static_cast<int>(req->m_orderType));
        return refuse("reqOrderInsert reqOrderInsert OrderType error");
    }
    const std::string ref = textOf(req->m_orderLocalRef);
    {
        std::lock_guard<std::mutex> lock(m_orderMutex);
        if (m_orders.count(ref)) {
            QV_LOG_WARN(kLog, "--Vozud--ReqOrderInsert failed, duplicated orderRef [%s]", ref.c_str());
            return refuse("duplicated m_orderLocalRef");
        }
        OrderVozud o;
        o.m_orderInsert = *req;
        o.m_clientAccCode = textOf(req->m_accountID);
        o.m_exchangeCode = exchange;
        m_orders[ref] = o;
    }

    const CondType cond = req->m_condType;
    const char* condition = VozudCodes::conditionCode(cond);
    const char* validity = VozudCodes::validityCode(req->m_orderAttr);
    VozudFields f;
    f.emplace_back("bs_flag", side);
    if (cond == CondType::TCLS) f.emplace_back("target_price_spread", VozudCodes::fixedText(req->m_spreadPrice));
    f.emplace_back("order_type", type);
    f.emplace_back("product_code", textOf(req->m_instrumentKey.m_instrumentID));
    f.emplace_back("password", m_params.m_passwordT);
    f.emplace_back("client_acc_code", textOf(req->m_accountID));
    f.emplace_back("exchange_code", exchange);
    f.emplace_back("reference", ref);
    if (condition) f.emplace_back("condition_code", condition);
    if (validity) f.emplace_back("order_validity", validity);
    f.emplace_back("price", VozudCodes::priceText(req->m_price));
    f.emplace_back("qty", std::to_string(req->m_volume));
    if (cond == CondType::Time) f.emplace_back("time_to_send", VozudCodes::timeToSendText(req->m_condDate, req->m_condTime));
    f.emplace_back("ip_address", m_clientIpAddress);
    if (cond == CondType::UpTrigger || cond == CondType::DownTrigger || cond == CondType::StopLimit ||
        cond == CondType::OCO)
        f.emplace_back("trigger_price", VozudCodes::fixedText(req->m_triggerPrice));
    if (cond == CondType::TCLS) f.emplace_back("trigger_price_spread", VozudCodes::fixedText(req->m_triggerPrice));
    if (cond == CondType::OCO || cond == CondType::TCLS) f.emplace_back("stop_price", VozudCodes::fixedText(req->m_stopPrice));

    Pending p;
    p.kind = Kind::Insert;
    p.requestId = requestId;
    p.key = ref;
    p.insert = copy;
    if (sendRequest("order_action:Add", f, p) == 0) return 0;
    std::lock_guard<std::mutex> lock(m_orderMutex);
    m_orders.erase(ref); // not sent: a retry is no duplicate
    return -1;
}

int AdapterVozud_Trade::reqOrderUpdate(const OrderUpdate* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null reqOrderUpdate");
        auto info = rspInfo(requestId, -1, "receive a null reqOrderUpdate");
        post([this, info] { sigOrderUpdate(nullptr, info.get()); });
        return -1;
    }
    auto copy = std::make_shared<OrderUpdate>(*req);
    auto refuse = [&](const std::string& why) {
        auto info = rspInfo(requestId, -1, why);
        post([this, copy, info] { sigOrderUpdate(copy.get(), info.get()); });
        return -1;
    };
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqOrderUpdate m_accountID can not be null");
        return refuse("reqOrderUpdate m_accountID can not be null");
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqOrderUpdate ,AdapterStatus is %d", m_vstatus.load());
        return refuse("adapter is not ready");
    }
    const std::string sysRef = textOf(req->m_orderSysRef);
    Pending p;
    p.kind = Kind::Update;
    p.requestId = requestId;
    p.key = sysRef.empty() ? textOf(req->m_orderLocalRef) : sysRef;
    p.update = copy;
    const VozudFields f{{"ip_address", m_clientIpAddress},
                        {"order_no", sysRef},
                        {"price", VozudCodes::fixedText(req->m_price)},
                        {"reference", textOf(req->m_orderLocalRef)},
                        {"password", m_params.m_passwordT},
                        {"client_acc_code", textOf(req->m_accountID)},
                        {"qty", std::to_string(req->m_volume)}};
    return sendRequest("order_action:Update", f, p);
}

int AdapterVozud_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (!req) {
        QV_LOG_ERROR(kLog, "--Vozud--receive a null OrderCancelReq");
        auto info = rspInfo(requestId, -1, "receive a null OrderCancelReq");
        post([this, info] { sigOrderCancel(nullptr, info.get()); });
        return -1;
    }
    auto copy = std::make_shared<OrderCancel>(*req);
    auto refuse = [&](const std::string& why) {
        auto info = rspInfo(requestId, -1, why);
        post([this, copy, info] { sigOrderCancel(copy.get(), info.get()); });
        return -1;
    };
    if (textOf(req->m_accountID).empty()) {
        QV_LOG_WARN(kLog, "---Vozud---reqOrderCancel m_accountID can not be null");
        return refuse("reqOrderCancel m_accountID can not be null");
    }
    if (m_vstatus != READY) {
        QV_LOG_WARN(kLog, "--Vozud--adapter is not readdy ,can't reqOrderCancel ,AdapterStatus is %d", m_vstatus.load());
        return refuse("adapter is not ready");
    }
    Pending p;
    p.kind = Kind::Cancel;
    p.requestId = requestId;
    p.key = textOf(req->m_orderLocalRef);
    p.cancel = copy;
    const VozudFields f{{"ip_address", m_clientIpAddress},
                        {"order_no", textOf(req->m_orderSysID)},
                        {"reference", textOf(req->m_orderLocalRef)},
                        {"password", m_params.m_passwordT},
                        {"client_acc_code", textOf(req->m_accountID)}};
    return sendRequest("order_action:Cancel", f, p);
}

void AdapterVozud_Trade::placeOrderPackage(const Pending& p, const pugi::xml_node& root, const std::string& status,
                                           const std::string& error)
{
    if (status != "0") {
        // The server's refusal names the order by its reference only.
        auto refused = std::make_shared<OrderInsert>();
        std::memset(static_cast<void*>(refused.get()), 0, sizeof *refused);
        setText(refused->m_orderLocalRef, p.key);
        auto info = rspInfo(p.requestId, -1, error);
        post([this, refused, info] { sigOrderInsert(refused.get(), info.get()); });
        return;
    }
    auto order = p.insert;
    std::string information;
    if (VozudClient::childText(root, "information", information) && splitTrimmed(information, ',').size() != 2)
        QV_LOG_ERROR(kLog, "--Vozud--palce order return information error [%s]", information.c_str());
    // Taken: the order's state follows in the order and trade reports.
    auto info = rspInfo(p.requestId, 0, "");
    post([this, order, info] { sigOrderInsert(order.get(), info.get()); });
}

void AdapterVozud_Trade::cancelOrderPackage(const Pending& p, const std::string& status, const std::string& error)
{
    auto cancel = p.cancel;
    auto info = status == "0" ? rspInfo(p.requestId, 0, "cancel order success") : rspInfo(p.requestId, -1, error);
    post([this, cancel, info] { sigOrderCancel(cancel.get(), info.get()); });
}

void AdapterVozud_Trade::updateOrderPackage(const Pending& p, const std::string& status, const std::string& error)
{
    auto update = p.update;
    auto info = status == "0" ? rspInfo(p.requestId, 0, "update order success") : rspInfo(p.requestId, -1, error);
    post([this, update, info] { sigOrderUpdate(update.get(), info.get()); });
}

OrderRtn AdapterVozud_Trade::readOrderRtn(const pugi::xml_node& root, bool tradeReport) const
{
    OrderRtn r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    OrderInsert& i = r.m_orderInsert;
    const std::string rejectReason = child(root, "reject_reason");
    setText(i.m_orderLocalRef, child(root, "reference"));
    i.m_volume = std::atoi(child(root, "qty").c_str());
    i.m_price = std::atof(child(root, "price").c_str());
    setText(i.m_orderSysRef, child(root, "order_no"));
    setText(r.m_statusInfo, rejectReason);
    r.m_status = VozudCodes::toAdapterOrderStatus(child(root, "order_status"), rejectReason,
                                                  child(root, "last_order_action_code"));
    i.m_instrumentKey.m_exchangeID = VozudCodes::toAdapterExchange(child(root, "exchange_code"));
    setText(i.m_instrumentKey.m_instrumentID, child(root, "product_code"));
    i.m_orderType = VozudCodes::toAdapterOrderType(child(root, "order_type"));
    const std::string side = child(root, "bs_flag");
    if (tradeReport) i.m_direction = VozudCodes::toAdapterDir(side);
    else i.m_direction = side == "B" ? Direction::Buy : side == "S" ? Direction::Sell : Direction::NA;
    r.m_tradeVolume = std::atoi(child(root, "exec_qty").c_str());
    r.m_remainVolume = i.m_volume - r.m_tradeVolume;
    r.m_updateTime = VozudCodes::toAdapterTime(child(root, "updated_time"));
    const std::string created = child(root, "create_time");
    i.m_insertTime = VozudCodes::toAdapterTime(created);
    i.m_tradingDay = VozudCodes::toAdapterDate(created);
    r.m_averageFilledPrice = std::atof(child(root, "exec_price").c_str());
    setText(i.m_accountID, child(root, "client_acc_code"));
    return r;
}

void AdapterVozud_Trade::orderNotificationPackage(const pugi::xml_node& root)
{
    auto r = std::make_shared<OrderRtn>(readOrderRtn(root, false));
    post([this, r] { sigOrderRtn(r.get()); });
}

void AdapterVozud_Trade::tradeNotificationPackage(const pugi::xml_node& root)
{
    const OrderRtn order = readOrderRtn(root, true);
    std::vector<std::shared_ptr<TradeRtn>> trades;
    bool any = false;
    const pugi::xml_node first = root.child("trades").child("trade");
    for (pugi::xml_node t = first; t; t = t.next_sibling()) {
        if (t.type() != pugi::node_element) continue;
        any = true;
        const std::string id = child(t, "trade_id");
        // The server may send one notification twice: each trade reaches the host once.
        if (!id.empty()) {
            if (!m_tradeIds.insert(id).second) continue;
            m_tradeIdOrder.push_back(id);
            if (m_tradeIdOrder.size() > kTradeIdsKept) {
                m_tradeIds.erase(m_tradeIdOrder.front());
                m_tradeIdOrder.pop_front();
            }
        }
        auto r = std::make_shared<TradeRtn>();
        std::memset(static_cast<void*>(r.get()), 0, sizeof *r);
        setText(r->m_tradeID, id);
        r->m_tradePrice = std::atof(child(t, "price").c_str());
        r->m_tradeVolume = std::atoi(child(t, "qty").c_str());
        const std::string created = child(t, "create_time");
        r->m_tradeTime = VozudCodes::toAdapterTime(created);
        r->m_tradeDay = VozudCodes::toAdapterDate(created);
        OrderInsert& i = r->m_orderInsert;
        i = order.m_orderInsert;
        i.m_currency = VozudCodes::toAdapterCurrency(child(root, "ccy"));
        trades.push_back(r);
    }
    if (any && trades.empty()) return; // every trade of it was reported before
    auto rtn = std::make_shared<OrderRtn>(order);
    // One task: the trades, then their order, with nothing in between.
    post([this, trades, rtn] {
        for (const auto& t : trades) sigTradeRtn(t.get());
        sigOrderRtn(rtn.get());
    });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
