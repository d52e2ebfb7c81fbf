#pragma once

// How tests drive the CQG control's stand-in (libcqgcel.so): the simulated local client's
// accounts, positions and orders, its connection, and scripted failures. The stand-in records
// every call on its objects (texts as UTF-8; no secret passes through the control). Any thread;
// the events this causes reach each live control on its owner's thread.

#include <QV/sdk/cqg/CQGCEL.h>

#include <string>
#include <vector>

namespace CQGStandIn {

struct Summary {
    std::string currency;
    double balance = 0;
    double previous = 0;
};

struct Position {
    std::string fullName;
    int side = 1;
    int quantity = 0;
    double averagePrice = 0;
    double ote = 0;
    double upl = 0;
    double profitLoss = 0;
};

struct Order {
    int accountID = 0;
    std::string fullName;
    int side = 1;
    int type = 2;
    int status = 4;
    int quantity = 1;
    int filled = 0;
    double limitPrice = 0;
    double stopPrice = 0;
    std::string originalID;
    std::string tag; // the "orderTag" attribute
};

// Forgets every account, order and failure; the connection is up.
CQG_API_EXPORT void reset();
CQG_API_EXPORT void addAccount(int id, const std::string& name, const std::vector<Summary>& summaries);
CQG_API_EXPORT void addPosition(int accountID, const Position& position);
// Raises the gateway's connection status (0 up).
CQG_API_EXPORT void setGateway(int status);
CQG_API_EXPORT void setDataConnection(int status);
// Raises the accounts reload (change 0) and each account's positions reload (change 2).
CQG_API_EXPORT void reloadAccounts();
// Raises a position change (3) of an account.
CQG_API_EXPORT void changePosition(int accountID, const Position& position);
// Placed orders fill completely at once (one fill each).
CQG_API_EXPORT void setAutoFill(bool on);
// The next call of that name ("Place", "CreateOrderByInstrumentName", "get_LastStatementDate", ...)
// fails, with or without a description.
CQG_API_EXPORT void failNext(const std::string& call, bool withDescription);
// Order date-times are reported invalid.
CQG_API_EXPORT void setInvalidTimes(bool on);
// Raises an order change for an order of any account (added when its id is new), with a fill
// when fillID is not empty.
CQG_API_EXPORT void changeOrder(const Order& order, const std::string& fillID = std::string(), double fillPrice = 0,
                                int fillQuantity = 0);
// Every call made on the stand-in's objects, in order.
CQG_API_EXPORT std::vector<std::string> calls();
CQG_API_EXPORT void clearCalls();
// Objects handed out and not yet released, and contract violations (events after a control's
// last release, releases below zero).
CQG_API_EXPORT int liveObjects();
CQG_API_EXPORT int violations();
// Reads a scenario (see ScenarioReader.h); false with the line's reason on a bad line.
CQG_API_EXPORT bool loadScenario(const std::string& text, std::string& why);

} // namespace CQGStandIn
