#pragma once

#include <QV/Testing/TradeHistory.h>
#include <QV/Testing/WebServices.h>

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <map>
#include <string>

// The account side of the web services kept apart from the rest: the trading history read from
// the order system's book, the lending list, the pre-trade hint, the trade login's lock and
// picture-code answers and the stored order of a watch list.
namespace QV::Testing::accountweb {

// Answers of the trade login beyond the fake's own codes, as the real service gives them.
constexpr int kTradeAccountLocked = 10104; // too many wrong trade passwords
constexpr int kPictureCodeNeeded = 10061;  // wrong passwords before: a picture code is wanted
constexpr int kPictureCodeAfterFailures = 2;
constexpr int kLockAfterFailures = 5;

// What the account side keeps per web services instance.
struct Store {
    TradeHistorySource history;
    std::map<std::string, int> tradeLoginFailures; // by funds account
};

struct Call {
    QJsonObject header;
    QJsonObject data;
};

// What the web services lend a handler for one call; it runs under their mutex, so the user
// table may be read and changed.
struct Services {
    Store& store;
    std::function<bool()> loggedIn;                                 // the call's header has a session
    std::function<WebServices::User*(const std::string& phone)> user;
    std::function<WebServices::User*(std::string& why)> tradeUser; // the call's trade session
    std::function<WebResponse(const QJsonValue& data)> answer;      // success
    std::function<WebResponse(int code, const std::string& why)> refuse;
    std::function<WebResponse()> previous; // the handler this one replaced (none: an empty answer)
    // The quote server's figures when the backend gives them (null or empty: none), so a price
    // shown here is the one the quote pages show.
    const WebServices::QuoteFiguresSource* quotes = nullptr;
};

using Handler = std::function<WebResponse(Services&, const Call&)>;

// The paths this side answers; they replace any of the same path.
std::map<std::string, Handler> handlers();

// A user with a long watch list over the Hong Kong, mainland and US markets.
WebServices::User watchListUser();

} // namespace QV::Testing::accountweb
