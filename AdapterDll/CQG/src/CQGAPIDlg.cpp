#include "CQGAPIDlg.h"

#include "AdapterCQG_Trade.h"
#include "CqgCodes.h"
#include "CqgLog.h"
#include "CqgNames.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CQG;
using CqgCodes::toUtf16;
using CqgCodes::toUtf8;

namespace {

// Holds one reference of an object the control handed out and gives it back.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Reports a failed call on the control: its description when the object has one, else the
// code. The caller goes on with whatever the call left.
bool check(ICQGObject* object, Result result, const char* call)
{
    if (result >= 0) return true;
    std::u16string description;
    std::string message;
    if (object && object->GetErrorDescription(description) && !description.empty()) {
        message = "COM error occurred. Description: " + toUtf8(description);
    } else {
        char code[64];
        std::snprintf(code, sizeof code, "error code 0x%08X", static_cast<unsigned>(result));
        message = code;
    }
    CQG_LOG_ERROR("%s: %s", call, message.c_str());
    return false;
}

RspInfo rspInfo(int errorID, const char* message)
{
    RspInfo info{};
    info.m_errorID = errorID;
    setText(info.m_errorMsg, message);
    return info;
}

// A limit or stop price the control can take: a finite number, not the framework's "no value"
// and not the old invalid price.
bool usablePrice(double price)
{
    return std::isfinite(price) && !Common::Utils::isInvalid(price) && price != -2147483648.0;
}

} // namespace

CQGAPIDlg::CQGAPIDlg() = default;

CQGAPIDlg::~CQGAPIDlg() { shutdown(); }

void CQGAPIDlg::attach(AdapterCQG_Trade* adapter, const AdapterParams& params, ICQGNotify* notify)
{
    m_pAdapter = adapter;
    m_params = params;
    m_notify = notify;
}

bool CQGAPIDlg::OnInitDialog()
{
    try {
        createCQGControl();
    } catch (const std::exception& e) {
        CQG_LOG_ERROR("--CQG--occur a exception %s in OnInitDialog", e.what());
    }
    return m_cel != nullptr;
}

void CQGAPIDlg::createCQGControl()
{
    ICQGCEL* cel = nullptr;
    if (CreateCQGCEL(&cel) < 0 || cel == nullptr)
        throw std::runtime_error("Unable to create CQGCEL object. Please register it again and restart application.");
    m_cel = cel;
    {
        Ref<ICQGAPIConfig> config;
        if (check(m_cel, m_cel->get_APIConfiguration(config.p), "get_APIConfiguration") && config) {
            const int settings[][2] = {{30, 0}, {8, 210}, {60, -1}, {18, 0}, {24, -1}, {38, -1},
                                       {34, 2}, {36, 1},  {32, 2},  {28, -1}, {77, 0}};
            for (const auto& s : settings) check(config.p, config->put_Value(s[0], s[1]), "ICQGAPIConfig::put_Value");
        }
    }
    check(m_cel, m_cel->SetNotify(m_notify), "SetNotify");
    check(m_cel, m_cel->Advise(this), "Advise");
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        m_accountName = m_params.m_userID;
    }
    check(m_cel, m_cel->Startup(), "Startup");
}

void CQGAPIDlg::shutdown()
{
    if (!m_cel) return;
    m_cel->Unadvise();
    m_cel->SetNotify(nullptr);
    std::map<std::string, ICQGAccount*> accounts;
    std::map<std::string, ICQGOrder*> orders;
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        accounts.swap(m_accounts);
        orders.swap(m_orderDirct);
    }
    for (auto& a : accounts) a.second->Release();
    for (auto& o : orders) o.second->Release();
    m_cel->Release();
    m_cel = nullptr;
}

void CQGAPIDlg::pumpEvents()
{
    if (m_cel) m_cel->ProcessEvents();
}

std::string CQGAPIDlg::accountName(ICQGAccount* account)
{
    std::u16string name;
    if (account) check(account, account->get_GWAccountName(name), "ICQGAccount::get_GWAccountName");
    return toUtf8(name);
}

void CQGAPIDlg::OnGWConnectionStatusChanged(int status)
{
    CQG_LOG_INFO("--CQG--onGWConnectionStatusChanged: %d", status);
    if (status == 0) {
        if (m_cel) m_cel->put_AccountSubscriptionLevel(3);
        m_pAdapter->postConnected();
        return;
    }
    m_pAdapter->postDisconnected();
    m_pAdapter->postLogout(UserLogoutRsp{}, rspInfo(-1, "CQG eConnectionStatus is down"));
}

void CQGAPIDlg::OnDataConnectionStatusChanged(int status)
{
    CQG_LOG_INFO("--CQG--onDataConnectionStatusChanged: %d", status);
    if (status == 0)
        m_pAdapter->postConnected();
    else
        m_pAdapter->postDisconnected();
}

void CQGAPIDlg::OnInstrumentSubscribed(const std::u16string&, ICQGInstrument*) {}

void CQGAPIDlg::OnAccountChanged(int change, ICQGAccount* account, ICQGPosition* position)
{
    CQG_LOG_INFO("--CQG--onAccountChanged, change:%d", change);
    switch (change) {
    case 0: reloadAccount(); break;
    case 1: updateAccount(account); break;
    case 2:
        reloadPositions(account);
        loginStep(account);
        break;
    case 3:
    case 4: updatePosition(account, position); break;
    default: CQG_LOG_ERROR("--CQG--Unexpected account change type"); break;
    }
}

void CQGAPIDlg::loginStep(ICQGAccount* account)
{
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (--m_pendingAccounts > 0) return;
    }
    int id = 0;
    if (account) check(account, account->get_GWAccountID(id), "ICQGAccount::get_GWAccountID");
    UserLoginRsp rsp{};
    setText(rsp.m_userID, std::to_string(id));
    setText(rsp.m_brokerID, std::to_string(id));
    const Common::UTC now;
    rsp.m_tradingDay = std::atoi(now.toBeiJing1().substr(0, 8).c_str());
    setText(rsp.m_loginTime, now.toBeiJing().substr(11, 8));
    m_pAdapter->postLogin(rsp, rspInfo(0, "CQG Login Success"));
}

void CQGAPIDlg::OnDataError(ICQGObject*, const std::u16string& description)
{
    CQG_LOG_ERROR("--CQG--occur a exception %s in onDataError", ("Data error: " + toUtf8(description)).c_str());
}

void CQGAPIDlg::OnIncorrectSymbol(const std::u16string& symbol)
{
    CQG_LOG_WARN("occur a exception %s in onIncorrectSymbol. please buy the real market data info.",
                 ("Incorrect symbol: " + toUtf8(symbol)).c_str());
}

void CQGAPIDlg::reloadAccount()
{
    if (!m_cel) return;
    Ref<ICQGAccounts> accounts;
    int count = 0;
    if (!check(m_cel, m_cel->get_Accounts(accounts.p), "get_Accounts") || !accounts) return;
    check(accounts.p, accounts->get_Count(count), "ICQGAccounts::get_Count");
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        m_pendingAccounts = count;
    }
    CQG_LOG_INFO("--CQG--reload account, account's count is:%d", count);
    for (int i = 0; i < count; ++i) {
        ICQGAccount* account = nullptr;
        if (!check(accounts.p, accounts->get_Item(i, account), "ICQGAccounts::get_Item") || !account) continue;
        account->put_AutoSubscription(-1);
        account->put_SubscriptionLevel(2);
        const AccountQryRsp record = toAccount(account);
        const std::string name = accountName(account);
        std::lock_guard<std::mutex> lock(m_dataLock);
        // A reload replaces the account's records instead of adding them again.
        std::vector<AccountQryRsp> kept;
        for (const auto& r : m_accountList)
            if (textOf(r.m_accountInfo.m_accountID) != name) kept.push_back(r);
        kept.push_back(record);
        m_accountList.swap(kept);
        if (m_accounts.emplace(name, account).second) continue; // the map keeps this reference
        account->Release();
    }
}

void CQGAPIDlg::updateAccount(ICQGAccount* account)
{
    if (!account) return;
    const std::string name = accountName(account);
    CQG_LOG_INFO("--CQG--update account, account name is:%s", name.c_str());
    const AccountQryRsp record = toAccount(account);
    std::lock_guard<std::mutex> lock(m_dataLock);
    bool found = false;
    for (auto& r : m_accountList) {
        if (textOf(r.m_accountInfo.m_accountID) == name) {
            r = record;
            found = true;
        }
    }
    if (!found) m_accountList.push_back(record);
}

void CQGAPIDlg::reloadPositions(ICQGAccount* account)
{
    if (!account) return;
    Ref<ICQGPositions> positions;
    int count = 0;
    if (check(account, account->get_Positions(positions.p), "ICQGAccount::get_Positions") && positions)
        check(positions.p, positions->get_Count(count), "ICQGPositions::get_Count");
    const std::string name = accountName(account);
    CQG_LOG_INFO("--CQG--reload positions, account name:%s, positions count is:%d", name.c_str(), count);
    std::vector<PositionQryRsp> records;
    for (int i = 0; i < count; ++i) {
        Ref<ICQGPosition> position;
        if (!check(positions.p, positions->get_Item(i, position.p), "ICQGPositions::get_Item") || !position) continue;
        records.push_back(toPosition(account, position.p));
    }
    std::lock_guard<std::mutex> lock(m_dataLock);
    std::vector<PositionQryRsp> kept;
    for (const auto& r : m_positionList)
        if (textOf(r.m_positionStatics.m_accountID) != name) kept.push_back(r);
    kept.insert(kept.end(), records.begin(), records.end());
    m_positionList.swap(kept);
}

void CQGAPIDlg::updatePosition(ICQGAccount* account, ICQGPosition* position)
{
    if (!account || !position) return;
    std::u16string fullName;
    check(position, position->get_InstrumentName(fullName), "ICQGPosition::get_InstrumentName");
    const std::string name = accountName(account);
    CQG_LOG_INFO("--CQG--update position, account name:%s", name.c_str());
    const std::string code = CqgNames::toLocalSymbol(toUtf8(fullName));
    const PositionQryRsp record = toPosition(account, position);
    std::lock_guard<std::mutex> lock(m_dataLock);
    bool found = false;
    for (auto& r : m_positionList) {
        if (textOf(r.m_positionStatics.m_instrumentKey.m_instrumentID) == code &&
            textOf(r.m_positionStatics.m_accountID) == name) {
            r = record;
            found = true;
        }
    }
    if (!found) m_positionList.push_back(record);
}

AccountQryRsp CQGAPIDlg::toAccount(ICQGAccount* account)
{
    AccountQryRsp rsp{};
    DateTime statement, timestamp;
    if (!check(account, account->get_LastStatementDate(statement), "ICQGAccount::get_LastStatementDate") ||
        !statement.valid)
        CQG_LOG_FATAL("--CQG--get last statement error!");
    if (!check(account, account->get_ServerTimestamp(timestamp), "ICQGAccount::get_ServerTimestamp") || !timestamp.valid)
        CQG_LOG_FATAL("--CQG--get server timestamp error!");
    int id = 0;
    check(account, account->get_GWAccountID(id), "ICQGAccount::get_GWAccountID");
    const std::string name = accountName(account);
    CQG_LOG_INFO("--CQG--account %s: account ID:%d, last statement:%08d, server timestamp:%08d,", name.c_str(), id,
                 CqgCodes::dateOf(statement), CqgCodes::dateOf(timestamp));
    setText(rsp.m_accountInfo.m_accountID, name);
    Ref<ICQGAccountSummaries> summaries;
    int count = 0;
    if (check(account, account->get_Summaries(summaries.p), "ICQGAccount::get_Summaries") && summaries)
        check(summaries.p, summaries->get_Count(count), "ICQGAccountSummaries::get_Count");
    for (int i = 0; i < count; ++i) {
        Ref<ICQGAccountSummary> summary;
        if (!check(summaries.p, summaries->get_Item(i, summary.p), "ICQGAccountSummaries::get_Item") || !summary) continue;
        std::u16string currency;
        double balance = 0, previous = 0;
        check(summary.p, summary->get_Currency(currency), "ICQGAccountSummary::get_Currency");
        check(summary.p, summary->get_Balance(0, balance), "ICQGAccountSummary::get_Balance");
        check(summary.p, summary->get_Balance(1, previous), "ICQGAccountSummary::get_Balance");
        CQG_LOG_INFO("--CQG--account %s-%s:accBalance is %f,accBalancePre is %f", name.c_str(), toUtf8(currency).c_str(),
                     balance, previous);
        if (currency == u"USD") {
            AccountInfo& a = rsp.m_accountInfo;
            a.m_preBalance = a.m_balance = a.m_available = a.m_dynamicRights = balance;
        }
    }
    return rsp;
}

PositionQryRsp CQGAPIDlg::toPosition(ICQGAccount* account, ICQGPosition* position)
{
    PositionQryRsp rsp{};
    const std::string name = accountName(account);
    std::u16string fullName;
    int side = 0, quantity = 0;
    double ote = 0, average = 0, profitLoss = 0, upl = 0;
    check(position, position->get_InstrumentName(fullName), "ICQGPosition::get_InstrumentName");
    check(position, position->get_Side(side), "ICQGPosition::get_Side");
    check(position, position->get_Quantity(quantity), "ICQGPosition::get_Quantity");
    check(position, position->get_OTE(ote), "ICQGPosition::get_OTE");
    check(position, position->get_AveragePrice(average), "ICQGPosition::get_AveragePrice");
    check(position, position->get_ProfitLoss(profitLoss), "ICQGPosition::get_ProfitLoss");
    check(position, position->get_UPL(upl), "ICQGPosition::get_UPL");
    const std::string full = toUtf8(fullName);
    const std::string code = CqgNames::toLocalSymbol(full);
    PositionStatics& p = rsp.m_positionStatics;
    p.m_instrumentKey.m_exchangeID = Exchange::SGX;
    setText(p.m_instrumentKey.m_instrumentID, code);
    setText(p.m_accountID, name);
    p.m_direction = side == 1 ? PositionDirection::Long : side == 2 ? PositionDirection::Short : PositionDirection::NA;
    p.m_hedgeFlag = HedgeFlag::Speculation;
    p.m_position = p.m_canCloseVol = quantity;
    p.m_openCost = ote;
    p.m_openPrice = average;
    p.m_positionProfit = upl;
    p.m_currency = code.find("UC") != std::string::npos ? Currency::CNY : Currency::USD;
    p.m_instrumentType = InstrumentType::Futures;
    CQG_LOG_INFO("--CQG--position instrument id:%s, account:%s,side:%d,quantity:%d,ote:%f,average_price:%f,"
                 "profitLoss:%f,UPL:%f",
                 full.c_str(), name.c_str(), side, quantity, ote, average, profitLoss, upl);
    return rsp;
}

bool CQGAPIDlg::toOrder(ICQGOrder* order, OrderInsert& o, int& status, int& remain, int& traded, DateTime& lastChange)
{
    Ref<ICQGAccount> account;
    check(order, order->get_Account(account.p), "ICQGOrder::get_Account");
    int accountID = 0;
    if (account) check(account.p, account->get_GWAccountID(accountID), "ICQGAccount::get_GWAccountID");
    const std::string name = account ? accountName(account.p) : std::string();
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (name != m_accountName) return false;
    }
    std::u16string fullName, originalID, tag;
    int side = 0, type = 0, quantity = 0;
    double limit = 0, stop = 0;
    bool isText = false;
    DateTime placed;
    check(order, order->get_InstrumentName(fullName), "ICQGOrder::get_InstrumentName");
    check(order, order->get_Side(side), "ICQGOrder::get_Side");
    check(order, order->get_Type(type), "ICQGOrder::get_Type");
    check(order, order->get_Status(status), "ICQGOrder::get_Status");
    check(order, order->get_RemainingQuantity(remain), "ICQGOrder::get_RemainingQuantity");
    check(order, order->get_FilledQuantity(traded), "ICQGOrder::get_FilledQuantity");
    check(order, order->get_OriginalOrderID(originalID), "ICQGOrder::get_OriginalOrderID");
    check(order, order->get_LimitPrice(limit), "ICQGOrder::get_LimitPrice");
    check(order, order->get_StopPrice(stop), "ICQGOrder::get_StopPrice");
    check(order, order->get_Quantity(quantity), "ICQGOrder::get_Quantity");
    check(order, order->get_PlacedTime(placed), "ICQGOrder::get_PlacedTime");
    check(order, order->get_LastChangeTime(lastChange), "ICQGOrder::get_LastChangeTime");
    check(order, order->get_UserAttribute(u"orderTag", tag, isText), "ICQGOrder::get_UserAttribute");
    o = OrderInsert{};
    setText(o.m_userID, name);
    setText(o.m_accountID, std::to_string(accountID));
    o.m_instrumentKey.m_exchangeID = Exchange::SGX;
    setText(o.m_instrumentKey.m_instrumentID, CqgNames::toLocalSymbol(toUtf8(fullName)));
    o.m_tradingDay = CqgCodes::dateOf(placed);
    o.m_insertTime = CqgCodes::timeOf(placed);
    if (isText) setText(o.m_orderLocalRef, toUtf8(tag));
    setText(o.m_orderSysRef, toUtf8(originalID));
    o.m_direction = CqgCodes::toDirection(side);
    o.m_orderType = CqgCodes::toOrderType(type);
    o.m_price = limit;
    o.m_stopPrice = stop;
    o.m_volume = quantity;
    return true;
}

RspInfo CQGAPIDlg::insertCQGOrder(const OrderInsert& req)
{
    CQG_LOG_INFO("insertCQGOrder");
    ICQGAccount* account = nullptr;
    const std::string ref = textOf(req.m_orderLocalRef);
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        if (m_accounts.empty() || !m_cel) return rspInfo(-1, "receive a null req");
        const auto it = m_accounts.find(m_accountName);
        if (it == m_accounts.end()) return rspInfo(-1, "the configured account is not loaded");
        account = it->second;
        account->AddRef();
        // A second order under a reference already in the book could never be cancelled.
        if (m_orderDirct.count(ref)) {
            account->Release();
            return rspInfo(-1, "order reference already used");
        }
    }
    Ref<ICQGAccount> accountRef;
    accountRef.p = account;
    const int side = CqgCodes::toControlSide(req.m_direction);
    const int type = CqgCodes::toControlType(req.m_orderType);
    if (side == 0) return rspInfo(-1, "direction is not buy or sell");
    if (type == 0) return rspInfo(-1, "order type is not market, limit, stop or stop-limit");
    const std::string code = textOf(req.m_instrumentKey.m_instrumentID);
    if (!CqgNames::isTradableCode(code)) return rspInfo(-1, "instrument code names no known product and month");
    double limit = 0, stop = 0;
    if (type == 2 || type == 4) {
        if (!usablePrice(req.m_price)) return rspInfo(-1, "price is incorrect");
        limit = req.m_price;
    }
    if (type == 3 || type == 4) {
        if (!usablePrice(req.m_stopPrice)) return rspInfo(-1, "price is incorrect");
        stop = req.m_stopPrice;
    }
    Ref<ICQGOrder> order;
    const Result created = m_cel->CreateOrderByInstrumentName(type, toUtf16(CqgNames::toCQGSymbol(code)), account,
                                                              req.m_volume, side, limit, stop, std::u16string(), order.p);
    if (!check(m_cel, created, "CreateOrderByInstrumentName") || created != CQG_S_OK)
        return rspInfo(-1, "CreateOrderByInstrumentName fail");
    if (!order) return rspInfo(-1, "get a null spOrder from CreateOrderByInstrumentName");
    check(order.p, order->put_GWOrderOption(1), "ICQGOrder::put_GWOrderOption");
    // Without its tag the order could not be found again; unplaced, it must not be awaited.
    if (!check(order.p, order->put_UserAttribute(u"orderTag", toUtf16(ref)), "ICQGOrder::put_UserAttribute"))
        return rspInfo(-1, "tagging the order failed");
    if (!check(order.p, order->Place(), "ICQGOrder::Place")) return rspInfo(-1, "placing the order failed");
    std::lock_guard<std::mutex> lock(m_dataLock);
    if (m_orderDirct.emplace(ref, order.p).second) order.p = nullptr; // the book keeps the reference
    return rspInfo(0, "insert order ok");
}

RspInfo CQGAPIDlg::cancelCQGOrder(const OrderCancel& req)
{
    CQG_LOG_INFO("cancelCQGOrder");
    const std::string key = textOf(req.m_orderLocalRef);
    Ref<ICQGOrder> order;
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        const auto it = m_orderDirct.find(key);
        if (it != m_orderDirct.end()) {
            order.p = it->second;
            order->AddRef();
        }
    }
    if (!order) {
        CQG_LOG_WARN("can't find order %s info in m_orderDirct", key.c_str());
        return rspInfo(-1, "can't find order info in m_orderDirct");
    }
    bool can = false;
    check(order.p, order->get_CanBeCanceled(can), "ICQGOrder::get_CanBeCanceled");
    if (!can) {
        CQG_LOG_WARN("this order %s can't be canceled now", key.c_str());
        return rspInfo(-1, "this order can't be canceled now");
    }
    if (!check(order.p, order->Cancel(), "ICQGOrder::Cancel")) return rspInfo(-1, "cancelling the order failed");
    return rspInfo(0, "cancel order ok");
}

long CQGAPIDlg::qryCQGOrder(int requestId)
{
    CQG_LOG_INFO("qryCQGOrder");
    ICQGAccount* account = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        const auto it = m_accounts.find(m_accountName);
        if (!m_cel || it == m_accounts.end()) return -1;
        account = it->second;
        account->AddRef();
    }
    Ref<ICQGAccount> accountRef;
    accountRef.p = account;
    DateTime now;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    now.valid = true;
    now.year = tm.tm_year + 1900;
    now.month = tm.tm_mon + 1;
    now.day = tm.tm_mday;
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec;
    Ref<ICQGOrdersQuery> query;
    const Result result = m_cel->QueryOrders(account, 0, 0, now, 0, query.p);
    check(m_cel, result, "QueryOrders");
    if (result == CQG_S_OK) {
        std::lock_guard<std::mutex> lock(m_dataLock);
        m_orderQueries.push_back(requestId);
    }
    return result;
}

void CQGAPIDlg::OnQueryProgress(ICQGOrdersQuery* query, ICQGError*)
{
    try {
        int status = 0;
        if (!query || !check(query, query->get_Status(status), "ICQGOrdersQuery::get_Status") || status != 1) return;
        int requestId = 0;
        {
            std::lock_guard<std::mutex> lock(m_dataLock);
            if (!m_orderQueries.empty()) {
                requestId = m_orderQueries.front();
                m_orderQueries.pop_front();
            }
        }
        Ref<ICQGOrders> orders;
        int count = 0;
        if (check(query, query->get_Orders(orders.p), "ICQGOrdersQuery::get_Orders") && orders)
            check(orders.p, orders->get_Count(count), "ICQGOrders::get_Count");
        std::vector<OrderQryRsp> rows;
        for (int i = 0; i < count; ++i) {
            Ref<ICQGOrder> order;
            if (!check(orders.p, orders->get_Item(i, order.p), "ICQGOrders::get_Item") || !order) continue;
            OrderQryRsp row{};
            int controlStatus = 0;
            DateTime lastChange;
            if (!toOrder(order.p, row.m_orderRtn.m_orderInsert, controlStatus, row.m_orderRtn.m_remainVolume,
                         row.m_orderRtn.m_tradeVolume, lastChange))
                continue; // another account's order
            row.m_orderRtn.m_status = CqgCodes::toOrderStatus(controlStatus);
            row.m_orderRtn.m_updateTime = CqgCodes::timeOf(lastChange);
            rows.push_back(row);
        }
        RspInfo info = rspInfo(0, "qry order success");
        info.m_requestID = requestId;
        if (rows.empty()) {
            m_pAdapter->postQryOrder(nullptr, info, true);
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) m_pAdapter->postQryOrder(&rows[i], info, i + 1 == rows.size());
    } catch (const std::exception& e) {
        CQG_LOG_ERROR("occur a exception %s in onQueryProgress", e.what());
    }
}

void CQGAPIDlg::OnOrderChanged(int, ICQGOrder* order, ICQGObject*, ICQGFill* fill, ICQGError*)
{
    try {
        if (!order) return;
        OrderRtn rtn{};
        int status = 0;
        DateTime lastChange;
        if (!toOrder(order, rtn.m_orderInsert, status, rtn.m_remainVolume, rtn.m_tradeVolume, lastChange)) return;
        double average = 0;
        check(order, order->get_AvgFillPrice(average), "ICQGOrder::get_AvgFillPrice");
        rtn.m_status = CqgCodes::toOrderStatus(status);
        if (rtn.m_status == OrderStatus::NoTradeQueueing && rtn.m_tradeVolume > 0)
            rtn.m_status = OrderStatus::PartTradedQueueing;
        rtn.m_updateTime = CqgCodes::timeOf(lastChange);
        const OrderInsert& o = rtn.m_orderInsert;
        CQG_LOG_INFO("--CQG--Rtn Order, account_id:%s, account_name:%s, instrument_name:%s, side:%d, order_type:%d, "
                     "order_status:%d,remain_volume:%d,trade_volume:%d,OriginalOrderID:%s,LimitPrice:%f,StopPrice:%f,"
                     "Quantity:%d,AvgFillPrice:%f",
                     o.m_accountID, o.m_userID, o.m_instrumentKey.m_instrumentID, static_cast<int>(o.m_direction),
                     static_cast<int>(o.m_orderType), status, rtn.m_remainVolume, rtn.m_tradeVolume, o.m_orderSysRef,
                     o.m_price, o.m_stopPrice, o.m_volume, average);
        if (status != 8) m_pAdapter->postOrderRtn(rtn);

        std::u16string fillID;
        if (!fill || !check(fill, fill->get_FillID(fillID), "ICQGFill::get_FillID")) return;
        const std::string id = toUtf8(fillID);
        {
            std::lock_guard<std::mutex> lock(m_dataLock);
            if (!m_fillIDs.insert(id).second) return; // the same fill again
        }
        TradeRtn trade{};
        trade.m_orderInsert = rtn.m_orderInsert;
        int quantity = 0;
        check(fill, fill->get_FillPrice(0, trade.m_tradePrice), "ICQGFill::get_FillPrice");
        check(fill, fill->get_FillQuantity(0, quantity), "ICQGFill::get_FillQuantity");
        trade.m_tradeVolume = quantity;
        setText(trade.m_tradeID, id);
        trade.m_tradeDay = CqgCodes::dateOf(lastChange);
        trade.m_tradeTime = CqgCodes::timeOf(lastChange);
        CQG_LOG_INFO("--CQG--Rtn Trade, account_name:%s, instrument_name:%s, OriginalOrderID:%s, FillPrice:%f, "
                     "FillQuantity:%d, Fill ID:%s",
                     o.m_userID, o.m_instrumentKey.m_instrumentID, o.m_orderSysRef, trade.m_tradePrice, quantity,
                     id.c_str());
        if (rtn.m_tradeVolume > 0) m_pAdapter->postTradeRtn(trade);
        TradeQryRsp row{};
        row.m_tradeRtn = trade;
        std::lock_guard<std::mutex> lock(m_dataLock);
        m_tradeList.push_back(row);
    } catch (const std::exception& e) {
        CQG_LOG_ERROR("occur a exception %s in onOrderChanged", e.what());
    }
}

RspInfo CQGAPIDlg::qryCQGTrade(std::vector<TradeQryRsp>& results)
{
    CQG_LOG_INFO("qryCQGTrade");
    std::lock_guard<std::mutex> lock(m_dataLock);
    results.insert(results.end(), m_tradeList.begin(), m_tradeList.end());
    return rspInfo(0, "qry CQG Trade success");
}

RspInfo CQGAPIDlg::qryCQGNAV(std::vector<AccountQryRsp>& results)
{
    CQG_LOG_INFO("qryCQGNAV");
    std::lock_guard<std::mutex> lock(m_dataLock);
    for (const auto& r : m_accountList)
        if (textOf(r.m_accountInfo.m_accountID) == m_accountName) results.push_back(r);
    return rspInfo(0, "qry CQG NAV success");
}

RspInfo CQGAPIDlg::qryCQGPosition(std::vector<PositionQryRsp>& results)
{
    CQG_LOG_INFO("qryCQGPosition");
    std::lock_guard<std::mutex> lock(m_dataLock);
    for (const auto& r : m_positionList)
        if (textOf(r.m_positionStatics.m_accountID) == m_accountName) results.push_back(r);
    return rspInfo(0, "qry CQG Position success");
}

} // namespace Adapter
} // namespace Base
} // namespace QV
