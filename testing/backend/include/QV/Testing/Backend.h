#pragma once

#include <QV/Testing/MarketFiles.h>
#include <QV/Testing/OmsServer.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/WebServices.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// Every peer the terminal talks to, on 127.0.0.1, with one instrument list and one account
// book: the web services over HTTPS (test authority) with the configuration files
// ("config.ini" naming these hosts, "station.xml" with a dead line among live ones,
// "BottomConfig.xml"), the user pictures and an update offer with its installer; the
// instrument files at a primary and a backup address; the quote server accepting the key
// code the web services hand out; the order-management server holding the demo accounts.
// start and stop: one thread at a time; the getters: any thread after start.
class Backend {
public:
    // Timed pushes per second of each kind, 0 to 1,000 each (0: none).
    struct PushRates {
        int snapshots = 10;
        int books = 0;
        int deals = 0;
        int bars = 0;
        int timeShare = 0;
        int lists = 0;    // the list frames (sorted lists, blocks, components)
        int orders = 0;   // the order system's new orders, fills and state changes
    };

    // A web answer held back before it goes out, so a later call's answer overtakes it.
    struct HeldAnswer {
        std::string path;  // "/TorvexStock/..."
        int ms = 0;
    };
    // Every answer to one kind of request carries this error id.
    struct ErrorAnswer {
        std::string path;  // web: the path; order system: the request's message id as text
        int errorId = 0;
    };

    struct Options {
        // 0: ephemeral ports (tests); the program takes fixed ones, so that a terminal finds
        // a restarted backend where it left it.
        std::uint16_t httpsPort = 0;
        std::uint16_t plainPort = 0;
        std::uint16_t quotePort = 0;
        std::uint16_t omsPort = 0;
        int tradingDay = 0;          // yyyymmdd; 0: the clock's mainland date of the moment
        bool marketOpen = false;     // every market trades all day (unless a phase is given)
        // The server clock: unset, the wall clock; else it starts at this instant (ms since
        // the epoch) and runs on, or stands still when frozen.
        std::optional<std::int64_t> clockMs;
        bool clockFrozen = false;
        // Phases forced per market whatever the clock says.
        std::map<ServerClock::Market, ServerClock::Phase> phases;
        PushRates rates;
        // The seeded day of each trading account.
        int seedOrders = 1000;
        int seedDeals = 1000;
        // Faults.
        std::vector<HeldAnswer> heldAnswers;
        std::vector<ErrorAnswer> webErrors;
        std::vector<ErrorAnswer> omsErrors;
        int forcedLogoutAfterMs = -1; // a forced-logout push this long after a trade login; -1: none
        // The order system's heartbeat period, as a framework server keeps it on every link
        // whatever else it sends: a client's receive time-out never ends a quiet but healthy
        // link. 0: none.
        int omsHeartbeatMs = 15000;
        // Where the backend keeps what must outlive a restart (the test authority, the day's
        // pushed deals, how far the order numbers went) and its logs; empty: nothing is kept.
        std::string stateFolder;
    };

    struct DemoUser {
        std::string phone;
        std::string areaCode;
        std::string password;
        std::string fundsAccount;
        std::string tradePassword;
    };

    Backend();
    explicit Backend(Options options);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    bool start();
    void stop();

    // The configuration server's base ("https://localhost:<port>/pc_config/") and "config.ini".
    std::string configBaseUrl() const;
    std::string configIniUrl() const;
    std::string configIni() const;
    std::string caFile() const;
    std::string stationXml() const;
    std::string bottomConfigXml() const;
    // The update offer's installer: address, bytes and upper-case MD5.
    std::string installerUrl() const;
    std::string installerBytes() const;
    std::string installerMd5() const;
    // Replaces a served configuration file ("station.xml", "BottomConfig.xml").
    void serveConfigFile(const std::string& name, const std::string& bytes);

    // Serves the block tree (file kind 7) of the given version, with its new digest: 1 (the
    // default) every market, 2 fewer markets and blocks. Any thread.
    void setBlockTreeVersion(int version);

    static std::vector<DemoUser> demoUsers();
    // What the program prints: the configuration address, the authority and the demo accounts.
    std::string summary() const;

    // The one clock of every peer.
    std::shared_ptr<ServerClock> clock() const;
    const Options& options() const;

    WebServices& web();
    QuoteServer& quotes();
    OmsServer& oms();
    // The files as of the clock's day (see Options::tradingDay).
    const MarketFiles& files() const;

private:
    void serveFile(int kind);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
