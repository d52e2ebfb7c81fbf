// The readers of VozudClient: the server's answer documents into adapter records. Each
// row starts from a zeroed record, so no row carries a value of the row before.
#include "VozudText.h"
#include "VozudClient.h"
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

namespace {

template <class T>
void zero(T& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// The text of child `name` in place: null when it is missing or has no text (the target
// stays). The server's texts need no conversion (VozudClient::toInternalText), so the
// readers take them where they lie.
const char* raw(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_node child = node.child(name);
    if (!child) return nullptr;
    const pugi::xml_node first = child.first_child();
    if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata) return nullptr;
    return first.value();
}

bool text(const pugi::xml_node& node, const char* name, std::string& out)
{
    const char* t = raw(node, name);
    if (!t) return false;
    out = VozudClient::toInternalText(t);
    return true;
}

template <std::size_t N>
void readText(const pugi::xml_node& node, const char* name, char (&field)[N], std::size_t most = 31)
{
    const char* t = raw(node, name);
    if (!t) return;
    std::memset(field, 0, N);
    std::memcpy(field, t, std::min({std::strlen(t), most, N - 1}));
}

template <class T>
void readInt(const pugi::xml_node& node, const char* name, T& field)
{
    if (const char* t = raw(node, name)) field = static_cast<T>(std::atoi(t));
}

void readReal(const pugi::xml_node& node, const char* name, double& field)
{
    if (const char* t = raw(node, name)) field = std::atof(t);
}

int twoOrFour(const char* t, std::size_t at, std::size_t count)
{
    char part[5] = {0, 0, 0, 0, 0};
    std::memcpy(part, t + at, count);
    return std::atoi(part);
}

// "YYYY-MM-DD hh:mm:ss": a text shorter than `least` leaves both targets.
void readDateTime(const pugi::xml_node& node, const char* name, std::size_t least, int32_t* date, int32_t* time)
{
    const char* t = raw(node, name);
    if (!t) return;
    const std::size_t length = std::strlen(t);
    if (length < least) return;
    if (date) *date = twoOrFour(t, 0, 4) * 10000 + twoOrFour(t, 5, 2) * 100 + twoOrFour(t, 8, 2);
    if (time) {
        // A short text (dates only) has no time: its missing digits count as 0.
        auto at = [&](std::size_t pos) { return pos + 2 <= length ? twoOrFour(t, pos, 2) : pos < length ? twoOrFour(t, pos, 1) : 0; };
        *time = at(11) * 10000 + at(14) * 100 + at(17);
    }
}

template <class Each>
void forEach(const pugi::xml_node& parent, const char* name, const Each& each)
{
    if (!parent) return;
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name)) each(n);
}

void readExchange(const pugi::xml_node& node, InstrumentKey& key)
{
    std::string s;
    int exchange = 0;
    if (text(node, "exchange_code", s) && VozudCodes::readerExchange(s, exchange))
        key.m_exchangeID = static_cast<Exchange>(exchange);
}

struct OrderReading {
    bool updatedTime = true;
    bool remain = true;
    bool rejectReason = true;
    bool currency = true;
    bool holdRelease = true;
};

void readOrder(const pugi::xml_node& o, OrderRtn& r, const OrderReading& what)
{
    OrderInsert& i = r.m_orderInsert;
    std::string s, lastAction;
    readText(o, "reference", i.m_orderLocalRef);
    if (what.updatedTime) readDateTime(o, "updated_time", 19, nullptr, &r.m_updateTime);
    readDateTime(o, "create_time", 19, &i.m_tradingDay, &i.m_insertTime);
    readInt(o, "qty", i.m_volume);
    readReal(o, "price", i.m_price);
    readReal(o, "exec_price", r.m_averageFilledPrice);
    if (what.remain) readInt(o, "outstand_qty", r.m_remainVolume);
    readInt(o, "exec_qty", r.m_tradeVolume);
    readText(o, "order_no", i.m_orderSysRef);
    text(o, "last_order_action_code", lastAction);
    if (text(o, "order_status", s)) r.m_status = VozudCodes::readerOrderStatus(s, lastAction);
    if (what.rejectReason) readText(o, "reject_reason", r.m_statusInfo, 63);
    if (text(o, "bs_flag", s)) VozudCodes::readerDirection(s, i.m_direction);
    readText(o, "client_acc_code", i.m_accountID);
    readExchange(o, i.m_instrumentKey);
    readText(o, "product_code", i.m_instrumentKey.m_instrumentID);
    if (text(o, "order_type", s)) VozudCodes::readerOrderType(s, i.m_orderType);
    if (what.currency && text(o, "ccy", s)) i.m_currency = VozudCodes::readerCurrency(s);
    if (what.holdRelease && text(o, "hold_release_condition", s)) {
        i.m_condType = VozudCodes::toCondType(s.c_str());
        setText(r.m_conditionContext, s.substr(0, 63));
    }
}

void readTrade(const pugi::xml_node& t, TradeRtn& r, bool exchangeRef)
{
    r.m_tradePrice = 0;
    r.m_tradeVolume = 0;
    r.m_tradeDay = 0;
    r.m_tradeTime = 0;
    std::memset(r.m_tradeID, 0, sizeof r.m_tradeID);
    readText(t, "trade_id", r.m_tradeID);
    readReal(t, "price", r.m_tradePrice);
    readInt(t, "qty", r.m_tradeVolume);
    // 18 characters would cut the seconds: only whole texts count.
    readDateTime(t, "create_time", 19, &r.m_tradeDay, &r.m_tradeTime);
    if (exchangeRef) readText(t, "exch_trade_ref", r.m_tradeID);
}

bool contains(const std::string& s, const char* word)
{
    return s.find(word) != std::string::npos;
}
} // namespace

bool VozudClient::getOrder_enqValue(const pugi::xml_node& root, OrderQryRsp& out)
{
    if (!root) return true;
    readOrder(root, out.m_orderRtn, OrderReading{});
    return true;
}

bool VozudClient::getMulti_order_response(const pugi::xml_node& root, std::vector<OrderQryRsp>& out)
{
    forEach(root, "order", [&](const pugi::xml_node& o) {
        OrderQryRsp r;
        zero(r);
        readOrder(o, r.m_orderRtn, OrderReading{});
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getos_order_response_rtn(const pugi::xml_node& root, std::vector<OrderQryRsp>& out)
{
    OrderReading what;
    what.currency = false;
    what.holdRelease = false;
    forEach(root, "order", [&](const pugi::xml_node& o) {
        OrderQryRsp r;
        zero(r);
        readOrder(o, r.m_orderRtn, what);
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getos_order_response(const pugi::xml_node& root, std::map<std::string, OrderVozud>& orders)
{
    forEach(root, "order", [&](const pugi::xml_node& o) {
        OrderVozud w;
        OrderInsert& i = w.m_orderInsert;
        std::string s;
        readText(o, "reference", i.m_orderLocalRef);
        readDateTime(o, "create_time", 19, &i.m_tradingDay, &i.m_insertTime);
        readInt(o, "qty", i.m_volume);
        readReal(o, "price", i.m_price);
        readReal(o, "exec_price", i.m_stopPrice);
        readInt(o, "exec_qty", w.m_execQty);
        readText(o, "order_no", i.m_orderSysRef);
        text(o, "order_status", w.m_orderStatus);
        if (text(o, "bs_flag", s)) VozudCodes::readerDirection(s, i.m_direction);
        readText(o, "client_acc_code", i.m_accountID);
        readExchange(o, i.m_instrumentKey);
        readText(o, "product_code", i.m_instrumentKey.m_instrumentID);
        if (text(o, "order_type", s)) VozudCodes::readerOrderType(s, i.m_orderType);
        if (text(o, "ccy", s)) i.m_currency = VozudCodes::readerCurrency(s);
        w.m_orderNo = textOf(i.m_orderSysRef);
        w.m_clientAccCode = textOf(i.m_accountID);
        text(o, "exchange_code", w.m_exchangeCode);
        orders[textOf(i.m_orderLocalRef)] = w;
    });
    return true;
}

bool VozudClient::getMulti_Trade_response(const pugi::xml_node& root, std::vector<TradeQryRsp>& out)
{
    forEach(root, "order", [&](const pugi::xml_node& o) {
        TradeQryRsp w;
        zero(w);
        OrderInsert& i = w.m_tradeRtn.m_orderInsert;
        std::string s;
        readText(o, "reference", i.m_orderLocalRef);
        readDateTime(o, "create_time", 19, &i.m_tradingDay, &i.m_insertTime);
        readInt(o, "qty", i.m_volume);
        readReal(o, "price", i.m_price);
        if (text(o, "ccy", s)) i.m_currency = VozudCodes::readerCurrency(s);
        readText(o, "order_no", i.m_orderSysRef);
        if (text(o, "bs_flag", s)) VozudCodes::readerDirection(s, i.m_direction);
        readText(o, "client_acc_code", i.m_accountID);
        readExchange(o, i.m_instrumentKey);
        readText(o, "product_code", i.m_instrumentKey.m_instrumentID);
        if (text(o, "order_type", s)) VozudCodes::readerOrderType(s, i.m_orderType);
        forEach(o.child("trades"), "trade", [&](const pugi::xml_node& t) {
            readTrade(t, w.m_tradeRtn, true);
            out.push_back(w);
        });
    });
    return true;
}

bool VozudClient::getorder_trades_enq_response(const pugi::xml_node& root, std::vector<TradeQryRsp>& out)
{
    if (!root) return true;
    forEach(root.child("trades"), "trade", [&](const pugi::xml_node& t) {
        TradeQryRsp r;
        zero(r);
        readTrade(t, r.m_tradeRtn, false);
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getportfolio_product_pos(const pugi::xml_node& root, std::vector<PositionQryRsp>& out)
{
    if (!root || !root.child("product_pos")) return false;
    forEach(root.child("product_pos"), "product", [&](const pugi::xml_node& p) {
        PositionQryRsp r;
        zero(r);
        PositionStatics& s = r.m_positionStatics;
        std::string t;
        if (text(p, "exchange_code", t))
            s.m_instrumentKey.m_exchangeID = static_cast<Exchange>(VozudCodes::toExchange(t.c_str()));
        const int exchange = static_cast<int>(s.m_instrumentKey.m_exchangeID);
        readText(p, "product_code", s.m_instrumentKey.m_instrumentID);
        readInt(p, "qty", s.m_position);
        if (exchange == 7 || exchange == 9) readInt(p, "avail_sell_qty", s.m_canCloseVol);
        int32_t outstandingSell = 0;
        readInt(p, "os_sell_qty", outstandingSell);
        std::string maxSell;
        if (text(p, "max_sell_qty", maxSell)) {
            s.m_oldPosition = std::atoi(maxSell.c_str());
            if (exchange == 5 || exchange == 6) s.m_canCloseVol = s.m_oldPosition - outstandingSell;
        }
        readInt(p, "uncleared_qty", s.m_frozenVol);
        s.m_instrumentType = static_cast<InstrumentType>(1);
        readReal(p, "avg_cost", s.m_openPrice);
        readReal(p, "margin_value", s.m_marginValue);
        readReal(p, "price", s.m_openCost);
        readReal(p, "pl", s.m_positionProfit);
        if (text(p, "ccy", t)) s.m_currency = VozudCodes::readerCurrency(t);
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getportfolio_cash_pos(const pugi::xml_node& root, std::vector<AccountQryRsp>& out)
{
    if (!root) return true;
    forEach(root.child("cash_pos"), "cash", [&](const pugi::xml_node& c) {
        AccountQryRsp r;
        zero(r);
        AccountInfo& a = r.m_accountInfo;
        std::string t;
        if (text(c, "ccy", t)) a.m_currency = VozudCodes::readerCurrency(t);
        readReal(c, "rate", a.m_exchangeRate);
        if (text(c, "amt", t)) a.m_balance = a.m_available = a.m_fetch = std::atof(t.c_str());
        readReal(c, "uncleared_amt", a.m_frozenMoney);
        a.m_totalMV = a.m_stockMV;
        a.m_dynamicRights = a.m_stockMV + a.m_balance;
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getccy_enq_response(const pugi::xml_node& root, VozudCurrencyTable& table)
{
    forEach(root, "currency", [&](const pugi::xml_node& c) {
        VozudCurrency v;
        std::string t;
        text(c, "ccy", v.m_code);
        v.m_baseCurrency = text(c, "base_ccy", t) && t == "Y";
        readReal(c, "rate", v.m_rate);
        readReal(c, "bid_rate", v.m_bidRate);
        readReal(c, "ask_rate", v.m_askRate);
        table[v.m_code] = v;
    });
    return true;
}

bool VozudClient::getclient_cash_bal_response(const pugi::xml_node& root, std::vector<SettlementAccountQryRsp>& out)
{
    if (!root) return true;
    forEach(root.child("bals"), "bal", [&](const pugi::xml_node& b) {
        SettlementAccountQryRsp r;
        zero(r);
        std::string t;
        if (text(b, "ccy", t)) r.m_currency = VozudCodes::readerCurrency(t);
        readReal(b, "bos_t0_amt", r.m_t0Amount);
        readReal(b, "bos_t1_amt", r.m_t1Amount);
        readReal(b, "bos_tn_amt", r.m_tnAmount);
        readReal(b, "bos_db_interest", r.m_debitInterest);
        readReal(b, "bos_cr_interest", r.m_creditInterest);
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getcash_io_response(const pugi::xml_node& root, std::vector<TransferSerialRsp>& out)
{
    forEach(root, "cash", [&](const pugi::xml_node& c) {
        TransferSerialRsp r;
        zero(r);
        std::string t, remark;
        readText(c, "id", r.m_fundTransferSerialID);
        if (text(c, "ccy", t)) r.m_currency = VozudCodes::readerCurrency(t);
        readReal(c, "amount", r.m_amount);
        readDateTime(c, "create_time", 10, &r.m_insertDate, nullptr);
        readDateTime(c, "approve_time", 10, &r.m_tradingDay, nullptr);
        if (text(c, "tran_type", t)) {
            if (t == "Withdraw") r.m_amount = -std::abs(r.m_amount);
            else if (t == "Deposit") r.m_amount = std::abs(r.m_amount);
        }
        readText(c, "remark", r.m_remark, 99);
        if (!text(c, "remark", remark)) return;
        if (contains(remark, "存款") || contains(remark, "提款")) {
            r.m_status = 1;
            out.push_back(r);
        } else {
            QV_LOG_WARN(kLog, "this cash_io is not 存款 or 提款,remark is %s", remark.c_str());
        }
    });
    return true;
}

bool VozudClient::getproduct_io_response(const pugi::xml_node& root, std::vector<TransferInstrumentRsp>& out)
{
    forEach(root, "product", [&](const pugi::xml_node& p) {
        TransferInstrumentRsp r;
        zero(r);
        std::string t, remark;
        if (text(p, "exchange_code", t))
            r.m_instrumentKey.m_exchangeID = static_cast<Exchange>(VozudCodes::toExchange(t.c_str()));
        readText(p, "product_code", r.m_instrumentKey.m_instrumentID);
        readInt(p, "qty", r.m_volume);
        if (text(p, "status", t)) r.m_status = t == "Y" ? 1 : t == "N" ? 3 : 0;
        readDateTime(p, "create_time", 10, &r.m_insertDate, nullptr);
        readDateTime(p, "approve_time", 10, &r.m_approveDate, nullptr);
        if (text(p, "tran_type", t))
            r.m_dir = t == "Withdraw" ? TransferDirection::Out : t == "Deposit" ? TransferDirection::In : TransferDirection::NA;
        readText(p, "create_user", r.m_createUser, 20);
        readText(p, "approve_user", r.m_approveUser, 20);
        readText(p, "remark", r.m_remark, 99);
        if (!text(p, "remark", remark)) return;
        if (contains(remark, "转入") || contains(remark, "转出")) {
            out.push_back(r);
        } else {
            QV_LOG_WARN(kLog, "this product_io is not 转入 or 转出,remark is %s", remark.c_str());
        }
    });
    return true;
}

bool VozudClient::getipo_master_response(const pugi::xml_node& root, std::vector<IPOListQryRsp>& out)
{
    std::map<std::string, InstrumentKey> keys;
    const std::size_t first = out.size();
    forEach(root, "ipo", [&](const pugi::xml_node& n) {
        IPOListQryRsp r;
        zero(r);
        std::string t;
        if (text(n, "exchange_code", t)) r.m_instrumentKey.m_exchangeID = toExchange(t.c_str());
        readText(n, "product_code", r.m_instrumentKey.m_instrumentID);
        readText(n, "name", r.m_instrumentName);
        if (text(n, "id", t)) keys[t] = r.m_instrumentKey;
        readReal(n, "allot_price", r.m_issuePrice);
        if (text(n, "issue_price_range", t)) {
            std::vector<std::string> pieces;
            std::size_t from = 0;
            for (;;) {
                const std::size_t dash = t.find('-', from);
                std::string piece = t.substr(from, dash == std::string::npos ? std::string::npos : dash - from);
                const auto b = piece.find_first_not_of(' ');
                const auto e = piece.find_last_not_of(' ');
                if (b != std::string::npos) pieces.push_back(piece.substr(b, e - b + 1));
                if (dash == std::string::npos) break;
                from = dash + 1;
            }
            if (pieces.size() == 2) {
                r.m_minPrice = std::atof(pieces[0].c_str());
                r.m_maxPrice = std::atof(pieces[1].c_str());
            } else {
                QV_LOG_ERROR(kLog,
                             "getipo_master_response get unexpect  issue_price_range %s ,please follow xxx.x–yyy.y format",
                             t.c_str());
                r.m_minPrice = r.m_maxPrice = 0;
            }
        }
        readReal(n, "interest_rate", r.m_interestRate);
        if (text(n, "max_margin_ratio", t)) r.m_ratio = std::atof(t.c_str()) / 100;
        readReal(n, "charge", r.m_applyFee);
        if (text(n, "loan_charge", t)) r.m_marginApplyFee = std::atof(t.c_str()) + r.m_applyFee;
        readDateTime(n, "start_time", 18, &r.m_startDate, nullptr);
        readDateTime(n, "close_time", 18, &r.m_endDate, nullptr);
        readDateTime(n, "listing_date", 10, &r.m_openDate, nullptr);
        readDateTime(n, "allot_date", 10, &r.m_allotDate, nullptr);
        out.push_back(r);
    });
    forEach(root, "ipo_qty", [&](const pugi::xml_node& n) {
        std::string id, t;
        if (!text(n, "id", id)) return;
        const int qty = text(n, "qty", t) ? std::atoi(t.c_str()) : 0;
        const auto key = keys.find(id);
        if (key == keys.end()) return;
        for (std::size_t k = first; k < out.size(); ++k) {
            IPOListQryRsp& r = out[k];
            if (r.m_instrumentKey.m_exchangeID == key->second.m_exchangeID &&
                !std::strcmp(r.m_instrumentKey.m_instrumentID, key->second.m_instrumentID)) {
                const int size = r.m_countListSize;
                if (size >= 0 && size < static_cast<int>(sizeof r.m_countList / sizeof r.m_countList[0]))
                    r.m_countList[r.m_countListSize++] = qty;
                break;
            }
        }
    });
    for (std::size_t k = first; k < out.size(); ++k)
        if (out[k].m_countListSize > 0) out[k].m_unit = out[k].m_countList[0];
    return true;
}

bool VozudClient::getipo_enq_response(const pugi::xml_node& root, std::vector<IPOOrderQryRsp>& out)
{
    forEach(root, "application", [&](const pugi::xml_node& a) {
        IPOOrderQryRsp r;
        zero(r);
        std::string t;
        if (text(a, "exchange_code", t)) r.m_instrumentKey.m_exchangeID = toExchange(t.c_str());
        readText(a, "product_code", r.m_instrumentKey.m_instrumentID);
        readInt(a, "qty", r.m_volume);
        if (a.child("qty")) {
            readInt(a, "actual_qty", r.m_hitVolume);
            readReal(a, "amount", r.m_payAmt);
            readReal(a, "charge", r.m_applyFee);
            readReal(a, "loan_amt", r.m_marginAmt);
            readReal(a, "refund_amt", r.m_refundAmt);
        }
        readDateTime(a, "create_time", 10, &r.m_insertDate, nullptr);
        out.push_back(r);
    });
    return true;
}

bool VozudClient::getclient_auth_response(const pugi::xml_node& root, AuthenticateRsp& out)
{
    if (!root) return true;
    readText(root, "client_acc_code", out.m_accountID);
    readDateTime(root, "last_login_time", 19, &out.m_lastLoginDate, &out.m_lastLoginTime);
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
