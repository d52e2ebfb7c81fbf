#pragma once

#include <QV/Testing/MarketFiles.h>
#include <QV/Testing/OmsServer.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/WebServices.h>

#include <cstdint>
#include <memory>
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
    struct Options {
        std::uint16_t httpsPort = 0; // 0: ephemeral ports (tests)
        std::uint16_t plainPort = 0;
        std::uint16_t quotePort = 0;
        int tradingDay = 0;          // yyyymmdd; 0: today
        bool marketOpen = false;     // every market trades all day, so prices move at any hour
        int pushesPerSecond = 10;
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

    WebServices& web();
    QuoteServer& quotes();
    OmsServer& oms();
    const MarketFiles& files() const;

private:
    void serveFile(int kind);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
