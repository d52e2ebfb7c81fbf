#include "Host.h"

#include "RecordText.h"

#include <VESim/DbImpl.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/XmlConfig.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <set>

namespace QV {
namespace Host {

using namespace QV::Base::Adapter;
using QV::AdapterDll::VESim::AccountRow;
using QV::AdapterDll::VESim::DbImpl;
using QV::AdapterDll::VESim::setText;
using QV::AdapterDll::VESim::textOf;

namespace {

std::set<std::string> listOf(QV::Base::Common::XmlConfig& config, const std::string& path)
{
    std::vector<std::string> ids;
    splitString(config.getString(path, std::string()), ",", ids);
    return std::set<std::string>(ids.begin(), ids.end());
}

// "SSE.600000" as an instrument key; false when the exchange is unknown or the code empty.
bool parseInstrument(const std::string& text, InstrumentKey& key)
{
    key = InstrumentKey{};
    const std::string::size_type dot = text.find('.');
    if (dot == std::string::npos || dot + 1 >= text.size()) return false;
    key.m_exchangeID = toExchange(text.substr(0, dot).c_str());
    if (key.m_exchangeID == Exchange::NA) return false;
    setText(key.m_instrumentID, text.substr(dot + 1));
    return true;
}

bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

} // namespace

Host::Host(Options options, std::ostream& out) : m_options(std::move(options)), m_out(out) {}

Host::~Host() { stop(); }

void Host::print(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_out << line << std::endl;
        m_transcript += line;
        m_transcript += '\n';
    }
    m_printed.notify_all();
}

bool Host::waitFor(const std::string& text, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_outMutex);
    return m_printed.wait_for(lock, timeout, [&] { return m_transcript.find(text) != std::string::npos; });
}

std::vector<std::pair<std::string, std::string>> Host::commands()
{
    return {
        {"adapters", "list the adapters and their state"},
        {"buy", "<adapter> <EXCHANGE.code> <volume> [price|market]"},
        {"sell", "<adapter> <EXCHANGE.code> <volume> [price|market]"},
        {"order", "<adapter> <Direction> <EXCHANGE.code> <volume> [price|market] [OffsetFlag]"},
        {"cancel", "<adapter> <order reference>"},
        {"orders", "<adapter>: today's orders"},
        {"trades", "<adapter>: today's trades"},
        {"positions", "<adapter>: positions"},
        {"details", "<adapter>: position details of margin trades"},
        {"funds", "<adapter>: the account's funds"},
        {"subscribe", "<adapter> <EXCHANGE.code>: quotes of an instrument"},
    };
}

int Host::initDatabases(const std::string& id, const AdapterParams& params, bool synchronous)
{
    ::mkdir("config", 0755);
    const char* file = synchronous ? "config/AdapterVEAsyc.db" : "config/AdapterVE.db";
    char cwd[4096];
    const std::string folder = ::getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    DbImpl db(synchronous ? DbImpl::Layout::VEAsyc : DbImpl::Layout::VE);
    if (db.open("sqlite://file:///" + folder + "/" + file) != 0 || db.createTables() != 0) {
        print("cannot set up " + std::string(file) + " for " + id);
        return -1;
    }
    std::vector<AccountRow> rows;
    db.selectAccountInfo("accountID=?", {params.m_investorID}, rows);
    if (!rows.empty()) return 0;
    // A demo account with one million in cash and the same credit lines.
    AccountRow row;
    row.userID = params.m_userID;
    row.accountID = params.m_investorID;
    AccountInfo& a = row.info;
    a.m_tradingDay = static_cast<int>(QV::Base::Common::UTC().toBeiJing2() / 1000000000LL);
    a.m_currency = Currency::CNY;
    a.m_preBalance = a.m_balance = a.m_available = a.m_fetch = a.m_dynamicRights = 1000000.0;
    a.m_marginTradeEnableQuota = a.m_shortSellEnableQuota = 1000000.0;
    a.m_exchangeRate = 1.0;
    if (db.replaceAccountInfo(row) != 0) return -1;
    print("set up " + std::string(file) + " with a demo account " + params.m_investorID);
    return 0;
}

bool Host::start()
{
    QV::Base::Common::XmlConfig config;
    if (config.loadFile(m_options.configPath) != 0) {
        print("cannot read the configuration " + m_options.configPath);
        return false;
    }
    m_factory = std::make_unique<AdapterFactory>();
    m_factory->loadConfig(config);
    if (!m_options.pluginDir.empty()) m_factory->setPluginDir(m_options.pluginDir);

    const std::set<std::string> tradeEx = listOf(config, "/configure/host/tradeEx");
    for (const std::string& id : listOf(config, "/configure/adapters/trade")) {
        AdapterParams params;
        m_factory->getParams(id, params);
        const bool synchronous = tradeEx.count(id) != 0;
        const std::string file = AdapterFactory::pluginFileName(params.m_dll);
        if (m_options.initDatabases && (file == "libQV_Adapter_VE.so" || file == "libQV_Adapter_VE_Asyc.so"))
            initDatabases(id, params, synchronous);
        Entry& entry = m_entries[id];
        if (synchronous) {
            UserInfo user{};
            setText(user.m_userID, params.m_userID);
            setText(user.m_accountID, params.m_investorID);
            setText(user.m_password, params.m_passwordT);
            setText(user.m_tradeAdapter, id);
            entry.tradeEx = m_factory->createTradeAdapterEx(id, user);
            std::memset(user.m_password, 0, sizeof(user.m_password));
            if (entry.tradeEx) {
                entry.tradeEx->start();
                user = UserInfo{};
                setText(user.m_userID, params.m_userID);
                setText(user.m_accountID, params.m_investorID);
                const RspInfo info = entry.tradeEx->login(&user);
                print(id + " login: " + toText(&info));
            }
        } else {
            entry.trade = m_factory->createTradeAdapter(id);
            if (entry.trade) {
                connectTrade(id, entry);
                entry.trade->start();
            }
        }
        print(id + (entry.trade || entry.tradeEx ? " started" : " could not be created"));
    }
    for (const std::string& id : listOf(config, "/configure/adapters/realMD")) {
        Entry& entry = m_entries[id];
        entry.quote = m_factory->createQuoteAdapter(id);
        if (entry.quote) {
            connectQuote(id, entry);
            entry.quote->start();
        }
        print(id + (entry.quote ? " started" : " could not be created"));
    }
    for (const std::string& id : listOf(config, "/configure/adapters/staticMD")) {
        Entry& entry = m_entries[id];
        entry.mktInfo = m_factory->createMktInfoAdapter(id);
        if (entry.mktInfo) entry.mktInfo->start();
        print(id + (entry.mktInfo ? " started" : " could not be created"));
    }
    return true;
}

bool Host::stop()
{
    for (auto& e : m_entries) {
        if (e.second.trade) e.second.trade->stop();
        if (e.second.tradeEx) e.second.tradeEx->stop();
        if (e.second.quote) e.second.quote->stop();
        if (e.second.mktInfo) e.second.mktInfo->stop();
        e.second.connections.clear();
    }
    m_entries.clear(); // the adapters go before the factory; their libraries stay loaded
    m_factory.reset();
    return true;
}

void Host::connectTrade(const std::string& id, Entry& entry)
{
    TradeAdapter& t = *entry.trade;
    auto& c = entry.connections;
    const std::string at = "[" + id + "] ";
    c.emplace_back(t.sigConnected.connect(
        [this, at](const std::string&, const std::string& address) { print(at + "connected " + address); }));
    c.emplace_back(t.sigDisconnected.connect([this, at](const std::string&, const std::string& address, int reason) {
        print(at + "disconnected " + address + " reason " + std::to_string(reason));
    }));
    c.emplace_back(t.sigUserLogin.connect([this, at](const UserLoginRsp* r, const RspInfo* info) {
        print(at + (r ? toText(*r) : std::string("login")) + " " + toText(info));
    }));
    c.emplace_back(t.sigOrderInsert.connect([this, at](const OrderInsert* r, const RspInfo* info) {
        print(at + "order refused: " + (r ? toText(*r) : std::string()) + " " + toText(info));
    }));
    c.emplace_back(t.sigOrderCancel.connect([this, at](const OrderCancel* r, const RspInfo* info) {
        print(at + "cancel refused: " + (r ? toText(*r) : std::string()) + " " + toText(info));
    }));
    c.emplace_back(t.sigOrderRtn.connect([this, at](const OrderRtn* r) { print(at + toText(*r)); }));
    c.emplace_back(t.sigTradeRtn.connect([this, at](const TradeRtn* r) { print(at + toText(*r)); }));
    auto rows = [this, at](const char* what) {
        return [this, at, what](const std::string& row, const RspInfo* info, bool last) {
            if (row.empty())
                print(at + what + ": none " + toText(info));
            else
                print(at + row);
            if (last) print(at + what + " done");
        };
    };
    auto orderRows = rows("orders");
    c.emplace_back(t.sigQryOrder.connect([orderRows](const OrderQryRsp* r, const RspInfo* info, bool last) {
        orderRows(r ? toText(r->m_orderRtn) : std::string(), info, last);
    }));
    auto tradeRows = rows("trades");
    c.emplace_back(t.sigQryTrade.connect([tradeRows](const TradeQryRsp* r, const RspInfo* info, bool last) {
        tradeRows(r ? toText(r->m_tradeRtn) : std::string(), info, last);
    }));
    auto positionRows = rows("positions");
    c.emplace_back(t.sigQryPosition.connect([positionRows](const PositionQryRsp* r, const RspInfo* info, bool last) {
        positionRows(r ? toText(r->m_positionStatics) : std::string(), info, last);
    }));
    auto detailRows = rows("details");
    c.emplace_back(
        t.sigQryPositionDetails.connect([detailRows](const PositionDetailsQryRsp* r, const RspInfo* info, bool last) {
            detailRows(r ? toText(r->m_positionDetail) : std::string(), info, last);
        }));
    auto fundsRows = rows("funds");
    c.emplace_back(t.sigQryTradingAccount.connect([fundsRows](const AccountQryRsp* r, const RspInfo* info, bool last) {
        fundsRows(r ? toText(r->m_accountInfo) : std::string(), info, last);
    }));
}

void Host::connectQuote(const std::string& id, Entry& entry)
{
    const std::string at = "[" + id + "] ";
    entry.connections.emplace_back(entry.quote->sigL1Tick.connect([this, at](const L1Tick* t) {
        print(at + "tick " + toText(t->m_instrumentKey) + " last " + std::to_string(t->m_lastPrice) + " bid " +
              std::to_string(t->m_bidPrice[0]) + " ask " + std::to_string(t->m_askPrice[0]) + " volume " +
              std::to_string(t->m_volume));
    }));
}

Host::Entry* Host::find(const std::string& id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        print("no adapter " + id + " (see: adapters)");
        return nullptr;
    }
    return &it->second;
}

void Host::listAdapters()
{
    for (const auto& e : m_entries) {
        std::string kind = e.second.trade ? "trade" : e.second.tradeEx ? "synchronous trade"
                           : e.second.quote ? "quote" : e.second.mktInfo ? "market information" : "not created";
        const Base::Adapter::Adapter* a = nullptr;
        if (e.second.trade) a = e.second.trade.get();
        else if (e.second.tradeEx) a = e.second.tradeEx.get();
        else if (e.second.quote) a = e.second.quote.get();
        else if (e.second.mktInfo) a = e.second.mktInfo.get();
        print(e.first + ": " + kind + (a ? (a->isOnline() ? ", online" : ", not online") : ""));
    }
}

void Host::placeOrder(const std::vector<std::string>& args, const std::string& direction)
{
    // <adapter> <EXCHANGE.code> <volume> [price|market] [OffsetFlag]
    if (args.size() < 3) {
        print("usage: <adapter> <EXCHANGE.code> <volume> [price|market] [OffsetFlag]");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    OrderInsert order{};
    if (!parseInstrument(args[1], order.m_instrumentKey)) {
        print("not an instrument: " + args[1] + " (EXCHANGE.code, e.g. SSE.600000)");
        return;
    }
    order.m_direction = toDirection(direction.c_str());
    if (order.m_direction == Direction::NA) {
        print("not a direction: " + direction);
        return;
    }
    order.m_volume = std::atoi(args[2].c_str());
    order.m_orderType = OrderType::Market;
    if (args.size() > 3 && args[3] != "market") {
        if (!parseNumber(args[3], order.m_price)) {
            print("not a price: " + args[3]);
            return;
        }
        order.m_orderType = OrderType::Limit;
    }
    if (args.size() > 4) order.m_offsetFlag = toOffsetFlag(args[4].c_str());
    order.m_hedgeFlag = HedgeFlag::Speculation;
    order.m_orderAttr = OrderAttr::DAY;
    order.m_currency = Currency::CNY;
    const int requestId = m_requestID++;
    setText(order.m_orderLocalRef, std::to_string(requestId));
    if (entry->trade) {
        const int rc = entry->trade->reqOrderInsert(&order, requestId);
        print("order " + toText(order) + (rc == 0 ? " sent" : " refused (no rule for the instrument)"));
    } else if (entry->tradeEx) {
        OrderInsertEx ex{};
        static_cast<OrderInsert&>(ex) = order;
        AdapterParams params = entry->tradeEx->getParams();
        setText(ex.m_userID, params.m_userID);
        setText(ex.m_accountID, params.m_investorID);
        const RspInfo info = entry->tradeEx->reqOrderInsert(&ex);
        print("order " + toText(static_cast<const OrderInsert&>(ex)) + ": " + toText(&info));
    } else {
        print(args[0] + " takes no orders");
    }
}

void Host::cancelOrder(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        print("usage: cancel <adapter> <order reference>");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    const int requestId = m_requestID++;
    if (entry->trade) {
        OrderCancel cancel{};
        setText(cancel.m_orderSysID, args[1]);
        setText(cancel.m_actionLocalRef, std::to_string(requestId));
        const int rc = entry->trade->reqOrderCancel(&cancel, requestId);
        print("cancel " + args[1] + (rc == 0 ? " sent" : " refused"));
    } else if (entry->tradeEx) {
        OrderCancelEx cancel{};
        setText(cancel.m_orderSysID, args[1]);
        const RspInfo info = entry->tradeEx->reqOrderCancel(&cancel);
        print("cancel " + args[1] + ": " + toText(&info));
    }
}

void Host::query(const std::string& what, const std::vector<std::string>& args)
{
    if (args.empty()) {
        print("usage: " + what + " <adapter>");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    const int requestId = m_requestID++;
    if (entry->trade) {
        TradeAdapter& t = *entry->trade;
        int rc = -1;
        if (what == "orders") {
            OrderQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryOrder(&req, requestId);
        } else if (what == "trades") {
            TradeQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryTrade(&req, requestId);
        } else if (what == "positions") {
            PositionQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryPosition(&req, requestId);
        } else if (what == "details") {
            PositionDetailsQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryPositionDetails(&req, requestId);
        } else if (what == "funds") {
            AccountQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryTradingAccount(&req, requestId);
        }
        if (rc != 0) print(what + " query refused");
        return;
    }
    if (!entry->tradeEx) {
        print(args[0] + " answers no trade queries");
        return;
    }
    TradeAdapterEx& x = *entry->tradeEx;
    bool last = false;
    RspInfo info{};
    std::vector<std::string> lines;
    if (what == "orders") {
        OrderQryReqEx req{};
        req.m_queryFlag = 0;
        std::list<OrderQryRspEx> rows;
        info = x.reqQryOrder(&req, rows, last);
        req.m_queryFlag = 1; // the working ones too
        x.reqQryOrder(&req, rows, last);
        for (const auto& r : rows) lines.push_back(toText(r.m_orderRtn));
        if (!lines.empty()) info = RspInfo{};
    } else if (what == "trades") {
        TradeQryReqEx req{};
        std::list<TradeQryRspEx> rows;
        info = x.reqQryTrade(&req, rows, last);
        for (const auto& r : rows) lines.push_back(toText(r.m_tradeRtn));
    } else if (what == "positions") {
        PositionQryReqEx req{};
        req.m_queryFlag = 1;
        req.m_rowCount = 1000;
        std::list<PositionQryRspEx> rows;
        info = x.reqQryPosition(&req, rows, last);
        for (const auto& r : rows) lines.push_back(toText(r.m_positionStatics));
    } else if (what == "funds") {
        AccountQryReqEx req{};
        std::list<AccountQryRspEx> rows;
        info = x.reqQryTradingAccount(&req, rows);
        for (const auto& r : rows) lines.push_back(toText(r));
    } else {
        PositionQryReqEx req{};
        std::list<PositionDetailsQryRspEx> rows;
        info = x.reqQryPositionDetails(&req, rows, last);
    }
    const std::string at = "[" + args[0] + "] ";
    for (const std::string& line : lines) print(at + line);
    print(at + what + (lines.empty() ? ": none " + toText(&info) : std::string(" done")));
}

void Host::subscribe(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        print("usage: subscribe <adapter> <EXCHANGE.code>");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    InstrumentKey key{};
    if (!entry->quote || !parseInstrument(args[1], key)) {
        print("not a quote adapter or not an instrument");
        return;
    }
    print("subscribe " + args[1] + ": " + std::to_string(entry->quote->subscribeMD(key)));
}

bool Host::command(const std::string& word, const std::vector<std::string>& args)
{
    if (word == "adapters") {
        listAdapters();
    } else if (word == "buy" || word == "sell") {
        placeOrder(args, word == "buy" ? "Buy" : "Sell");
    } else if (word == "order") {
        if (args.size() < 2) {
            print("usage: order <adapter> <Direction> <EXCHANGE.code> <volume> [price|market] [OffsetFlag]");
            return true;
        }
        std::vector<std::string> rest{args[0]};
        rest.insert(rest.end(), args.begin() + 2, args.end());
        placeOrder(rest, args[1]);
    } else if (word == "cancel") {
        cancelOrder(args);
    } else if (word == "orders" || word == "trades" || word == "positions" || word == "details" || word == "funds") {
        query(word, args);
    } else if (word == "subscribe") {
        subscribe(args);
    } else {
        return false;
    }
    return true;
}

} // namespace Host
} // namespace QV
