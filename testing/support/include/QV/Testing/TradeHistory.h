#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QV::Testing {

// One account book read by two peers: the order-management server keeps it, the web services
// answer the trading history pages from it, so both show the same orders and deals. Plain
// values only, so neither peer depends on the other.
struct HistoryOrder {
    std::string orderId;      // the order system's id; the web's "order_seq"
    std::string account;
    int exchange = 0;         // order-system exchange code (1 HKEX, 2 US, 3 SSE, 4 SZSE, 5 SGX)
    std::string webExchange;  // "HKEX", "NASDAQ", "NYSE", "SESH", "SESZ", "SGX"
    std::string code;
    std::string name;         // UTF-8
    int side = 1;             // 1 buy, 2 sell
    double price = 0;
    std::int64_t quantity = 0;
    std::int64_t filled = 0;
    double filledAmount = 0;
    int status = 0;           // order-system order status (1 to 9)
    std::string statusText;   // UTF-8; may be empty
    int date = 0;             // yyyymmdd
    int time = 0;             // hhmmss
};

struct HistoryDeal {
    std::string dealId;
    std::string orderId;
    std::string account;
    int exchange = 0;
    std::string webExchange;
    std::string code;
    std::string name;
    int side = 1;
    double price = 0;
    std::int64_t quantity = 0;
    int date = 0;
    int time = 0;
};

// Queries of the book by account and an inclusive date range (yyyymmdd), oldest first. A
// reversed range gives nothing.
struct TradeHistorySource {
    std::function<std::vector<HistoryOrder>(const std::string& account, int fromDate, int toDate)> orders;
    std::function<std::vector<HistoryDeal>(const std::string& account, int fromDate, int toDate)> deals;
    // The book's trading day (yyyymmdd): what a query without dates asks for.
    std::function<int()> today;
};

} // namespace QV::Testing
