#include "Host.h"

#include "CommandWords.h"
#include "RecordText.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/XmlConfig.h>

#include <pugixml.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>

namespace QV {
namespace Host {

using namespace QV::Base::Adapter;

namespace {

std::vector<std::string> listOf(QV::Base::Common::XmlConfig& config, const std::string& path)
{
    std::vector<std::string> ids, unique;
    splitString(config.getString(path, std::string()), ",", ids);
    for (const std::string& id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    return unique;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "qvhost.xml:12:5: <what pugixml says>" for a file that is not well-formed.
std::string xmlError(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (result) return path + ": not a usable configuration";
    const std::size_t offset = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    const std::size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t column = offset - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + result.description();
}

const char* const kQueryWords[] = {"orders", "trades", "positions", "details", "funds"};

} // namespace

Host::Host(Options options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options)), m_out(out), m_err(err)
{
}

Host::~Host() { stop(); }

void Host::setSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(m_outMutex);
    m_sink = std::move(sink);
}

void Host::print(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        if (m_sink)
            m_sink(line);
        else
            m_out << line << std::endl;
        // A quote adapter prints without end: keep the newer half of a long transcript.
        if (m_transcript.size() > (8u << 20)) m_transcript.erase(0, m_transcript.size() / 2);
        m_transcript += line;
        m_transcript += '\n';
    }
    m_printed.notify_all();
}

void Host::error(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_err << "qvhost: " << line << std::endl;
        // A quote adapter prints without end: keep the newer half of a long transcript.
        if (m_transcript.size() > (8u << 20)) m_transcript.erase(0, m_transcript.size() / 2);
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

std::string Host::help()
{
    auto join = [](const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
        return text;
    };
    std::ostringstream o;
    o << "commands (words in any case, separated by blanks):\n"
         "  help                                     this list\n"
         "  quit | exit                              answer what was sent, then end (also Ctrl-D)\n"
         "  adapters                                 the adapters and their state\n"
         "  buy <adapter> <EXCHANGE.code> <volume> [price|market]\n"
         "  sell <adapter> <EXCHANGE.code> <volume> [price|market]\n"
         "  order <adapter> <direction> <EXCHANGE.code> <volume> [price|market] [open/close flag]\n"
         "  cancel <adapter> <order reference>       e.g. cancel ve Demo_O_ve0000000003\n"
         "  orders <adapter>                         today's orders, by reference\n"
         "  trades <adapter>                         today's trades\n"
         "  positions <adapter>                      positions\n"
         "  details <adapter>                        position details of margin trades\n"
         "  funds <adapter>                          the account's funds\n"
         "  subscribe <adapter> <EXCHANGE.code>      quotes of an instrument (quote adapters)\n"
         "  quotes print | count                     quote records one by one, or counted each second\n"
         "  client <adapter> <uuid> <client id> <account id> <name...>\n"
         "                                           uploads a new client (settlement adapters)\n"
         "  clientupdate <adapter> <uuid> [name=<...>] [email=<...>] [phone=<...>]\n"
         "                                           uploads changed contact data of a client\n"
         "  clientstate <adapter> <uuid>             how the back office processed an upload\n"
         "volume: a whole number (100); price: a decimal number (10.5) or market (the default)\n"
      << "directions: " << join(directionNames()) << "\n"
      << "open/close flags: " << join(offsetFlagNames()) << "\n"
      << "exchanges: " << join(exchangeNames()) << "\n"
      << "example: buy ve SSE.600000 1000 10.5";
    return o.str();
}

bool Host::readConfiguration(QV::Base::Common::XmlConfig& config)
{
    const int rc = config.loadFile(m_options.configPath);
    if (rc == -1) {
        error("cannot read the configuration " + m_options.configPath + ": " + std::strerror(errno));
        return false;
    }
    if (rc != 0) {
        error("the configuration is not well-formed XML: " + xmlError(m_options.configPath));
        return false;
    }
    return true;
}

bool Host::checkPlugin(const std::string& id, const AdapterParams& params)
{
    if (params.m_dll.empty()) {
        error("adapter " + id + ": no dll in /configure/adapters/" + id + " of " + m_options.configPath);
        return false;
    }
    const std::string file = AdapterFactory::pluginFileName(params.m_dll);
    if (file.empty()) {
        error("adapter " + id + ": \"" + params.m_dll + "\" is not a plug-in name (e.g. QV_Adapter_VE.dll)");
        return false;
    }
    const std::string path = m_factory->pluginDir() + "/" + file;
    if (!isFile(path)) {
        error("adapter " + id + ": no plug-in " + path);
        return false;
    }
    return true;
}

bool Host::outcomeUnknown(const QV::Base::Adapter::RspInfo* info)
{
    // The plug-ins each answer such a request with their own code; they all say so in the text.
    if (!info || info->m_errorID == 0) return false;
    const std::string text = textOf(info->m_errorMsg);
    return (text.find("outcome") != std::string::npos && text.find("unknown") != std::string::npos) ||
           text.find("结果未知") != std::string::npos;
}

bool Host::startedWell(const std::string& id, int rc, const QV::Base::Adapter::Adapter& adapter)
{
    // A start that could not be launched leaves the adapter listed (it refuses requests with
    // its own reason), but it is not counted as started.
    if (rc >= 0) return true;
    const std::string reason = adapter.startError();
    error(id + " failed to start: " +
          (reason.empty() ? "the plug-in answered " + std::to_string(rc) + " (see its log)" : reason));
    return false;
}

std::size_t Host::instrumentCount(QV::Base::Adapter::MktInfoAdapter& adapter)
{
    // Plug-ins fill the instrument table, the static-information table or both (keyed alike).
    std::set<QV::Base::Adapter::InstrumentKey> keys;
    for (const auto& row : adapter.getInstrument()) keys.insert(row.first);
    for (const auto& row : adapter.getInstrumentStaticInfo()) keys.insert(row.first);
    return keys.size();
}

bool Host::start()
{
    QV::Base::Common::XmlConfig config;
    if (!readConfiguration(config)) return false;
    m_factory = std::make_unique<AdapterFactory>();
    m_factory->loadConfig(config);
    if (!m_options.pluginDir.empty())
        m_factory->setPluginDir(m_options.pluginDir);
    else if (config.getString("/configure/adapters/pluginDir", std::string()).empty() &&
             !m_options.defaultPluginDir.empty())
        m_factory->setPluginDir(m_options.defaultPluginDir);
    if (!isFolder(m_factory->pluginDir())) {
        error("the plug-in folder " + m_factory->pluginDir() + " does not exist (choose one with --plugins)");
        return false;
    }

    const std::vector<std::string> trades = listOf(config, "/configure/adapters/trade");
    const std::vector<std::string> quotes = listOf(config, "/configure/adapters/realMD");
    const std::vector<std::string> infos = listOf(config, "/configure/adapters/staticMD");
    const std::vector<std::string> settlements = listOf(config, "/configure/adapters/settlement");
    if (trades.empty() && quotes.empty() && infos.empty() && settlements.empty()) {
        error(m_options.configPath + " lists no adapter (/configure/adapters: trade, realMD, staticMD, settlement)");
        return false;
    }
    std::vector<std::string> tradeEx = listOf(config, "/configure/host/tradeEx");
    for (const std::string& id : tradeEx)
        if (std::find(trades.begin(), trades.end(), id) == trades.end())
            error("adapter " + id + " of /configure/host/tradeEx is not in the trade list; ignored");

    int usable = 0;
    auto prepare = [&](const std::string& id, const char* list, AdapterParams& params) -> Entry* {
        m_factory->getParams(id, params);
        if (m_entries.count(id)) {
            error("adapter " + id + " is listed twice (" + list + "); the first stands");
            return nullptr;
        }
        if (!checkPlugin(id, params)) return nullptr;
        auto entry = std::make_unique<Entry>();
        entry->id = id;
        return m_entries.emplace(id, std::move(entry)).first->second.get();
    };
    for (const std::string& id : trades) {
        AdapterParams params;
        Entry* entry = prepare(id, "trade", params);
        if (!entry) continue;
        const bool synchronous = std::find(tradeEx.begin(), tradeEx.end(), id) != tradeEx.end();
        if (synchronous) {
            UserInfo user{};
            setText(user.m_userID, params.m_userID);
            setText(user.m_accountID, params.m_investorID);
            setText(user.m_password, params.m_passwordT);
            setText(user.m_tradeAdapter, id);
            entry->tradeEx = m_factory->createTradeAdapterEx(id, user);
            std::memset(user.m_password, 0, sizeof(user.m_password));
            if (entry->tradeEx) {
                entry->tradeEx->start();
                const RspInfo info = entry->tradeEx->login(&user);
                if (info.m_errorID != 0) {
                    error("adapter " + id + ": login refused: " + toText(&info));
                    entry->tradeEx->stop();
                    entry->tradeEx.reset();
                } else {
                    print("[" + id + "] logged in");
                }
            }
        } else {
            entry->trade = m_factory->createTradeAdapter(id);
            if (entry->trade) {
                connectTrade(*entry);
                if (!startedWell(id, entry->trade->start(), *entry->trade)) continue;
            }
        }
        if (entry->trade || entry->tradeEx) {
            ++usable;
            print(id + " started (" + (synchronous ? "synchronous trade" : "trade") + ", " + params.m_dll + ")");
        } else {
            error("adapter " + id + " could not be created (see the reason above and the log)");
        }
    }
    for (const std::string& id : quotes) {
        AdapterParams params;
        Entry* entry = prepare(id, "realMD", params);
        if (!entry) continue;
        entry->quote = m_factory->createQuoteAdapter(id);
        if (entry->quote) {
            connectQuote(*entry);
            if (!startedWell(id, entry->quote->start(), *entry->quote)) continue;
            ++usable;
            print(id + " started (quotes, " + params.m_dll + ")");
        } else {
            error("adapter " + id + " could not be created (see the reason above and the log)");
        }
    }
    for (const std::string& id : infos) {
        AdapterParams params;
        Entry* entry = prepare(id, "staticMD", params);
        if (!entry) continue;
        entry->mktInfo = m_factory->createMktInfoAdapter(id);
        if (entry->mktInfo) {
            const int rc = entry->mktInfo->start();
            ++usable;
            print(id + " started (market information, " + params.m_dll + ")");
            print("[" + id + "] " +
                  (rc == 0 ? "trading day " + std::to_string(entry->mktInfo->getCurTradingDay()) + ", " +
                                 std::to_string(instrumentCount(*entry->mktInfo)) + " instruments"
                           : "tables not loaded (" + std::to_string(rc) + ", see the log)"));
        } else {
            error("adapter " + id + " could not be created (see the reason above and the log)");
        }
    }
    for (const std::string& id : settlements) {
        AdapterParams params;
        Entry* entry = prepare(id, "settlement", params);
        if (!entry) continue;
        entry->settlement = m_factory->createSettlementAdapter(id);
        if (!entry->settlement) {
            error("adapter " + id + " could not be created (see the reason above and the log)");
        } else if (entry->settlement->start() != 0) {
            error("adapter " + id + ": the database settings are incomplete (brokerID, externalFile1, externalFile2)");
            entry->settlement.reset();
        } else {
            ++usable;
            print(id + " started (settlement, " + params.m_dll + ")");
        }
    }
    if (usable == 0) {
        error("no usable adapter in " + m_options.configPath);
        return false;
    }
    return true;
}

bool Host::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_countMutex);
        m_countStop = true;
    }
    m_countWake.notify_all();
    if (m_countThread.joinable()) m_countThread.join();
    // Each adapter first answers what it accepted (join waits for that), while the host still
    // listens; only then are the connections cut and the adapters released.
    for (auto& e : m_entries) {
        Entry& entry = *e.second;
        if (entry.trade) {
            entry.trade->stop();
            entry.trade->join();
        }
        if (entry.tradeEx) {
            entry.tradeEx->stop();
            entry.tradeEx->join();
        }
        if (entry.quote) entry.quote->stop();
        if (entry.mktInfo) entry.mktInfo->stop();
        if (entry.settlement) entry.settlement->stop();
    }
    for (auto& e : m_entries) e.second->connections.clear();
    m_entries.clear(); // the adapters go before the factory; their libraries stay loaded
    m_factory.reset();
    return true;
}

void Host::holdAnswers(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_held[key];
}

void Host::sent(const std::string& key, const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    print(line);
    auto it = m_held.find(key);
    if (it == m_held.end()) return;
    for (const std::string& held : it->second) print(held);
    m_held.erase(it);
}

void Host::answer(const std::vector<std::string>& keys, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        for (const std::string& key : keys) {
            auto it = m_held.find(key);
            if (it != m_held.end()) {
                it->second.push_back(line);
                return;
            }
        }
    }
    print(line);
}

bool Host::cancelWasAsked(Entry& entry, const std::string& ref)
{
    std::lock_guard<std::mutex> lock(entry.rowsMutex);
    return entry.cancelAsked.count(ref) != 0;
}

void Host::rowsArrived(Entry& entry, const char* what, int requestId, std::string row, bool last, bool sorted)
{
    std::vector<std::string> rows;
    {
        std::lock_guard<std::mutex> lock(entry.rowsMutex);
        auto& held = entry.rows[requestId];
        if (!row.empty()) held.push_back(std::move(row));
        if (!last) return;
        rows.swap(held);
        entry.rows.erase(requestId);
    }
    if (sorted) std::sort(rows.begin(), rows.end());
    const std::string at = "[" + entry.id + "] ";
    for (const std::string& r : rows) print(at + r);
    print(at + std::to_string(rows.size()) + " " + what);
}

void Host::connectTrade(Entry& entry)
{
    TradeAdapter& t = *entry.trade;
    auto& c = entry.connections;
    Entry* e = &entry;
    const std::string at = "[" + entry.id + "] ";
    // Plug-ins with two links (a gateway and a data connection) report each one coming up:
    // the operator is told once that the adapter is connected.
    c.emplace_back(t.sigConnected.connect([this, at, e](const std::string&, const std::string& address) {
        if (!e->linkUp.exchange(true)) print(at + "connected " + address);
    }));
    c.emplace_back(t.sigDisconnected.connect([this, at, e](const std::string&, const std::string& address, int reason) {
        e->linkUp = false;
        print(at + "disconnected " + address + " reason " + std::to_string(reason));
    }));
    c.emplace_back(t.sigUserLogin.connect([this, at](const UserLoginRsp* r, const RspInfo* info) {
        if (info && info->m_errorID != 0)
            print(at + "login refused: " + toText(info));
        else
            print(at + (r ? toText(*r) : std::string("logged in")));
    }));
    c.emplace_back(t.sigOrderInsert.connect([this, at](const OrderInsert* r, const RspInfo* info) {
        // Most adapters answer an order only to refuse it; some also confirm that it was taken.
        // An order whose answer was lost may well be booked: never call it refused, or the
        // operator sends it again.
        const bool taken = info && info->m_errorID == 0;
        const char* verdict = taken                  ? "order taken: "
                              : outcomeUnknown(info) ? "order outcome unknown (not refused; its reports follow): "
                                                     : "order refused: ";
        answer({r ? "order:" + textOf(r->m_orderLocalRef) : std::string()},
               at + verdict + (r ? toText(*r) + ": " : std::string()) + toText(info));
    }));
    c.emplace_back(t.sigOrderCancel.connect([this, at](const OrderCancel* r, const RspInfo* info) {
        answer({r ? "cancel:" + textOf(r->m_orderSysID) : std::string()},
               at + (outcomeUnknown(info) ? "cancel outcome unknown (the order's reports tell): " : "cancel refused: ") +
                   (r ? toText(*r) + ": " : std::string()) + toText(info));
    }));
    c.emplace_back(t.sigOrderRtn.connect([this, at, e](const OrderRtn* r) {
        const std::string ref = textOf(r->m_orderInsert.m_orderSysRef);
        answer({"order:" + textOf(r->m_orderInsert.m_orderLocalRef), "cancel:" + ref},
               at + toText(*r, cancelWasAsked(*e, ref)));
    }));
    c.emplace_back(t.sigTradeRtn.connect([this, at](const TradeRtn* r) {
        answer({"order:" + textOf(r->m_orderInsert.m_orderLocalRef)}, at + toText(*r));
    }));
    auto failed = [this, at](const char* what, const RspInfo* info) {
        if (info && info->m_errorID != 0) print(at + what + " query failed: " + toText(info));
        return info && info->m_errorID != 0;
    };
    c.emplace_back(t.sigQryOrder.connect([this, e, failed](const OrderQryRsp* r, const RspInfo* info, bool last) {
        if (failed("orders", info)) return;
        rowsArrived(*e, "orders", info ? info->m_requestID : 0, r ? toText(r->m_orderRtn, true) : std::string(), last,
                    true);
    }));
    c.emplace_back(t.sigQryTrade.connect([this, e, failed](const TradeQryRsp* r, const RspInfo* info, bool last) {
        if (failed("trades", info)) return;
        rowsArrived(*e, "trades", info ? info->m_requestID : 0, r ? toText(r->m_tradeRtn) : std::string(), last, true);
    }));
    c.emplace_back(t.sigQryPosition.connect([this, e, failed](const PositionQryRsp* r, const RspInfo* info, bool last) {
        if (failed("positions", info)) return;
        rowsArrived(*e, "positions", info ? info->m_requestID : 0, r ? toText(r->m_positionStatics) : std::string(),
                    last, true);
    }));
    c.emplace_back(t.sigQryPositionDetails.connect(
        [this, e, failed](const PositionDetailsQryRsp* r, const RspInfo* info, bool last) {
            if (failed("details", info)) return;
            rowsArrived(*e, "details", info ? info->m_requestID : 0, r ? toText(r->m_positionDetail) : std::string(),
                        last, true);
        }));
    c.emplace_back(t.sigQryTradingAccount.connect([this, at, failed](const AccountQryRsp* r, const RspInfo* info, bool) {
        if (failed("funds", info)) return;
        if (r) print(at + toText(r->m_accountInfo));
    }));
}

void Host::connectQuote(Entry& entry)
{
    const std::string at = "[" + entry.id + "] ";
    Entry* e = &entry;
    auto& q = *entry.quote;
    // Kinds in the order of the counts: L1Tick, L2Tick, L2Index, L2Order, L2Trade, RawMD,
    // Batch, InstrumentStatus, ForQuote.
    auto counted = [this, e](int kind) {
        if (!m_counting.load(std::memory_order_relaxed)) return false;
        e->counts[kind].fetch_add(1, std::memory_order_relaxed);
        return true;
    };
    auto code = [](const Base::Adapter::BaseMD* r) { return toText(r->m_instrumentKey); };
    entry.connections.emplace_back(q.sigL1Tick.connect([this, at, counted, code](const L1Tick* t) {
        if (counted(0)) return;
        print(at + "tick " + code(t) + " last " + price(t->m_lastPrice) + " bid " + price(t->m_bidPrice[0]) + " ask " +
              price(t->m_askPrice[0]) + " volume " + std::to_string(t->m_volume));
    }));
    entry.connections.emplace_back(q.sigL2Tick.connect([this, at, counted, code](const Base::Adapter::L2Tick* t) {
        if (counted(1)) return;
        print(at + "l2tick " + code(t) + " last " + price(t->m_lastPrice) + " bid " + price(t->m_bidLevels[0].m_price) +
              " ask " + price(t->m_askLevels[0].m_price) + " volume " + std::to_string(t->m_tradeVolume));
    }));
    entry.connections.emplace_back(q.sigL2Index.connect([this, at, counted, code](const Base::Adapter::L2Index* t) {
        if (counted(2)) return;
        print(at + "index " + code(t) + " last " + price(t->m_lastPrice) + " volume " + std::to_string(t->m_volume));
    }));
    entry.connections.emplace_back(q.sigL2Order.connect([this, at, counted, code](const Base::Adapter::L2Order* t) {
        if (counted(3)) return;
        print(at + "l2order " + code(t) + " price " + price(t->m_price) + " volume " + std::to_string(t->m_volume));
    }));
    entry.connections.emplace_back(q.sigL2Trade.connect([this, at, counted, code](const Base::Adapter::L2Trade* t) {
        if (counted(4)) return;
        print(at + "l2trade " + code(t) + " price " + price(t->m_tradePrice) + " volume " +
              std::to_string(t->m_tradeVolume));
    }));
    entry.connections.emplace_back(q.sigRawMD.connect([this, at, counted](const Base::Adapter::RawMD* t) {
        if (counted(5)) return;
        print(at + "raw " + Base::Adapter::toName(t->m_type) + " length " + std::to_string(t->m_length));
    }));
    entry.connections.emplace_back(q.sigBatchMsg.connect([this, at, counted](const Base::Adapter::BatchMsg* t) {
        if (counted(6)) return;
        print(at + "batch " + Base::Adapter::toName(t->m_msgType) + " count " + std::to_string(t->m_count));
    }));
    entry.connections.emplace_back(
        q.sigInstrumentStatus.connect([this, at, counted, code](const Base::Adapter::InstrumentStatus* t) {
            if (counted(7)) return;
            print(at + "status " + code(t) + " " + std::to_string(static_cast<int>(t->m_status)));
        }));
    entry.connections.emplace_back(q.sigForQuote.connect([this, at, counted, code](const Base::Adapter::ForQuote* t) {
        if (counted(8)) return;
        print(at + "for-quote " + code(t));
    }));
    std::lock_guard<std::mutex> lock(m_countMutex);
    if (!m_countThread.joinable()) m_countThread = std::thread([this] { countLoop(); });
}

void Host::countLoop()
{
    static const char* const kKinds[] = {"L1Tick", "L2Tick", "L2Index", "L2Order", "L2Trade",
                                         "RawMD",  "Batch",  "InstrumentStatus", "ForQuote"};
    std::unique_lock<std::mutex> lock(m_countMutex);
    while (!m_countStop) {
        // The console's pace, not a wait for a peer.
        m_countWake.wait_for(lock, std::chrono::seconds(1));
        if (m_countStop || !m_counting.load()) continue;
        for (auto& e : m_entries) {
            Entry& entry = *e.second;
            if (!entry.quote) continue;
            std::string line;
            for (int k = 0; k < 9; ++k) {
                const uint64_t n = entry.counts[k].exchange(0);
                if (n) line += std::string(line.empty() ? "" : ", ") + kKinds[k] + " " + std::to_string(n);
            }
            print("[" + entry.id + "] per second: " + (line.empty() ? std::string("nothing") : line));
        }
    }
}

void Host::quoteMode(const std::vector<std::string>& args)
{
    const std::string mode = args.empty() ? std::string() : lowerCase(args[0]);
    if (mode == "count") {
        m_counting = true;
        print("quotes: counted per kind each second");
    } else if (mode == "print") {
        m_counting = false;
        print("quotes: printed one by one");
    } else {
        print("usage: quotes print | count");
    }
}

Host::Entry* Host::find(const std::string& id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        for (auto i = m_entries.begin(); i != m_entries.end(); ++i)
            if (sameWord(i->first, id)) it = i;
    }
    if (it == m_entries.end()) {
        std::string names;
        for (const auto& e : m_entries) names += (names.empty() ? "" : ", ") + e.first;
        print("no adapter " + id + " (adapters: " + names + ")");
        return nullptr;
    }
    Entry* entry = it->second.get();
    if (!entry->trade && !entry->tradeEx && !entry->quote && !entry->mktInfo && !entry->settlement) {
        print("adapter " + entry->id + " was not created (see the messages at start)");
        return nullptr;
    }
    return entry;
}

void Host::listAdapters()
{
    for (const auto& e : m_entries) {
        const Entry& entry = *e.second;
        std::string kind = entry.trade     ? "trade"
                           : entry.tradeEx ? "synchronous trade"
                           : entry.quote   ? "quote"
                           : entry.mktInfo ? "market information"
                           : entry.settlement ? "settlement"
                                           : "not created";
        const Base::Adapter::Adapter* a = nullptr;
        if (entry.trade) a = entry.trade.get();
        else if (entry.tradeEx) a = entry.tradeEx.get();
        else if (entry.quote) a = entry.quote.get();
        else if (entry.mktInfo) a = entry.mktInfo.get();
        // A settlement adapter reaches its database per call: it has no link to be online on.
        print(e.first + ": " + kind + (a ? (a->isOnline() ? ", online" : ", not online") : ""));
    }
}

namespace {
// The console names no account: requests go for the configured user and account.
template <class Record>
void identify(const TradeAdapter& adapter, Record& r)
{
    setText(r.m_userID, adapter.getParams().m_userID);
    setText(r.m_accountID, adapter.getParams().m_investorID);
}
} // namespace

void Host::placeOrder(const std::vector<std::string>& args, Direction direction, bool withOffsetFlag)
{
    // <adapter> <EXCHANGE.code> <volume> [price|market] [open/close flag]
    const std::size_t most = withOffsetFlag ? 5 : 4;
    if (args.size() < 3 || args.size() > most) {
        print(std::string("usage: ") +
              (withOffsetFlag ? "order <adapter> <direction> <EXCHANGE.code> <volume> [price|market] [open/close flag]"
                              : "buy|sell <adapter> <EXCHANGE.code> <volume> [price|market]"));
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    OrderInsert order{};
    std::string why;
    if (!readInstrument(args[1], order.m_instrumentKey, why) || !readVolume(args[2], order.m_volume, why)) {
        print("not sent: " + why);
        return;
    }
    order.m_direction = direction;
    order.m_orderType = OrderType::Market;
    if (args.size() > 3 && !sameWord(args[3], "market")) {
        if (!readPrice(args[3], order.m_price, why)) {
            print("not sent: " + why);
            return;
        }
        order.m_orderType = OrderType::Limit;
    }
    if (args.size() > 4 && !readOffsetFlag(args[4], order.m_offsetFlag)) {
        print("not sent: unknown open/close flag \"" + args[4] + "\" (see help)");
        return;
    }
    order.m_hedgeFlag = HedgeFlag::Speculation;
    order.m_orderAttr = OrderAttr::DAY;
    order.m_currency = Currency::CNY;
    const int requestId = m_requestID++;
    setText(order.m_orderLocalRef, std::to_string(requestId));
    if (entry->trade) {
        identify(*entry->trade, order);
        const std::string key = "order:" + std::to_string(requestId);
        holdAnswers(key);
        const int rc = entry->trade->reqOrderInsert(&order, requestId);
        if (rc == 0)
            sent(key, "sent order " + toText(order) + " to " + entry->id);
        else
            sent(key, "order " + toText(order) + " refused by " + entry->id + " (code " + std::to_string(rc) +
                          "; the adapter's answer or its log says why)");
    } else if (entry->tradeEx) {
        placeOrderEx(*entry, order);
    } else {
        print(entry->id + " takes no orders");
    }
}

void Host::placeOrderEx(Entry& entry, OrderInsert& order)
{
    TradeAdapterEx& x = *entry.tradeEx;
    OrderInsertEx ex{};
    static_cast<OrderInsert&>(ex) = order;
    const AdapterParams& params = x.getParams();
    setText(ex.m_userID, params.m_userID);
    setText(ex.m_accountID, params.m_investorID);
    const std::string at = "[" + entry.id + "] ";
    const RspInfo info = x.reqOrderInsert(&ex);
    if (info.m_errorID != 0) {
        print(at + "order refused: " + toText(static_cast<const OrderInsert&>(ex)) + ": " + toText(&info));
        return;
    }
    // The answer says only that the order was taken; its report says how it ended.
    const std::string ref = textOf(ex.m_orderSysRef);
    std::list<OrderQryRspEx> rows;
    for (int flag : {0, 1}) {
        OrderQryReqEx req{};
        setText(req.m_orderSysRef, ref);
        req.m_queryFlag = flag;
        bool last = false;
        x.reqQryOrder(&req, rows, last);
    }
    if (rows.empty()) {
        print(at + "order " + ref + " " + toText(static_cast<const OrderInsert&>(ex)) + ": taken");
        return;
    }
    OrderRtn rtn = rows.back().m_orderRtn;
    setText(rtn.m_orderInsert.m_orderLocalRef, textOf(order.m_orderLocalRef));
    print(at + toText(rtn));
}

void Host::cancelOrder(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        print("usage: cancel <adapter> <order reference>");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    if (args[1].size() >= sizeof(OrderCancel{}.m_orderSysID)) {
        print("not sent: " + args[1] + " is longer than an order reference");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(entry->rowsMutex);
        entry->cancelAsked.insert(args[1]);
    }
    const int requestId = m_requestID++;
    const std::string at = "[" + entry->id + "] ";
    if (entry->trade) {
        OrderCancel cancel{};
        identify(*entry->trade, cancel);
        setText(cancel.m_orderSysID, args[1]);
        setText(cancel.m_actionLocalRef, std::to_string(requestId));
        const std::string key = "cancel:" + args[1];
        holdAnswers(key);
        const int rc = entry->trade->reqOrderCancel(&cancel, requestId);
        sent(key, rc == 0 ? "sent cancel of " + args[1] + " to " + entry->id : "cancel of " + args[1] + " refused");
    } else if (entry->tradeEx) {
        OrderCancelEx cancel{};
        setText(cancel.m_orderSysID, args[1]);
        const RspInfo info = entry->tradeEx->reqOrderCancel(&cancel);
        print(at + "cancel of " + args[1] + ": " + (info.m_errorID == 0 ? std::string("cancelled") : toText(&info)));
    } else {
        print(entry->id + " takes no cancels");
    }
}

void Host::query(const std::string& what, const std::vector<std::string>& args)
{
    if (args.size() != 1) {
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
            identify(t, req);
            req.m_requestID = requestId;
            rc = t.reqQryOrder(&req, requestId);
        } else if (what == "trades") {
            TradeQryReq req{};
            identify(t, req);
            req.m_requestID = requestId;
            rc = t.reqQryTrade(&req, requestId);
        } else if (what == "positions") {
            PositionQryReq req{};
            identify(t, req);
            req.m_requestID = requestId;
            rc = t.reqQryPosition(&req, requestId);
        } else if (what == "details") {
            PositionDetailsQryReq req{};
            req.m_requestID = requestId;
            rc = t.reqQryPositionDetails(&req, requestId);
        } else if (what == "funds") {
            AccountQryReq req{};
            identify(t, req);
            req.m_requestID = requestId;
            rc = t.reqQryTradingAccount(&req, requestId);
        }
        if (rc != 0) print(what + " query refused by " + entry->id);
        return;
    }
    if (!entry->tradeEx) {
        print(entry->id + " answers no trade queries");
        return;
    }
    TradeAdapterEx& x = *entry->tradeEx;
    bool last = false;
    RspInfo info{};
    std::vector<std::string> lines;
    bool sorted = true;
    if (what == "orders") {
        std::list<OrderQryRspEx> rows;
        for (int flag : {0, 1}) { // the finished ones, then the working ones
            OrderQryReqEx req{};
            req.m_queryFlag = flag;
            x.reqQryOrder(&req, rows, last);
        }
        for (const auto& r : rows) lines.push_back(toText(r.m_orderRtn, true));
    } else if (what == "trades") {
        TradeQryReqEx req{};
        std::list<TradeQryRspEx> rows;
        x.reqQryTrade(&req, rows, last);
        for (const auto& r : rows) lines.push_back(toText(r.m_tradeRtn));
    } else if (what == "positions") {
        PositionQryReqEx req{};
        req.m_queryFlag = 1;
        req.m_rowCount = 100000;
        std::list<PositionQryRspEx> rows;
        x.reqQryPosition(&req, rows, last);
        for (const auto& r : rows) lines.push_back(toText(r.m_positionStatics));
    } else if (what == "funds") {
        AccountQryReqEx req{};
        std::list<AccountQryRspEx> rows;
        info = x.reqQryTradingAccount(&req, rows);
        for (const auto& r : rows) lines.push_back(toText(r));
        sorted = false;
        if (info.m_errorID != 0) {
            print("[" + entry->id + "] funds query failed: " + toText(&info));
            return;
        }
    } else {
        print("[" + entry->id + "] " + entry->id + " keeps no position details");
        return;
    }
    const std::string at = "[" + entry->id + "] ";
    if (sorted) std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) print(at + line);
    if (what != "funds") print(at + std::to_string(lines.size()) + " " + what);
}

void Host::subscribe(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        print("usage: subscribe <adapter> <EXCHANGE.code>");
        return;
    }
    Entry* entry = find(args[0]);
    if (!entry) return;
    InstrumentKey key{};
    std::string why;
    if (!readInstrument(args[1], key, why)) {
        print("not sent: " + why);
        return;
    }
    if (!entry->quote) {
        print(entry->id + " is not a quote adapter");
        return;
    }
    const int rc = entry->quote->subscribeMD(key);
    print("subscribe " + toText(key) + ": " + (rc == 0 ? std::string("sent") : "refused (" + std::to_string(rc) + ")"));
}

SettlementAdapter* Host::settlementOf(const std::string& id)
{
    Entry* entry = find(id);
    if (!entry) return nullptr;
    if (!entry->settlement) print(entry->id + " is not a settlement adapter");
    return entry->settlement.get();
}

namespace {
std::string answerText(const RspInfo& info)
{
    return info.m_errorID == 0 ? std::string("done") : "refused (" + std::to_string(info.m_errorID) + ")";
}
} // namespace

void Host::settlementCommand(const std::string& word, const std::vector<std::string>& args)
{
    // The database's answers come back on this thread: each is printed at once.
    if (word == "client") {
        if (args.size() < 5) {
            print("usage: client <adapter> <uuid> <client id> <account id> <name...>");
            return;
        }
        SettlementAdapter* adapter = settlementOf(args[0]);
        if (!adapter) return;
        CreateClientReq req{};
        setText(req.m_uuID, args[1]);
        setText(req.m_clientID, args[2]);
        setText(req.m_clientAccID, args[3]);
        std::string name;
        for (std::size_t i = 4; i < args.size(); ++i) name += (i > 4 ? " " : "") + args[i];
        setText(req.m_name, name);
        setText(req.m_createUser, "qvhost");
        const std::string today = QV::Base::Common::UTC().toBeiJing();
        setText(req.m_createTime, today.substr(0, 10));
        setText(req.m_openDate, today.substr(0, 10));
        CreateClientRsp rsp{};
        const RspInfo info = adapter->reqCreateClinet(&req, rsp);
        print("client " + args[1] + ": " + answerText(info) + ": " + textOf(info.m_errorMsg));
    } else if (word == "clientupdate") {
        if (args.size() < 3) {
            print("usage: clientupdate <adapter> <uuid> [name=<...>] [email=<...>] [phone=<...>]");
            return;
        }
        SettlementAdapter* adapter = settlementOf(args[0]);
        if (!adapter) return;
        UpdateClientReq req{};
        setText(req.m_uuID, args[1]);
        for (std::size_t i = 2; i < args.size(); ++i) {
            const std::string& a = args[i];
            const std::size_t eq = a.find('=');
            const std::string key = lowerCase(a.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
            if (key == "name") setText(req.m_name, value);
            else if (key == "email") setText(req.m_email, value);
            else if (key == "phone") setText(req.m_phone, value);
            else {
                print("not sent: \"" + a + "\" is none of name=, email=, phone=");
                return;
            }
        }
        UpdateClientRsp rsp{};
        const RspInfo info = adapter->reqUpdateClinet(&req, rsp);
        print("clientupdate " + args[1] + ": " + answerText(info) +
              (info.m_errorID == 0 ? ": upload " + textOf(rsp.m_uuID) : ": " + textOf(info.m_errorMsg)));
    } else {
        if (args.size() != 2) {
            print("usage: clientstate <adapter> <uuid>");
            return;
        }
        SettlementAdapter* adapter = settlementOf(args[0]);
        if (!adapter) return;
        ClientInfoQryReq req{};
        setText(req.m_uuID, args[1]);
        ClientInfoQryRsp rsp{};
        const RspInfo info = adapter->reqQryClinetInfo(&req, rsp);
        if (info.m_errorID != 0) {
            print("clientstate " + args[1] + ": " + answerText(info) + ": " + textOf(info.m_errorMsg));
            return;
        }
        const std::string processed = textOf(rsp.m_processed);
        print("clientstate " + args[1] + ": processed " + (processed.empty() ? std::string("(no such upload)") : processed) +
              ", status " + textOf(rsp.m_accStatus) + ", message \"" + textOf(rsp.m_errorMsg) + "\"");
    }
}

bool Host::command(const std::string& typed, const std::vector<std::string>& args)
{
    const std::string word = lowerCase(typed);
    if (word == "adapters") {
        listAdapters();
    } else if (word == "buy" || word == "sell") {
        placeOrder(args, word == "buy" ? Direction::Buy : Direction::Sell, false);
    } else if (word == "order") {
        Direction direction = Direction::NA;
        if (args.size() < 2 || !readDirection(args[1], direction)) {
            if (args.size() >= 2) print("not sent: unknown direction \"" + args[1] + "\" (see help)");
            else print("usage: order <adapter> <direction> <EXCHANGE.code> <volume> [price|market] [open/close flag]");
            return true;
        }
        std::vector<std::string> rest{args[0]};
        rest.insert(rest.end(), args.begin() + 2, args.end());
        placeOrder(rest, direction, true);
    } else if (word == "cancel") {
        cancelOrder(args);
    } else if (std::find(std::begin(kQueryWords), std::end(kQueryWords), word) != std::end(kQueryWords)) {
        query(word, args);
    } else if (word == "subscribe") {
        subscribe(args);
    } else if (word == "quotes") {
        quoteMode(args);
    } else if (word == "client" || word == "clientupdate" || word == "clientstate") {
        settlementCommand(word, args);
    } else {
        return false;
    }
    return true;
}

} // namespace Host
} // namespace QV
