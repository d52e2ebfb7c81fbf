#include <QV/Testing/Backend.h>

#include <QV/Testing/DayDeals.h>
#include <QV/Testing/TestCertificates.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace QV {
namespace Testing {

namespace {

// The kinds "config.ini" lists (the last three parts of the list are not kinds).
const char* const kFileKinds = "32/33/34/15/36/37/6/7/0/0/0";
const std::vector<int> kServedKinds{32, 33, 34, 15, 36, 37, 6, 7};
// The index-member files, which the terminal fetches apart from the configured kinds.
const std::vector<int> kMemberKinds{38, 39, 40};

const char* const kInstallerName = "SarvikSetup.sh";
// The demo installer records that it ran, next to itself, and changes nothing else.
const char* const kInstaller = "#!/bin/sh\n"
                               "# Demo installer of the local backend: it only records that it was started.\n"
                               "echo \"installed $(date -u +%Y-%m-%dT%H:%M:%SZ)\" >> \"$(dirname \"$0\")/installer-ran.txt\"\n";

std::string md5Upper(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The clock every peer reads, as the options set it.
std::shared_ptr<ServerClock> makeClock(const Backend::Options& o)
{
    auto clock = std::make_shared<ServerClock>();
    if (o.clockMs)
        clock->set(*o.clockMs, !o.clockFrozen);
    else if (o.clockFrozen)
        clock->set(clock->nowMs(), false);
    for (const auto& [market, phase] : o.phases) clock->forcePhase(market, phase);
    // Open all day: continuous trading in every market no phase was given for.
    if (o.marketOpen)
        for (const auto market : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
            if (!o.phases.count(market)) clock->forcePhase(market, ServerClock::Phase::Continuous);
    return clock;
}

const char* phaseWord(ServerClock::Phase phase)
{
    switch (phase) {
    case ServerClock::Phase::Closed: return "closed";
    case ServerClock::Phase::PreOpen: return "preopen";
    case ServerClock::Phase::Continuous: return "continuous";
    case ServerClock::Phase::Lunch: return "lunch";
    case ServerClock::Phase::PreMarket: return "pre";
    case ServerClock::Phase::AfterHours: return "after";
    }
    return "?";
}

const char* const kCrashReportPath = "/TorvexStock/log/exceptionReport";

// A text of the report on one line.
std::string oneLine(const QString& text)
{
    std::string out = text.left(200).toStdString();
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"') c = ' ';
    return out;
}

// One line per crash report: when it came (server clock), what the terminal reported and who
// sent it. The header's session fields stay out of the log.
std::string crashReportLine(std::int64_t nowMs, const std::string& body)
{
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    const QJsonObject header = root.value(QStringLiteral("header")).toObject();
    const QJsonObject data = root.value(QStringLiteral("request_data")).toObject();
    std::ostringstream line;
    line << "crash report at " << nowMs << ": user \"" << oneLine(header.value(QStringLiteral("user_name")).toString())
         << "\", version " << header.value(QStringLiteral("version")).toInt() << ", report_time "
         << static_cast<std::int64_t>(data.value(QStringLiteral("report_time")).toDouble()) << ", content \""
         << oneLine(data.value(QStringLiteral("content")).toString()) << "\", " << body.size() << " bytes";
    return line.str();
}

void replaceLine(std::string& text, const std::string& key, const std::string& value)
{
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) {
        text += key + "=" + value + "\n";
        return;
    }
    const size_t start = at + 1;
    const size_t end = text.find('\n', start);
    text.replace(start, end == std::string::npos ? std::string::npos : end - start, key + "=" + value);
}

const char* const kStation =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Station>\n"
    "  <Link LinkNamePush=\"\xE4\xB8\xBB\xE7\xBA\xBF\xE8\xB7\xAF\" LinkNameEn=\"Main line\" IPAdressPush=\"127.0.0.1\" "
    "LinkStatePush=\"1\"/>\n"
    // The same quote server on a second loopback address: choosing it is a real switch of
    // the link, as between two servers.
    "  <Link LinkNamePush=\"\xE5\xA4\x87\xE7\x94\xA8\xE7\xBA\xBF\xE8\xB7\xAF\" LinkNameEn=\"Backup line\" "
    "IPAdressPush=\"127.0.0.2\" LinkStatePush=\"2\"/>\n"
    // Nothing listens on this address: the line shows how a dead line looks and fails. It
    // claims no load state, which would read as "congested" beside a line that never answers.
    "  <Link LinkNamePush=\"\xE5\x81\x9C\xE7\x94\xA8\xE7\xBA\xBF\xE8\xB7\xAF\" LinkNameEn=\"Dead line\" "
    "IPAdressPush=\"127.0.0.3\"/>\n"
    "</Station>\n";

// The bottom bar's layout when the web's index list fails: the indices of the instrument files,
// under their codes and names there.
const char* const kBottomConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<BottomConfig>\n"
    "  <AllIndex showType=\"area\" maxNumOnceShow=\"3\">\n"
    "    <Index exchange=\"SSE\" code=\"000001\" name=\"\xE4\xB8\x8A\xE8\xAF\x81\xE6\x8C\x87\xE6\x95\xB0\" "
    "name_en=\"SSE Composite Index\" area=\"CN\" continent=\"Asia\" batchNo=\"1\"/>\n"
    "    <Index exchange=\"SZSE\" code=\"399001\" name=\"\xE6\xB7\xB1\xE8\xAF\x81\xE6\x88\x90\xE6\x8C\x87\" "
    "name_en=\"SZSE Component Index\" area=\"CN\" continent=\"Asia\" batchNo=\"1\"/>\n"
    "    <Index exchange=\"HKEX\" code=\"HSI\" name=\"\xE6\x81\x92\xE7\x94\x9F\xE6\x8C\x87\xE6\x95\xB8\" "
    "name_en=\"Hang Seng Index\" area=\"HK\" continent=\"Asia\" batchNo=\"2\"/>\n"
    "    <Index exchange=\"NASDAQ\" code=\".IXIC\" name=\"\xE7\xBA\xB3\xE6\x96\xAF\xE8\xBE\xBE\xE5\x85\x8B\xE7\xBB\xBC\xE5\x90\x88\xE6\x8C\x87\xE6\x95\xB0\" "
    "name_en=\"NASDAQ Composite Index\" area=\"US\" continent=\"America\" batchNo=\"3\"/>\n"
    "    <Index exchange=\"NYSE\" code=\".DJI\" name=\"\xE9\x81\x93\xE7\x90\xBC\xE6\x96\xAF\xE5\xB7\xA5\xE4\xB8\x9A\xE5\xB9\xB3\xE5\x9D\x87\xE6\x8C\x87\xE6\x95\xB0\" "
    "name_en=\"Dow Jones Industrial Average\" area=\"US\" continent=\"America\" batchNo=\"3\"/>\n"
    "  </AllIndex>\n"
    "</BottomConfig>\n";

// A 1 x 1 picture for the users that have one.
const unsigned char kPicture[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                  0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                  0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                  0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x56, 0xC7,
                                  0x2F, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

} // namespace

struct Backend::Impl {
    explicit Impl(const Options& o)
        : options(o), clock(makeClock(o)), web(o.httpsPort, o.plainPort), quotes(o.quotePort, true),
          files(MarketFiles::fromUniverse(),
                // The mainland date, which the other peers stamp today's minutes with: the
                // date of this host's zone differs from it for hours every day.
                o.tradingDay ? o.tradingDay : clock->localDate(ServerClock::Market::Mainland))
    {
        files.setOpenAllDay(o.marketOpen);
        files.setUsTradingDay(clock->localDate(ServerClock::Market::US));
    }
    // Without a given trading day the files' days are the clock's dates, also after midnight:
    // a terminal that downloads the calendar then gets the day the peers stamp the minutes with.
    // Called with the mutex held.
    void followTheClock()
    {
        if (options.tradingDay) return;
        files.setTradingDay(clock->localDate(ServerClock::Market::Mainland));
        files.setUsTradingDay(clock->localDate(ServerClock::Market::US));
    }
    // A kind's bytes and digest as made for the files' days. Called with the mutex held.
    struct Served {
        int day = 0;
        int usDay = 0;
        std::string bytes;
        std::string md5;
    };
    const Served& servedOf(int kind, bool remake = false)
    {
        followTheClock();
        Served& s = served[kind];
        if (remake || s.md5.empty() || s.day != files.tradingDay() || s.usDay != files.usTradingDay()) {
            s.day = files.tradingDay();
            s.usDay = files.usTradingDay();
            s.bytes = files.fileOf(kind);
            s.md5 = MarketFiles::md5Hex(s.bytes);
        }
        return s;
    }

    Options options;
    std::shared_ptr<ServerClock> clock;
    WebServices web;
    QuoteServer quotes;
    MarketFiles files;
    OmsServer oms{options.omsPort};
    mutable std::mutex mutex;
    std::map<int, Served> served;
    std::string configIni;
    std::string station = kStation;
    std::string bottom = kBottomConfig;
    bool started = false;
};

Backend::Backend() : Backend(Options()) {}

Backend::Backend(Options options) : m_impl(std::make_unique<Impl>(options)) {}

Backend::~Backend()
{
    stop();
}

std::vector<Backend::DemoUser> Backend::demoUsers()
{
    return {{"13800138000", "+86", "Demo1234", "80012345", "135790"},
            {"13700137000", "+86", "Demo5678", "80055555", "246800"},
            {"85291234567", "+852", "Hk123456", "80098765", ""},
            {"13600136000", "+86", "Watch500", "", ""}, // the long watch list
            {"13900139000", "+86", "Plain999", "", ""}};
}

bool Backend::start()
{
    Impl& d = *m_impl;
    if (d.started) return true;
    if (!d.options.stateFolder.empty()) {
        // The authority stays in the state folder: a terminal trusting it keeps working with a
        // restarted backend.
        std::error_code ec;
        std::filesystem::create_directories(d.options.stateFolder, ec);
        if (ec || !keepTestCertificatesIn(d.options.stateFolder + "/authority")) {
            std::fprintf(stderr, "qvbackend: cannot keep the test authority in %s\n", d.options.stateFolder.c_str());
            return false;
        }
    }

    if (d.options.omsPort != 0 && d.oms.port() != d.options.omsPort)
        std::fprintf(stderr, "qvbackend: port %d is taken: the order system listens on %d\n",
                     static_cast<int>(d.options.omsPort), static_cast<int>(d.oms.port()));

    // ---- The one clock, handed to every peer. ----
    d.web.setClock(d.clock);
    d.web.setOpenAllDay(d.options.marketOpen);
    // The quote server's day runs in the hours the web's calendar gives, on the path the web's
    // history of today shows.
    d.quotes.setOpenAllDay(d.options.marketOpen);
    // A running terminal stays logged in across a restart on the same state folder.
    if (!d.options.stateFolder.empty()) d.web.keepSessionsIn(d.options.stateFolder + "/web-sessions");
    d.oms.setClock(d.clock);
    d.quotes.setClock(d.clock);

    // ---- Push rates per kind. ----
    // The quote server's kinds here; the order system's pushes, seeded day, error ids and
    // forced logout are set with the demo accounts below.
    {
        using Kind = QuoteServer::PushKind;
        const PushRates& r = d.options.rates;
        d.quotes.setPushRate(Kind::Snapshot, r.snapshots);
        d.quotes.setPushRate(Kind::Book, r.books);
        d.quotes.setPushRate(Kind::Deals, r.deals);
        d.quotes.setPushRate(Kind::KLine, r.bars);
        d.quotes.setPushRate(Kind::TimeShare, r.timeShare);
        for (Kind list : {Kind::PositionList, Kind::SortedList, Kind::ComponentList, Kind::WatchList})
            d.quotes.setPushRate(list, r.lists);
    }
    // ---- Faults. ----
    // The order system's error ids per request and forced logout are set with the demo
    // accounts below.
    for (const ErrorAnswer& e : d.options.webErrors) d.web.setErrorId(e.path, e.errorId);
    for (const HeldAnswer& h : d.options.heldAnswers) d.web.holdAnswers(h.path, std::chrono::milliseconds(h.ms));

    // A user with every right, a picture and a watch list in each market.
    WebServices::User full;
    full.phone = "13700137000";
    full.password = "Demo5678";
    full.userId = 10077;
    full.nickname = "Demo";
    full.fundsAccount = "80055555";
    full.fundsName = "DEMO TRADER";
    full.tradePassword = "246800";
    full.userCode = "U000010077";
    full.hkLevel2 = full.usLevel2 = true;
    full.usOption = full.optionCn = full.optionHk = full.optionUs = true;
    full.photoUrl = "avatar/13700137000.png";
    for (const auto& i : d.quotes.instruments()) {
        if (full.watchList.size() < 8) full.watchList.emplace_back(i.code, i.exchange);
    }
    d.web.addUser(full);
    d.web.setQuoteServer("127.0.0.1", d.quotes.port());
    // A stored watch-list edit is announced on the quote link (server command 3), which makes
    // every view of the list read it again.
    d.web.setWatchListSink([&d](const std::string&) { d.quotes.sendServerCommand("3"); });
    // One trade password per account: the one the user sets on the web is the one the order
    // system checks at the trade login.
    d.web.setTradePasswordSink([&d](const std::string& account, const std::string& password) {
        d.oms.addUser(account, password);
    });
    // Sorted lists and the watch list's prices follow the quotes the terminal is shown.
    d.web.setQuoteFigures([&d](const std::set<std::string>& only) {
        std::map<std::string, WebServices::QuoteFigures> out;
        for (const auto& kv : d.quotes.figures(only)) {
            const QuoteServer::Figures& f = kv.second;
            out[kv.first] = {f.preClose, f.open, f.high, f.low, f.last, f.bid, f.ask,
                             f.bidQty, f.askQty, f.volume, f.turnover, f.buyVolume, f.sellVolume};
        }
        return out;
    });
    // Today's deal list holds the quote server's pushed trades under the numbers they carried.
    d.web.setDayDeals(d.quotes.dayDeals());
    // A restarted backend numbers its pushes on after those a running terminal holds.
    if (!d.options.stateFolder.empty() && !d.quotes.dayDeals()->keepIn(d.options.stateFolder + "/day-deals"))
        std::fprintf(stderr, "qvbackend: cannot keep the day's deals in %s\n", d.options.stateFolder.c_str());
    // Nor does it give out again the numbers of the orders and fills a running terminal holds.
    if (!d.options.stateFolder.empty() && !d.oms.keepNumbersIn(d.options.stateFolder + "/order-numbers"))
        std::fprintf(stderr, "qvbackend: cannot keep the order numbers in %s\n", d.options.stateFolder.c_str());
    if (!d.web.start()) return false;

    for (const DemoUser& u : demoUsers())
        if (!u.fundsAccount.empty() && !u.tradePassword.empty()) {
            d.oms.addUser(u.fundsAccount, u.tradePassword);
            // A seeded day each; the account of the user with every right is the margin
            // account with the larger set of positions.
            OmsServer::AccountDay day;
            day.orders = d.options.seedOrders;
            day.deals = d.options.seedDeals;
            day.margin = u.fundsAccount == full.fundsAccount;
            day.positions = day.margin ? 60 : 50;
            d.oms.seedAccount(u.fundsAccount, day);
        }
    d.web.setHistorySource(d.oms.historySource());
    // Positions and the funds' market values are priced at the quotes of the moment, so a
    // list the terminal polls moves as the market does.
    d.oms.setPriceSource([&d](const std::set<std::string>& keys) {
        std::map<std::string, double> out;
        for (const auto& kv : d.quotes.figures(keys)) out.emplace(kv.first, kv.second.last);
        return out;
    });
    // A trading account without a seeded day (its trade password is set on the web) has
    // funds of its own: its working orders hold cash and shares, its fills move them.
    for (const DemoUser& u : demoUsers())
        if (!u.fundsAccount.empty() && u.tradePassword.empty()) {
            OmsServer::Funds cash;
            cash.dayTrades = 100000; // a cash account: no day-trade limit
            d.oms.setAccountFunds(u.fundsAccount, cash);
        }
    // The user's orders meet the books the quote server shows.
    d.oms.setUserFills(d.options.userFills);
    d.oms.setBookSource([&d](const std::set<std::string>& keys) {
        std::map<std::string, OmsServer::Book> out;
        for (const auto& kv : d.quotes.depths(keys)) {
            OmsServer::Book b;
            for (const auto& l : kv.second.bids) b.bids.push_back({l.price, static_cast<long long>(l.quantity)});
            for (const auto& l : kv.second.asks) b.asks.push_back({l.price, static_cast<long long>(l.quantity)});
            b.limitUp = kv.second.limitUp;
            b.limitDown = kv.second.limitDown;
            b.trading = kv.second.trading;
            out.emplace(kv.first, std::move(b));
        }
        return out;
    });
    d.oms.setAccountPushRate(d.options.rates.orders);
    for (const ErrorAnswer& e : d.options.omsErrors) d.oms.setRequestError(static_cast<int32_t>(std::strtol(e.path.c_str(), nullptr, 0)), e.errorId);
    if (d.options.forcedLogoutAfterMs >= 0)
        d.oms.setForcedLogoutAfterLogin(std::chrono::milliseconds(d.options.forcedLogoutAfterMs));
    if (d.options.omsHeartbeatMs > 0) d.oms.setHeartbeatInterval(std::chrono::milliseconds(d.options.omsHeartbeatMs));

    std::string ini = d.web.configIni("127.0.0.1", d.quotes.port());
    replaceLine(ini, "OMSUrlDay", "127.0.0.1:" + std::to_string(d.oms.port()));
    replaceLine(ini, "newFiles", kFileKinds);
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.configIni = ini;
    }
    d.web.handle("/pc_config/config.ini", [this](const WebRequest&) {
        WebResponse r = WebResponse::raw(configIni());
        r.contentType = "text/plain";
        return r;
    });
    d.web.serve("/pc_config/station.xml", stationXml());
    d.web.serve("/pc_config/BottomConfig.xml", bottomConfigXml());
    for (int kind : kServedKinds) serveFile(kind);
    for (int kind : kMemberKinds) serveFile(kind);
    // The terminal's crash reporter posts here after a crash: answered and logged (stderr and,
    // with a state folder, "crash-reports.log" there).
    d.web.handle(kCrashReportPath, [this](const WebRequest& request) {
        const std::int64_t now = m_impl->clock->nowMs();
        const std::string line = crashReportLine(now, request.body);
        std::fprintf(stderr, "qvbackend: %s\n", line.c_str());
        if (!m_impl->options.stateFolder.empty()) {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            std::ofstream(m_impl->options.stateFolder + "/crash-reports.log", std::ios::app) << line << "\n";
        }
        WebResponse r = WebResponse::json("{\"header\":{\"response_code\":0,\"response_msg\":\"\",\"system_time\":" +
                                          std::to_string(now) + "},\"response_data\":{}}");
        return r;
    });
    d.web.serve("/images/avatar/13700137000.png", std::string(reinterpret_cast<const char*>(kPicture), sizeof kPicture));
    d.web.serve(std::string("/download/") + kInstallerName, kInstaller);
    WebServices::VersionOffer offer;
    offer.versionName = "9.9.0";
    offer.internalVersion = 90900;
    offer.downloadUrl = installerUrl();
    offer.md5 = installerMd5();
    offer.notes = "Faster login; the bottom ticker follows the server line.";
    d.web.setVersionOffer(offer);
    // Quote clients last: a terminal whose quote link comes back asks the web at once (today's
    // minutes, the calendar); taken in earlier, it found no web yet and kept the gap it missed.
    d.quotes.acceptClients();
    d.started = true;
    return true;
}

void Backend::serveFile(int kind)
{
    Impl& d = *m_impl;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.servedOf(kind, true);
    }
    // Made when asked for: after midnight a download gets the new day's bytes and digest.
    const auto answer = [&d, kind](bool digest) {
        return [&d, kind, digest](const WebRequest&) {
            std::lock_guard<std::mutex> lock(d.mutex);
            const Impl::Served& s = d.servedOf(kind);
            return WebResponse::raw(digest ? s.md5 : s.bytes);
        };
    };
    const std::string name = "instf" + std::to_string(kind);
    for (const char* base : {"/basicinfo/", "/basicinfo_idc/"}) {
        d.web.handle(base + name + ".dat", answer(false));
        d.web.handle(base + name + ".md5", answer(true));
    }
}

void Backend::setBlockTreeVersion(int version)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->files.setBlockVersion(version);
    }
    serveFile(7);
}

void Backend::stop()
{
    Impl& d = *m_impl;
    if (!d.started) return;
    d.quotes.stop();
    d.web.stop();
    d.started = false;
}

std::string Backend::configBaseUrl() const
{
    return m_impl->web.httpsHost() + "/pc_config/";
}

std::string Backend::configIniUrl() const
{
    return configBaseUrl() + "config.ini";
}

std::string Backend::configIni() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->configIni;
}

std::string Backend::caFile() const
{
    return m_impl->web.caFile();
}

std::string Backend::stationXml() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->station;
}

std::string Backend::bottomConfigXml() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->bottom;
}

void Backend::serveConfigFile(const std::string& name, const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (name == "station.xml") m_impl->station = bytes;
        if (name == "BottomConfig.xml") m_impl->bottom = bytes;
    }
    m_impl->web.serve("/pc_config/" + name, bytes);
}

std::string Backend::installerUrl() const
{
    return m_impl->web.httpsHost() + "/download/" + kInstallerName;
}

std::string Backend::installerBytes() const
{
    return kInstaller;
}

std::string Backend::installerMd5() const
{
    return md5Upper(kInstaller);
}

std::string Backend::summary() const
{
    std::ostringstream out;
    out << "configuration server: " << configBaseUrl() << "\n";
    out << "config.ini: " << configIniUrl() << "\n";
    out << "authority to trust: " << caFile() << "\n";
    out << "quote server: " << m_impl->quotes.address() << " (key \"test-key\")\n";
    out << "order-management server: 127.0.0.1:" << m_impl->oms.port() << "\n";
    const Options& o = m_impl->options;
    out << "trading day: " << files().tradingDay() << (o.marketOpen ? " (market open all day)" : "") << "\n";
    const std::int64_t nowMs = m_impl->clock->nowMs();
    const std::tm utc = ServerClock::civil(nowMs);
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(((nowMs % 1000) + 1000) % 1000));
    out << "server clock: " << when << " (" << nowMs << " ms)"
        << (o.clockMs ? (o.clockFrozen ? " (set, frozen)" : " (set, running)") : (o.clockFrozen ? " (frozen)"
                                 : QV::Base::Common::WallClock::moved() ? " (wall clock, from QV_CLOCK)"
                                                                        : " (wall clock)"))
        << "\n";
    for (const auto market : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US}) {
        static const char* const names[] = {"mainland", "hk", "us"};
        out << "phase " << names[static_cast<int>(market)] << ": " << phaseWord(m_impl->clock->phase(market))
            << (m_impl->clock->forced(market) ? " (forced)" : "") << "\n";
    }
    out << "push rates: snapshots " << o.rates.snapshots << ", books " << o.rates.books << ", deals " << o.rates.deals
        << ", bars " << o.rates.bars << ", time-share " << o.rates.timeShare << ", lists " << o.rates.lists << ", orders "
        << o.rates.orders << " per second\n";
    out << "seeded day: " << o.seedOrders << " orders, " << o.seedDeals << " deals per account\n";
    if (!o.userFills) out << "user fills: off (the user's orders wait)\n";
    for (const HeldAnswer& h : o.heldAnswers) out << "fault: " << h.path << " held " << h.ms << " ms\n";
    for (const ErrorAnswer& e : o.webErrors) out << "fault: " << e.path << " answers error " << e.errorId << "\n";
    for (const ErrorAnswer& e : o.omsErrors)
        out << "fault: order-system request " << e.path << " answers error " << e.errorId << "\n";
    if (o.forcedLogoutAfterMs >= 0) out << "fault: forced logout " << o.forcedLogoutAfterMs << " ms after a trade login\n";
    if (!o.stateFolder.empty()) out << "state folder: " << o.stateFolder << "\n";
    for (const DemoUser& u : demoUsers()) {
        out << "demo user: " << u.areaCode << " " << u.phone << " / " << u.password;
        if (!u.fundsAccount.empty())
            out << ", trade account " << u.fundsAccount << (u.tradePassword.empty() ? "" : " / " + u.tradePassword);
        out << "\n";
    }
    return out.str();
}

std::shared_ptr<ServerClock> Backend::clock() const
{
    return m_impl->clock;
}

const Backend::Options& Backend::options() const
{
    return m_impl->options;
}

WebServices& Backend::web()
{
    return m_impl->web;
}

QuoteServer& Backend::quotes()
{
    return m_impl->quotes;
}

OmsServer& Backend::oms()
{
    return m_impl->oms;
}

const MarketFiles& Backend::files() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->followTheClock();
    return m_impl->files;
}

} // namespace Testing
} // namespace QV
