// What the terminal's trading channel asks beyond the order book: funds in several
// currencies, positions with prices and rates, borrowed positions, and the switches that make
// a login or a query go wrong.
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

#include <map>

namespace QV {
namespace Testing {

void sendRows(const Request& q, int32_t replyMsg, uint16_t structId, const std::vector<std::vector<unsigned char>>& rows)
{
    if (rows.empty()) {
        auto r = replyOf(replyMsg, q.rid);
        r->add(status(0, ""));
        return q.send(*r);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        auto r = replyOf(replyMsg, q.rid, i + 1 == rows.size());
        r->addItem(structId, rows[i].data(), static_cast<uint16_t>(rows[i].size()));
        q.send(*r);
    }
}

// A named namespace: these names would clash with the other handlers' in a unity batch.
namespace accounts {

// The handlers these wrap, as the other concerns registered them.
Handler g_login = nullptr;
Handler g_queryOrders = nullptr;
Handler g_queryTrades = nullptr;
Handler g_queryLoanOrders = nullptr;

void login(const Request& q)
{
    int forced = 0;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        if (q.server.loginAnswerTimes > 0) {
            --q.server.loginAnswerTimes;
            forced = q.server.loginAnswer;
        }
    }
    if (forced != 0) return q.fail(MSG_RSP_USER_LOGIN, forced, forced == 6 ? "log in again" : "login refused");
    g_login(q);
}

// Runs a multi-row query; when the test asked for it, the link is cut after the first row.
void maybeCut(const Request& q, Handler run)
{
    bool cut;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        cut = q.server.dropQueryMidway;
        q.server.dropQueryMidway = false;
    }
    if (cut) q.session->dropAfterPackages = 1;
    run(q);
}

void queryOrders(const Request& q) { maybeCut(q, g_queryOrders); }
void queryTrades(const Request& q) { maybeCut(q, g_queryTrades); }
void queryLoanOrders(const Request& q) { maybeCut(q, g_queryLoanOrders); }

double rateOf(const OmsServer::Funds& f, int32_t exchange)
{
    if (exchange == EXCHANGE_US) return f.usdRate;
    if (exchange == EXCHANGE_SSE || exchange == EXCHANGE_SZSE) return f.cnyRate;
    return 1;
}

// Four records: the whole account in HKD, then CNY, HKD and USD.
void queryAccount(const Request& q)
{
    QryAccountField req{};
    itemOf(q.pkg, QryAccountField::StructId, req);
    OmsServer::Funds f;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        f = q.server.funds;
    }
    auto record = [&](CurrencyType currency, double rate, double available) {
        AccountField a;
        std::memset(&a, 0, sizeof a);
        std::memcpy(a.Acct, req.Acct, sizeof req.Acct);
        a.CurrencyID = currency;
        a.CurrencyExchangeRate = rate;
        a.AvailableFund = available;
        a.WithdrawQuota = available;
        a.Fund = available;
        a.AmountD = 1; // the risk base: no debt, no risk
        // The day opened with these funds and nothing held (positions come from today's deals,
        // whose profit is measured from 0): the opening assets, and the funds part of byte 152.
        a.AmountB = available;
        a.AmountC = available;
        return a;
    };
    std::vector<std::vector<unsigned char>> rows;
    rows.push_back(bytesOf(record(CURRENCY_HKD, 1, f.hkd + f.usd * f.usdRate + f.cny * f.cnyRate)));
    rows.push_back(bytesOf(record(CURRENCY_CNY, f.cnyRate, f.cny)));
    rows.push_back(bytesOf(record(CURRENCY_HKD, 1, f.hkd)));
    rows.push_back(bytesOf(record(CURRENCY_USD, f.usdRate, f.usd)));
    sendRows(q, MSG_RSP_QRY_ACCOUNT, AccountField::StructId, rows);
}

// Positions summed from the user's trades, with the average cost, the price of the moment
// (without a price source, the last trade's) and the market's rate to the Hong Kong dollar.
void queryPositions(const Request& q)
{
    std::vector<PositionField> positions;
    {
    std::lock_guard<std::mutex> lock(q.server.mutex);
    std::map<std::pair<int32_t, std::string>, PositionField> pos;
    std::map<std::pair<int32_t, std::string>, double> cost;
    for (const auto& t : q.server.book.trades) {
        if (text(t.User) != q.session->user) continue;
        const auto key = std::make_pair(static_cast<int32_t>(t.Exch), text(t.Code));
        PositionField& p = pos[key];
        std::memcpy(p.Code, t.Code, sizeof p.Code);
        std::memcpy(p.Acct, t.Acct, sizeof p.Acct);
        p.Exch = t.Exch;
        const int v = t.Side == DIRECTION_SELL ? -t.TradeVolume : t.TradeVolume;
        p.Position += v;
        p.Vol += v;
        p.CanCloseVol += v;
        if (v > 0) cost[key] += v * t.Price;
        p.LastPrice = t.Price;
        p.AmountA = rateOf(q.server.funds, t.Exch);
    }
    for (auto& kv : pos) {
        double bought = 0;
        for (const auto& t : q.server.book.trades) {
            if (text(t.User) == q.session->user && t.Side != DIRECTION_SELL && text(t.Code) == kv.first.second) {
                bought += t.TradeVolume;
            }
        }
        kv.second.OpenPrice = bought > 0 ? cost[kv.first] / bought : 0;
        positions.push_back(kv.second);
    }
    }
    q.server.priceNow(positions);
    std::vector<std::vector<unsigned char>> rows;
    for (const PositionField& p : positions) rows.push_back(bytesOf(p));
    sendRows(q, MSG_RSP_QRY_POSITION, PositionField::StructId, rows);
}

// Borrowed positions: the user's borrow orders that are not cancelled, summed per instrument.
void queryLoanPositions(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        std::map<std::pair<int32_t, std::string>, StockLoanPosition> pos;
        for (const auto& kv : q.server.book.loanOrders) {
            const StockLoanOrder& o = kv.second;
            if (o.Status == ORDER_STATUS_CANCELED) continue;
            const std::string user = text(o.User);
            if (!user.empty() && user != q.session->user) continue;
            StockLoanPosition& p = pos[std::make_pair(static_cast<int32_t>(o.Exch), text(o.Code))];
            std::memcpy(p.Acct, o.Acct, sizeof p.Acct);
            p.Exch = o.Exch;
            std::memcpy(p.Code, o.Code, sizeof p.Code);
            p.Vol += o.Vol;
            p.AvailVol += o.Vol;
        }
        for (const auto& kv : pos) rows.push_back(bytesOf(kv.second));
    }
    sendRows(q, MSG_RSP_QUERY_STOCK_LOAN_POSITION, StockLoanPosition::StructId, rows);
}

} // namespace accounts

void addAccountHandlers(HandlerTable& table)
{
    using namespace accounts;
    g_login = table[MSG_REQ_USER_LOGIN].run;
    g_queryOrders = table[MSG_REQ_QRY_ORDER].run;
    g_queryTrades = table[MSG_REQ_QRY_TRADE].run;
    g_queryLoanOrders = table[MSG_REQ_QUERY_STOCK_LOAN_ORDER].run;
    table[MSG_REQ_USER_LOGIN] = {login, false};
    table[MSG_REQ_QRY_ORDER] = {queryOrders, true};
    table[MSG_REQ_QRY_TRADE] = {queryTrades, true};
    table[MSG_REQ_QUERY_STOCK_LOAN_ORDER] = {queryLoanOrders, true};
    table[MSG_REQ_QRY_ACCOUNT] = {queryAccount, true};
    table[MSG_REQ_QRY_POSITION] = {queryPositions, true};
    table[MSG_REQ_QUERY_STOCK_LOAN_POSITION] = {queryLoanPositions, true};
}

void OmsServer::setLoginAnswer(int errorId, int times)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->loginAnswer = errorId;
    m_impl->loginAnswerTimes = times;
}

void OmsServer::dropNextQueryMidway()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->dropQueryMidway = true;
}

void OmsServer::setFunds(const Funds& funds)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->funds = funds;
}

} // namespace Testing
} // namespace QV
