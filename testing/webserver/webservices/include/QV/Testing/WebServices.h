#pragma once

#include <QV/Testing/ServerClock.h>
#include <QV/Testing/TradeHistory.h>
#include <QV/Testing/WebServer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

class DayDeals;

// The terminal's web services on loopback: the user, account, exchange, stock and hot-topic
// paths over HTTPS (test authority), the bodiless area list over plain HTTP, and "config.ini"
// pointing at both. It keeps a table of demo users and checks what the terminal sends: the
// login hash, the stored and signed headers, the AES-protected password fields, the
// verification codes. Market data is made from the loopback quote server's instrument list.
// Handlers run on the servers' threads; every method may be called from any thread.
class WebServices {
public:
    // Codes the fake answers (its own; the real server's are not published).
    enum Code : int {
        Ok = 0,
        WrongLogin = 1001,       // unknown user or wrong password hash
        WrongVerifyCode = 1002,  // SMS or picture code wrong, or none was sent
        NotLoggedIn = 1003,      // header carries no session of a logged-in user
        UserExists = 1004,       // registration of a known telephone number
        NotVerified = 1005,      // password reset without a checked code
        LoginLocked = 1006,      // too many wrong passwords in a row: the login waits a while
        UnknownNumber = 1007,    // a code or a reset for a number no user has
        WrongTradePassword = 2001,
        NotTradeLoggedIn = 2002,
        BadProtectedField = 2003, // a password field that does not decrypt
        DeviceNotBound = 2004,
        NoSuchStock = 3001,
        BadRequest = 3002,       // a market request with an unknown sort, channel, or a page too large
        ServerError = 9999,
    };
    // The web login locks a number after this many wrong passwords in a row, for this long.
    static constexpr int kLoginLockAfterFailures = 5;
    static constexpr std::int64_t kLoginLockMs = 15 * 60 * 1000;

    enum class Fault {
        None,
        ErrorCode,   // a well-formed answer with a non-zero code and a message
        HttpError,   // HTTP 500 with an HTML page
        Stall,       // never answers
        Drop,        // closes the connection
        CutJson,     // a valid zlib stream of the first half of the JSON answer
        Unparsable,  // a zlib stream of text that is no JSON
    };

    struct User {
        std::string phone;            // the login name
        std::string areaCode = "+86";
        std::string password;         // the fake keeps it to compute the expected hashes
        int userId = 0;
        std::string nickname;
        std::string fundsAccount;     // empty: no funds account
        std::string fundsName;
        std::string fundsType = "1";  // what the trade login answers as "type"
        std::string tradePassword;    // empty: none set yet
        std::string userCode;         // the identity number (id_info.id)
        bool hkLevel2 = false;
        bool usLevel2 = false;
        bool usOption = false;
        bool optionCn = false, optionHk = false, optionUs = false;
        std::vector<std::pair<std::string, std::string>> watchList; // code, web exchange
        std::string photoUrl;         // "photo_url" of the login answer, under UserImageBaseUrl
    };

    // What the version check answers; no address: no newer version.
    struct VersionOffer {
        std::string versionName = "3.2.1";
        int internalVersion = 30201;
        std::string downloadUrl;
        std::string md5;
        std::string notes;
        bool forced = false;
    };

    struct Instrument {
        std::string exchange; // web exchange word: "HKEX", "SESH", "SESZ", "NASDAQ", "NYSE"
        std::string code;
        double preClose = 0.0;
        std::string name;
    };

    // Ports 0: ephemeral ones (tests); the program gives fixed ones.
    explicit WebServices(std::uint16_t httpsPort = 0, std::uint16_t plainPort = 0);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    bool start();
    void stop();

    // "https://localhost:<port>": every host of "config.ini" but the area host.
    std::string httpsHost() const;
    // "localhost:<port>" of the plain server (the area list's bodiless call).
    std::string plainHost() const;
    std::string caFile() const;
    // "config.ini" with every "Service" host pointing here, "TcpQuote" at the given quote
    // server; also served for GET of "/pc_config/config.ini".
    std::string configIni(const std::string& quoteHost = "127.0.0.1", int quotePort = 0) const;
    void setQuoteServer(const std::string& host, int port);
    void setVersionOffer(const VersionOffer& offer);
    // The order system's book the trading history answers come from (the backend wires it);
    // without one they are the fake's few fixed orders.
    void setHistorySource(TradeHistorySource source);
    // Further paths of the HTTPS server (configuration files, downloads, pictures): served
    // bytes, or a handler that replaces an earlier one of the same path.
    void serve(const std::string& path, std::string bytes);
    void handle(const std::string& path, WebHandler handler);

    // Demo users: "13800138000" / "Demo1234" with funds account "80012345" (trade password
    // "135790"), "85291234567" (+852) / "Hk123456" with funds account "80098765" and no trade
    // password yet, "13900139000" / "Plain999" without funds account.
    std::vector<User> users() const;
    bool user(const std::string& phone, User& out) const;
    void addUser(const User& user);

    // The same list the loopback quote server serves, with names.
    static const std::vector<Instrument>& instruments();

    // The last code "sent" to a telephone (SMS) or for an account (picture); empty when none.
    std::string lastSmsCode(const std::string& phone) const;
    // Told of every code "sent" to a telephone (the demo's stand-in for the user's phone); called
    // on the serving thread.
    void setTextSink(std::function<void(const std::string& phone, const std::string& code)> sink);
    std::string lastPictureCode(const std::string& account) const;
    // Told after a user's stored watch list changed (a stock added or removed, a new order), as
    // the real server announces it on the user's quote link; called on the serving thread,
    // outside the fake's lock.
    void setWatchListSink(std::function<void(const std::string& phone)> sink);
    // Told after a user's trade password was set or changed, with his funds account and the new
    // password, so that the order system checks the same one; called on the serving thread,
    // outside the fake's lock.
    void setTradePasswordSink(std::function<void(const std::string& fundsAccount, const std::string& password)> sink);

    // An instrument's figures as the quote server shows them.
    struct QuoteFigures {
        double preClose = 0, open = 0, high = 0, low = 0, last = 0, bid = 0, ask = 0;
        double bidQty = 0, askQty = 0, volume = 0, turnover = 0;
        // The volume's active buys and active sells (the profile's outer and inner volume).
        double buyVolume = 0, sellVolume = 0;
    };
    // The figures keyed "EXCHANGE:code" of the keys in `only` (empty: every instrument); called
    // on the serving thread.
    using QuoteFiguresSource = std::function<std::map<std::string, QuoteFigures>(const std::set<std::string>& only)>;
    // Sorted lists rank, and the watch list prices, by these figures, so that they agree with
    // the quotes the terminal shows; without a source, by the fake's fixed prices.
    void setQuoteFigures(QuoteFiguresSource source);
    // The quote server's day of deals (its QuoteServer::dayDeals()): the deal list of today
    // holds its pushed trades under their numbers; without one, the day's path alone.
    void setDayDeals(std::shared_ptr<DayDeals> deals);

    // Makes a path (e.g. "/TorvexStock/auth/userlogin") fail in the given way until cleared.
    void setFault(const std::string& path, Fault fault, int code = ServerError);
    // The error id every answer of one request kind (its path) carries until cleared with 0:
    // a well-formed answer with that response code, other paths untouched.
    void setErrorId(const std::string& path, int errorId);
    void clearFaults();

    // Holds back every answer of a path: each waits `hold` (0: until released, at most five
    // minutes) while other requests are answered, so a later answer overtakes it.
    void holdAnswers(const std::string& path, std::chrono::milliseconds hold = std::chrono::milliseconds(0));
    // Sends the path's held answers now and holds no further ones.
    void releaseAnswers(const std::string& path);

    // The server clock: the answers' system_time, market days, news and calendar dates and
    // each market's trading phase (default: a wall clock of its own).
    void setClock(std::shared_ptr<const ServerClock> clock);
    // Today's minutes, K-lines and deals run over one session from 00:01 to 23:59 (the
    // calendar of a backend open all day) instead of the exchange's hours; past days keep
    // those hours. Off by default.
    void setOpenAllDay(bool open);
    // Keeps the login sessions in a file (their auth codes only as SHA-256), read now and
    // written at every login and logout, so that a server started again on the same file
    // still serves the terminals that were logged in.
    void keepSessionsIn(const std::string& file);

    // Requests as received by both servers (bodies inflated), oldest first.
    std::vector<WebRequest> received() const;
    std::vector<WebRequest> received(const std::string& path) const;
    // Why the fake refused the last request it refused (for test messages).
    std::string lastRejection() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace Testing
} // namespace QV
