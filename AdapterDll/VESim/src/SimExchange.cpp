#include <VESim/SimExchange.h>

#include <VESim/SqlTable.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace QV {
namespace AdapterDll {
namespace VESim {

using namespace QV::Base::Adapter;
using QV::Base::Common::Utils;

namespace {

bool isFutures(Exchange e) { return e >= Exchange::CZCE && e <= Exchange::SHFE; }
double marginRate(Exchange e) { return e >= Exchange::SSE && e <= Exchange::HKEX ? 1.0 : 0.13; }
int tradingUnit(Exchange e) { return isFutures(e) ? 1 : 100; }

bool isBuySide(Direction d)
{
    return d == Direction::Buy || d == Direction::MarginTrade || d == Direction::RepayStock ||
           d == Direction::CollateralBuy;
}
PositionDirection sideDirection(Direction d) { return isBuySide(d) ? PositionDirection::Long : PositionDirection::Short; }
PositionDirection opposite(PositionDirection p)
{
    return p == PositionDirection::Long ? PositionDirection::Short : PositionDirection::Long;
}

bool isMarginDirection(Direction d)
{
    switch (d) {
    case Direction::MarginTrade:
    case Direction::RepayMargin:
    case Direction::ShortSell:
    case Direction::RepayStock:
    case Direction::CollateralBuy:
    case Direction::CollateralSell:
        return true;
    default:
        return false;
    }
}

bool isClosing(const OrderInsert& o)
{
    if (isFutures(o.m_instrumentKey.m_exchangeID))
        return o.m_offsetFlag == OffsetFlag::Close || o.m_offsetFlag == OffsetFlag::CloseToday ||
               o.m_offsetFlag == OffsetFlag::CloseYesterday;
    return o.m_direction == Direction::Sell || o.m_direction == Direction::RepayMargin ||
           o.m_direction == Direction::RepayStock || o.m_direction == Direction::CollateralSell;
}

bool isOpening(const OrderInsert& o)
{
    if (isFutures(o.m_instrumentKey.m_exchangeID)) return o.m_offsetFlag == OffsetFlag::Open;
    return o.m_direction == Direction::Buy || o.m_direction == Direction::MarginTrade ||
           o.m_direction == Direction::ShortSell || o.m_direction == Direction::CollateralBuy;
}

// The position a closing order checks and books: the one opened by the other side.
PositionDirection closingDirection(const OrderInsert& o) { return opposite(sideDirection(o.m_direction)); }

bool isWorking(OrderStatus s) { return s == OrderStatus::NoTradeQueueing || s == OrderStatus::PartTradedQueueing; }

std::string dirHedgeKey(PositionDirection d, HedgeFlag h)
{
    return std::to_string(static_cast<int>(d)) + std::to_string(static_cast<int>(h));
}

template <std::size_t N>
void copyText(char (&field)[N], const std::string& value)
{
    setText(field, value);
}

// The last digits of an identifier as its number (0 when they are not digits).
unsigned numberOf(const std::string& id)
{
    const std::string tail = id.size() > 10 ? id.substr(id.size() - 10) : id;
    if (tail.empty() || !std::all_of(tail.begin(), tail.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    return static_cast<unsigned>(std::strtoul(tail.c_str(), nullptr, 10));
}

// Sums booked and released at different prices leave rounding dust where nothing is held.
void snap(double& value)
{
    if (std::abs(value) < 1e-6) value = 0.0;
}

bool isDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string nameOf(const char* name, int value) { return *name ? std::string(name) : std::to_string(value); }

void recomputeRights(AccountInfo& a)
{
    a.m_dynamicRights = a.m_available + a.m_margin + a.m_frozenMoney + a.m_frozenFee + a.m_positionProfit - a.m_fee +
                        a.m_debt + a.m_shortSellBalance;
    // The start-of-day balance (m_preBalance) is set by the day roll only.
    a.m_balance = a.m_available;
}

} // namespace

// The working copies of one order's books: the account and the positions and details it
// touches. Stored and applied together, or dropped together.
struct SimExchange::Txn {
    const SimExchange& owner;
    AccountInfo account;
    std::map<BookKey, PositionStatics> positions;
    std::map<std::pair<std::string, std::string>, PositionDetail> details;

    explicit Txn(const SimExchange& o) : owner(o), account(o.m_account) {}

    PositionStatics* position(const BookKey& key)
    {
        auto it = positions.find(key);
        if (it != positions.end()) return &it->second;
        auto found = owner.m_positions.find(key);
        if (found == owner.m_positions.end()) return nullptr;
        return &positions.emplace(key, found->second).first->second;
    }
};

struct SimExchange::Snapshot {
    bool hasAccount;
    AccountInfo account;
    std::map<std::string, OrderRtn> working;
    std::map<BookKey, PositionStatics> positions;
    std::map<std::string, std::map<std::string, PositionDetail>> details;
    std::map<InstrumentKey, double> lastPrices;
    unsigned orderSysRef;
    unsigned tradeID;
};

SimExchange::~SimExchange() = default;

int SimExchange::beginBatch()
{
    if (m_batch || m_db.begin() != 0) return -1;
    m_batch.reset(new Snapshot{m_hasAccount, m_account, m_working, m_positions, m_details, m_lastPrices,
                               m_orderSysRef, m_tradeID});
    return 0;
}

bool SimExchange::commitBatch()
{
    if (!m_batch) return false;
    std::unique_ptr<Snapshot> before = std::move(m_batch);
    if (m_db.commit() == 0) return true;
    QV_LOG_ERROR("", "AdapterID %s: the orders of a batch could not be stored", m_settings.adapterName.c_str());
    m_db.rollback();
    m_hasAccount = before->hasAccount;
    m_account = before->account;
    m_working.swap(before->working);
    m_positions.swap(before->positions);
    m_details.swap(before->details);
    m_lastPrices.swap(before->lastPrices);
    m_orderSysRef = before->orderSysRef;
    m_tradeID = before->tradeID;
    return false;
}

SimExchange::SimExchange(SimSettings settings, DbImpl& db)
    : m_settings(std::move(settings)),
      m_db(db),
      m_orderSysRef(m_settings.firstOrderNumber),
      m_tradeID(m_settings.firstTradeNumber)
{
}

int64_t SimExchange::stamp() const
{
    return m_settings.clock ? m_settings.clock() : QV::Base::Common::UTC().toBeiJing2();
}

int SimExchange::today() const { return static_cast<int>(stamp() / 1000000000LL); }
int SimExchange::now() const { return static_cast<int>(stamp() % 1000000000LL / 1000); }

std::string SimExchange::productCode(const std::string& id)
{
    std::string::size_type n = 0;
    while (n < id.size() && std::isalpha(static_cast<unsigned char>(id[n]))) ++n;
    return id.substr(0, n);
}

double SimExchange::multiple(const std::string& id) const
{
    auto it = m_multiples.find(productCode(id));
    if (it == m_multiples.end()) it = m_multiples.find(id);
    return it == m_multiples.end() ? 1.0 : it->second;
}

bool SimExchange::referencePrice(const InstrumentKey& key, double& price) const
{
    auto last = m_lastPrices.find(key);
    if (last != m_lastPrices.end()) {
        price = last->second;
        return true;
    }
    auto configured = m_prices.find(textOf(key.m_instrumentID));
    if (configured == m_prices.end() || !(configured->second > 0.0)) return false;
    price = configured->second;
    return true;
}

SimExchange::BookKey SimExchange::bookKey(const InstrumentKey& key, PositionDirection direction, HedgeFlag hedge) const
{
    // A stock has one position per direction (bought, or sold short), whatever the hedge flag.
    if (!isFutures(key.m_exchangeID)) return BookKey(key, static_cast<int>(direction), 0);
    return BookKey(key, static_cast<int>(direction), static_cast<int>(hedge));
}

const PositionStatics* SimExchange::findPosition(const InstrumentKey& key, PositionDirection direction,
                                                  HedgeFlag hedge) const
{
    auto it = m_positions.find(bookKey(key, direction, hedge));
    return it == m_positions.end() ? nullptr : &it->second;
}

std::string SimExchange::nextOrderSysRef()
{
    char text[64];
    std::snprintf(text, sizeof(text), "Demo_O_%.14s%010u", m_settings.adapterName.c_str(), m_orderSysRef++);
    return text;
}

std::string SimExchange::nextTradeID()
{
    char text[64];
    std::snprintf(text, sizeof(text), "Demo_T_%.14s%010u", m_settings.adapterName.c_str(), m_tradeID++);
    return text;
}

int SimExchange::checkRule(const OrderInsert& o) const
{
    if (!m_hasAccount) {
        QV_LOG_INFO("", "账户信息为空");
        return -3;
    }
    const std::string id = textOf(o.m_instrumentKey.m_instrumentID);
    if (isClosing(o)) {
        const PositionStatics* p = findPosition(o.m_instrumentKey, closingDirection(o), o.m_hedgeFlag);
        if (p == nullptr || p->m_canCloseVol < o.m_volume) {
            QV_LOG_INFO("", "未通过持仓检查,可平量不足,合约ID:%s", id.c_str());
            return -2;
        }
    } else if (isOpening(o)) {
        const double need = o.m_volume * o.m_price * multiple(id) * marginRate(o.m_instrumentKey.m_exchangeID);
        bool enough = !Utils::greater(need, m_account.m_available);
        if (o.m_direction == Direction::MarginTrade) enough = !Utils::greater(need, m_account.m_marginTradeEnableQuota);
        if (o.m_direction == Direction::ShortSell) enough = !Utils::greater(need, m_account.m_shortSellEnableQuota);
        if (!enough) {
            QV_LOG_INFO("", "未通过资金检查,可用资金不足,合约ID:%s", id.c_str());
            return -1;
        }
    }
    return 0;
}

std::string SimExchange::unbookable(const OrderInsert& o) const
{
    const Exchange e = o.m_instrumentKey.m_exchangeID;
    const std::string exchange = nameOf(toName(e), static_cast<int>(e));
    const std::string direction = nameOf(toName(o.m_direction), static_cast<int>(o.m_direction));
    const bool known = (e >= Exchange::CZCE && e <= Exchange::SZSE);
    const auto& markets = m_settings.markets;
    if (!known || (!markets.empty() && std::find(markets.begin(), markets.end(), e) == markets.end()))
        return "the account does not trade on " + exchange;
    if (isFutures(e)) {
        if (o.m_direction != Direction::Buy && o.m_direction != Direction::Sell)
            return "the simulator cannot book " + direction + " orders on futures";
        switch (o.m_offsetFlag) {
        case OffsetFlag::Open:
        case OffsetFlag::Close:
        case OffsetFlag::CloseToday:
        case OffsetFlag::CloseYesterday:
            return {};
        default:
            return "a futures order needs the open/close flag Open, Close, CloseToday or CloseYesterday";
        }
    }
    // Shanghai codes begin with 5 (funds), 6 (A shares) or 9 (B shares); Shenzhen's shares
    // with 00 or 3. Booked on the wrong market they would be listed under neither.
    const std::string id = textOf(o.m_instrumentKey.m_instrumentID);
    const bool shanghai = !id.empty() && (id[0] == '5' || id[0] == '6' || id[0] == '9');
    const bool shenzhen = id.compare(0, 2, "00") == 0 || (!id.empty() && id[0] == '3');
    if (id.size() != 6 || !isDigits(id) || (e == Exchange::SZSE && shanghai) || (e == Exchange::SSE && shenzhen))
        return id + " is not a " + exchange + " code";
    switch (o.m_direction) {
    case Direction::Buy:
    case Direction::Sell:
    case Direction::MarginTrade:
    case Direction::RepayMargin:
    case Direction::ShortSell:
    case Direction::RepayStock:
    case Direction::CollateralBuy:
    case Direction::CollateralSell:
        return {};
    default:
        return "the simulator cannot book " + direction + " orders";
    }
}

OrderRtn SimExchange::makeOrderRtn(const OrderInsert& order, OrderStatus status, int remain) const
{
    OrderRtn r{};
    r.m_orderInsert = order;
    r.m_orderInsert.m_tradingDay = today();
    copyText(r.m_orderInsert.m_txt, "VE_Order_Txt");
    r.m_status = status;
    r.m_remainVolume = remain;
    r.m_tradeVolume = order.m_volume - remain;
    r.m_tradeVolumeOne = r.m_tradeVolume;
    if (r.m_tradeVolume > 0) r.m_tradePrice = r.m_averageFilledPrice = order.m_price;
    r.m_updateTime = now();
    copyText(r.m_statusInfo, "VE_StatusInfo");
    return r;
}

TradeRtn SimExchange::makeTradeRtn(const OrderInsert& order, int volume)
{
    TradeRtn t{};
    t.m_orderInsert = order;
    copyText(t.m_orderInsert.m_txt, "VE_Trade_Txt");
    t.m_tradeVolume = volume;
    t.m_tradePrice = order.m_price; // a market order carries its reference price here
    t.m_tradeDay = today();
    t.m_tradeTime = now();
    copyText(t.m_tradeID, nextTradeID());
    return t;
}

SimResult SimExchange::placeOrder(const OrderInsert& order, int status)
{
    SimResult result;
    OrderInsert o = order;
    const std::string id = textOf(o.m_instrumentKey.m_instrumentID);
    if (o.m_volume <= 0 || !(o.m_price >= 0.0)) {
        result.error = SimResult::Rejected;
        result.message = "invalid volume or price";
        return result;
    }
    // A fill the books cannot take would be reported and then be found nowhere.
    result.message = unbookable(o);
    if (!result.message.empty()) {
        QV_LOG_INFO("", "%s", result.message.c_str());
        result.error = SimResult::Unbookable;
        return result;
    }
    if (o.m_orderType != OrderType::Limit) {
        // A market order fills at the reference price of the instrument: its last fill or its
        // configured price.
        double price = 0.0;
        if (!referencePrice(o.m_instrumentKey, price)) {
            result.error = SimResult::NoPrice;
            result.message = "no reference price for market order on " + id;
            return result;
        }
        o.m_price = price;
    }
    const int check = checkRule(o);
    if (check != 0) {
        result.error = check;
        result.message = check == -1   ? "available capital or margin capital not enough"
                         : check == -2 ? "cansell not enough"
                                       : "account info error";
        return result;
    }

    const Exchange exchange = o.m_instrumentKey.m_exchangeID;
    const int unit = tradingUnit(exchange);
    int remain;
    OrderStatus reported = static_cast<OrderStatus>(status);
    switch (reported) {
    case OrderStatus::NoTradeQueueing:
    case OrderStatus::Canceled:
        remain = o.m_volume;
        break;
    case OrderStatus::AllTraded:
        remain = 0;
        break;
    case OrderStatus::PartTradedQueueing:
    case OrderStatus::PartTradedCanceled:
        reported = OrderStatus::PartTradedQueueing;
        if (m_settings.partial == PartialRule::RemainOneUnit) {
            remain = o.m_volume > unit ? unit : o.m_volume / 2;
        } else {
            const int traded = o.m_volume < 2 * unit ? o.m_volume : o.m_volume / (2 * unit) * unit;
            remain = o.m_volume - traded;
        }
        break;
    default:
        QV_LOG_INFO("", "DoOrder没有找到匹配的状态%d", status);
        result.error = SimResult::Rejected;
        result.message = "ErrorOrder";
        return result;
    }
    if (remain == 0) reported = OrderStatus::AllTraded;

    const unsigned orderNumber = m_orderSysRef;
    const unsigned tradeNumber = m_tradeID;
    copyText(o.m_orderSysRef, nextOrderSysRef());
    o.m_frontID = m_frontID;
    o.m_sessionID = m_sessionID;
    o.m_tradingDay = today();
    o.m_insertTime = now();

    result.report = makeOrderRtn(o, reported, remain);
    result.traded = result.report.m_tradeVolume > 0;
    if (result.traded) result.trade = makeTradeRtn(o, result.report.m_tradeVolume);

    Txn txn(*this);
    if (reported != OrderStatus::Canceled) book(txn, result.report, o.m_price);
    if (result.traded) bookDetails(txn, result.report, result.trade);
    if (!store(txn, result.report, result.traded ? &result.trade : nullptr)) {
        m_orderSysRef = orderNumber;
        m_tradeID = tradeNumber;
        SimResult failed;
        failed.error = SimResult::Database;
        failed.message = "database write failed";
        return failed;
    }
    apply(txn);
    if (isWorking(reported)) m_working[textOf(o.m_orderSysRef)] = result.report;
    if (result.traded) m_lastPrices[o.m_instrumentKey] = o.m_price;
    return result;
}

SimResult SimExchange::cancelOrder(const std::string& orderSysID)
{
    SimResult result;
    auto it = m_working.find(orderSysID);
    if (it == m_working.end()) {
        result.error = SimResult::NotWorking;
        result.message = "OrderCancel Failed";
        return result;
    }
    OrderRtn report = it->second;
    report.m_status = OrderStatus::Canceled;
    report.m_tradeVolumeOne = 0;
    report.m_updateTime = now();
    Txn txn(*this);
    release(txn, it->second);
    if (!store(txn, report, nullptr)) {
        result.error = SimResult::Database;
        result.message = "database write failed";
        return result;
    }
    apply(txn);
    m_working.erase(it);
    result.report = report;
    return result;
}

void SimExchange::book(Txn& txn, const OrderRtn& r, double tp) const
{
    const OrderInsert& o = r.m_orderInsert;
    AccountInfo& a = txn.account;
    const Exchange exchange = o.m_instrumentKey.m_exchangeID;
    const std::string id = textOf(o.m_instrumentKey.m_instrumentID);
    const double m = multiple(id);
    const double rate = marginRate(exchange);
    const int tv = r.m_tradeVolume;
    const double frozen = isWorking(r.m_status) ? r.m_remainVolume * o.m_price * m * rate : 0.0;

    // The profit of one lot opened at `openPrice` when the trade price is `tp`: a short gains
    // when the price falls.
    auto gain = [&](PositionDirection direction, double openPrice) {
        return (direction == PositionDirection::Short ? openPrice - tp : tp - openPrice) * m;
    };
    // Opens or adds to the position of `direction` with `amount` paid for `tv` at `tp`.
    auto addPosition = [&](PositionDirection direction, double amount) {
        const BookKey key = bookKey(o.m_instrumentKey, direction, o.m_hedgeFlag);
        PositionStatics* p = txn.position(key);
        if (p == nullptr) {
            PositionStatics fresh{};
            fresh.m_instrumentKey = o.m_instrumentKey;
            fresh.m_hedgeFlag = o.m_hedgeFlag;
            fresh.m_tradingDay = today();
            fresh.m_currency = Currency::CNY;
            fresh.m_instrumentType = isFutures(exchange) ? InstrumentType::Futures : InstrumentType::Security;
            fresh.m_direction = direction;
            p = &txn.positions.emplace(key, fresh).first->second;
        }
        const int n = p->m_position + tv;
        p->m_openPrice = (p->m_position * p->m_openPrice + tv * tp) / n;
        p->m_position = n;
        p->m_canCloseVol += tv;
        p->m_openCost += amount;
        const double profit = gain(direction, p->m_openPrice) * n;
        a.m_positionProfit += profit - p->m_positionProfit;
        p->m_positionProfit = profit;
    };
    // What closing `tv` lots gave: their value at the opening price times `scale` (the margin,
    // market value, financing or short-sale proceeds they were booked with), and the profit.
    struct Closed {
        double opened = 0.0;
        double profit = 0.0;
    };
    // Takes `tv` out of the position a closing order books; false (nothing changed) without one.
    auto reducePosition = [&](PositionDirection direction, double amount, double scale, Closed& closed) {
        PositionStatics* p = txn.position(bookKey(o.m_instrumentKey, direction, o.m_hedgeFlag));
        if (p == nullptr) {
            QV_LOG_INFO("", "未找到持仓 %s,%d", id.c_str(), static_cast<int>(o.m_direction));
            return false;
        }
        if (p->m_position < tv) return false;
        closed.opened = p->m_openPrice * tv * scale;
        closed.profit = gain(direction, p->m_openPrice) * tv;
        a.m_closeProfit += closed.profit;
        p->m_position -= tv;
        p->m_canCloseVol -= tv;
        p->m_oldPosition = std::min(p->m_oldPosition, p->m_position);
        p->m_openCost -= amount;
        const double profit = gain(direction, p->m_openPrice) * p->m_position;
        a.m_positionProfit += profit - p->m_positionProfit;
        p->m_positionProfit = profit;
        return true;
    };
    auto freezePosition = [&](PositionDirection direction) {
        PositionStatics* p = txn.position(bookKey(o.m_instrumentKey, direction, o.m_hedgeFlag));
        if (p == nullptr) {
            QV_LOG_INFO("", "冻结持仓失败%s", id.c_str());
            return;
        }
        p->m_canCloseVol -= r.m_remainVolume;
        p->m_frozenVol += r.m_remainVolume;
    };

    switch (o.m_direction) {
    case Direction::MarginTrade: {
        const double e = tv * tp;
        if (tv > 0) {
            a.m_debt -= e;
            a.m_marginTradeEnableQuota -= e;
            addPosition(PositionDirection::Long, e);
        }
        a.m_marginTradeEnableQuota -= frozen;
        a.m_frozenMoney += frozen;
        break;
    }
    case Direction::ShortSell: {
        const double h = tv * tp * rate;
        if (tv > 0) {
            a.m_shortSellEnableQuota -= h;
            a.m_shortSellBalance += h;
            a.m_debt -= h;
            addPosition(PositionDirection::Short, h);
        }
        a.m_shortSellEnableQuota -= frozen;
        a.m_frozenMoney += frozen;
        break;
    }
    case Direction::RepayMargin: {
        // The sale repays the financing of the lots sold in full; what it fetched beyond
        // that (or short of it) is the profit (or loss), settled in cash.
        const double g = tv * tp * rate;
        Closed closed;
        if (tv > 0 && reducePosition(PositionDirection::Long, g, 1.0, closed)) {
            a.m_marginTradeEnableQuota += closed.opened;
            a.m_debt += closed.opened;
            a.m_available += g - closed.opened;
        }
        if (isWorking(r.m_status)) freezePosition(PositionDirection::Long);
        break;
    }
    case Direction::RepayStock: {
        // Returning the borrowed stock clears its debt and frees its sale proceeds, which pay
        // for the purchase; the difference is the profit (or loss), settled in cash.
        const double s = tp * tv * rate;
        Closed closed;
        if (tv > 0 && reducePosition(PositionDirection::Short, s, rate, closed)) {
            const double proceeds = std::min(closed.opened, std::max(0.0, a.m_shortSellBalance));
            a.m_shortSellBalance -= proceeds;
            a.m_available += proceeds - s;
            a.m_shortSellEnableQuota += closed.opened;
            a.m_debt += closed.opened;
        }
        if (isWorking(r.m_status)) freezePosition(PositionDirection::Short);
        break;
    }
    default:
        if (isOpening(o)) {
            const double t = tv * tp * m * rate;
            if (tv > 0) {
                a.m_available -= t;
                if (isFutures(exchange)) {
                    a.m_margin += t;
                } else {
                    a.m_totalMV += t;
                    a.m_stockMV += t;
                }
                addPosition(sideDirection(o.m_direction), t);
            }
            a.m_available -= frozen;
            a.m_frozenMoney += frozen;
        } else if (isClosing(o)) {
            const double t = tv * tp * m * rate;
            Closed closed;
            if (tv > 0 && reducePosition(closingDirection(o), t, m * rate, closed)) {
                if (isFutures(exchange)) {
                    // The margin of the lots closed comes back with their profit or loss.
                    a.m_margin -= closed.opened;
                    a.m_available += closed.opened + closed.profit;
                } else {
                    // The shares leave the books at what they were booked for; the sale's
                    // proceeds are cash.
                    a.m_stockMV -= closed.opened;
                    a.m_totalMV -= closed.opened;
                    a.m_available += t;
                }
            }
            if (isWorking(r.m_status)) freezePosition(closingDirection(o));
        }
        break;
    }
    for (double* v : {&a.m_margin, &a.m_stockMV, &a.m_totalMV, &a.m_debt, &a.m_shortSellBalance, &a.m_positionProfit})
        snap(*v);
    recomputeRights(a);
}

void SimExchange::release(Txn& txn, const OrderRtn& w) const
{
    const OrderInsert& o = w.m_orderInsert;
    AccountInfo& a = txn.account;
    const double frozen = w.m_remainVolume * o.m_price * multiple(textOf(o.m_instrumentKey.m_instrumentID)) *
                          marginRate(o.m_instrumentKey.m_exchangeID);
    auto unfreezePosition = [&](PositionDirection direction) {
        PositionStatics* p = txn.position(bookKey(o.m_instrumentKey, direction, o.m_hedgeFlag));
        if (p == nullptr) {
            QV_LOG_INFO("", "解冻持仓失败%s", textOf(o.m_instrumentKey.m_instrumentID).c_str());
            return;
        }
        const int back = std::min(w.m_remainVolume, p->m_frozenVol);
        p->m_canCloseVol += back;
        p->m_frozenVol -= back;
    };
    switch (o.m_direction) {
    case Direction::MarginTrade:
        a.m_marginTradeEnableQuota += frozen;
        a.m_frozenMoney -= frozen;
        break;
    case Direction::ShortSell:
        a.m_shortSellEnableQuota += frozen;
        a.m_frozenMoney -= frozen;
        break;
    case Direction::RepayMargin:
        unfreezePosition(PositionDirection::Long);
        break;
    case Direction::RepayStock:
        unfreezePosition(PositionDirection::Short);
        break;
    default:
        if (isOpening(o)) {
            a.m_available += frozen;
            a.m_frozenMoney -= frozen;
        } else if (isClosing(o)) {
            unfreezePosition(closingDirection(o));
        }
        break;
    }
    if (std::abs(a.m_frozenMoney) < 1e-6) a.m_frozenMoney = 0.0; // rounding left by add and release
    recomputeRights(a);
}

void SimExchange::bookDetails(Txn& txn, const OrderRtn& r, const TradeRtn& trade) const
{
    const OrderInsert& o = r.m_orderInsert;
    if (!m_settings.keepDetails || !isMarginDirection(o.m_direction)) return;
    const std::string id = textOf(o.m_instrumentKey.m_instrumentID);
    if (isOpening(o)) {
        PositionDetail d{};
        d.m_instrumentKey = o.m_instrumentKey;
        d.m_hedgeFlag = o.m_hedgeFlag;
        d.m_currency = Currency::CNY;
        d.m_tradingDay = d.m_openDate = today();
        d.m_direction = sideDirection(o.m_direction);
        d.m_position = r.m_tradeVolume;
        d.m_openPrice = d.m_lastPrice = trade.m_tradePrice;
        d.m_openCost = trade.m_tradePrice * r.m_tradeVolume;
        d.m_instrumentType = isFutures(o.m_instrumentKey.m_exchangeID) ? InstrumentType::Futures : InstrumentType::Security;
        // The detail keeps the trade ID's last characters: its number, which orders the details.
        const std::string tradeID = textOf(trade.m_tradeID);
        copyText(d.m_tradeID, tradeID.size() > 23 ? tradeID.substr(tradeID.size() - 23) : tradeID);
        txn.details[{id + dirHedgeKey(d.m_direction, d.m_hedgeFlag), textOf(d.m_tradeID)}] = d;
        return;
    }
    if (!isClosing(o)) return;
    const std::string key = id + dirHedgeKey(closingDirection(o), o.m_hedgeFlag);
    auto found = m_details.find(key);
    if (found == m_details.end() || found->second.empty()) {
        QV_LOG_INFO("", "未找到对应的合约持仓明细:%s", key.c_str());
        return;
    }
    int volume = r.m_tradeVolume;
    for (const auto& entry : found->second) {
        if (volume <= 0) break;
        PositionDetail d = entry.second;
        if (d.m_position <= 0) continue;
        const int used = std::min(volume, d.m_position);
        d.m_position -= used;
        volume -= used;
        txn.details[{key, entry.first}] = d;
    }
}

bool SimExchange::store(Txn& txn, const OrderRtn& report, const TradeRtn* trade)
{
    const std::string& user = m_settings.userID;
    const std::string& account = m_settings.investorID;
    const bool inBatch = m_batch != nullptr;
    if ((inBatch ? m_db.savepoint() : m_db.begin()) != 0) return false;
    bool ok = true;
    if (trade != nullptr) {
        TradeRow row{textOf(trade->m_tradeID), user, account, *trade};
        if (m_db.replaceInterTradeRtn(row) != 0) {
            QV_LOG_INFO("", "成交回报写入数据库失败,合约ID:%s",
                        textOf(trade->m_orderInsert.m_instrumentKey.m_instrumentID).c_str());
            ok = false;
        }
    }
    OrderRow order;
    order.interExchangeID = static_cast<int32_t>(report.m_orderInsert.m_instrumentKey.m_exchangeID);
    order.interOrderSysRef = textOf(report.m_orderInsert.m_orderSysRef);
    order.userID = user;
    order.accountID = account;
    order.rtn = report;
    if (ok && m_db.replaceInterOrderRtn(order) != 0) {
        QV_LOG_INFO("", "update orderRtn failed");
        ok = false;
    }
    if (ok && m_hasAccount && m_db.replaceAccountInfo(AccountRow{user, account, txn.account}) != 0) {
        QV_LOG_INFO("", "update accountInfo failed");
        ok = false;
    }
    for (const auto& p : txn.positions) {
        if (!ok) break;
        PositionRow row{user, account, p.second};
        if ((p.second.m_position > 0 ? m_db.replacePositionStatics(row) : m_db.deletePositionStatics(row)) != 0) {
            QV_LOG_INFO("", "update position failed");
            ok = false;
        }
    }
    for (const auto& d : txn.details) {
        if (!ok) break;
        if (m_db.replacePositionDetail(DetailRow{user, account, d.second}) != 0) {
            QV_LOG_INFO("", "update positionDetails failed");
            ok = false;
        }
    }
    if (inBatch) {
        if (!ok) m_db.rollbackToSavepoint();
        return m_db.releaseSavepoint() == 0 && ok;
    }
    if (ok && m_db.commit() == 0) return true;
    m_db.rollback();
    return false;
}

void SimExchange::apply(Txn& txn)
{
    if (m_hasAccount) m_account = txn.account;
    for (auto& p : txn.positions) {
        if (p.second.m_position > 0)
            m_positions[p.first] = p.second;
        else
            m_positions.erase(p.first);
    }
    for (auto& d : txn.details) m_details[d.first.first][d.first.second] = d.second;
}

void SimExchange::restore()
{
    loadAccountInfo();
    loadPositionStatics();
    if (m_settings.keepDetails) loadPositionDetail();
    // After the positions: ending yesterday's orders releases the volumes they froze.
    loadOrderRtn();
    loadCounters();
    loadLastPrices();
}

void SimExchange::loadAccountInfo()
{
    std::vector<AccountRow> rows;
    m_db.selectAccountInfo("accountID=?", {m_settings.investorID}, rows);
    if (rows.empty()) {
        QV_LOG_INFO("", "Load AccountInfo Failed");
        return;
    }
    // The latest day; the first row read among rows of one day.
    const AccountRow* latest = &rows.front();
    for (const AccountRow& row : rows)
        if (row.info.m_tradingDay > latest->info.m_tradingDay) latest = &row;
    m_account = latest->info;
    m_hasAccount = true;
    if (m_account.m_tradingDay != today()) {
        AccountInfo& a = m_account;
        a.m_tradingDay = today();
        a.m_preBalance = a.m_balance;
        a.m_preMargin = a.m_margin;
        // What yesterday's working orders froze is released when loadOrderRtn ends them.
        a.m_balance = a.m_available;
        a.m_fee = a.m_closeProfit = 0.0;
        if (m_db.replaceAccountInfo(AccountRow{m_settings.userID, m_settings.investorID, a}) != 0)
            QV_LOG_INFO("", "update accountInfo failed");
    }
}

void SimExchange::loadOrderRtn()
{
    std::vector<OrderRow> rows;
    m_db.selectInterOrderRtn("accountID=? and status in (0,1,2,3,4)", {m_settings.investorID}, rows);
    for (const OrderRow& row : rows) {
        if (row.rtn.m_orderInsert.m_tradingDay == today()) {
            m_working[textOf(row.rtn.m_orderInsert.m_orderSysRef)] = row.rtn;
            continue;
        }
        // An exchange ends the day's orders at the close: an order of an earlier day is
        // cancelled with what it froze released, and reported so.
        OrderRtn report = row.rtn;
        report.m_status = OrderStatus::Canceled;
        report.m_tradeVolumeOne = 0;
        report.m_updateTime = now();
        Txn txn(*this);
        release(txn, row.rtn);
        if (!store(txn, report, nullptr)) {
            QV_LOG_ERROR("", "AdapterID %s: order %s of day %d could not be ended", m_settings.adapterName.c_str(),
                         row.interOrderSysRef.c_str(), report.m_orderInsert.m_tradingDay);
            continue;
        }
        apply(txn);
        QV_LOG_INFO("", "order %s of day %d ended by the day roll", row.interOrderSysRef.c_str(),
                    report.m_orderInsert.m_tradingDay);
        m_ended.push_back(report);
    }
    // Money still frozen with no working order left to hold it (rows lost or never written).
    if (m_hasAccount && m_working.empty() && (m_account.m_frozenMoney != 0.0 || m_account.m_frozenFee != 0.0)) {
        AccountInfo& a = m_account;
        a.m_available += a.m_frozenMoney + a.m_frozenFee;
        a.m_frozenMoney = a.m_frozenFee = 0.0;
        recomputeRights(a);
        if (m_db.replaceAccountInfo(AccountRow{m_settings.userID, m_settings.investorID, a}) != 0)
            QV_LOG_INFO("", "update accountInfo failed");
    }
}

void SimExchange::loadPositionStatics()
{
    std::vector<PositionRow> rows;
    m_db.selectPositionStatics("accountID=?", {m_settings.investorID}, rows);
    for (PositionRow& row : rows) {
        PositionStatics& p = row.pos;
        if (p.m_tradingDay != today()) {
            p.m_tradingDay = today();
            p.m_oldPosition = p.m_position;
            // Yesterday's working sells are over.
            p.m_canCloseVol = p.m_position;
            p.m_frozenVol = 0;
            if (m_db.replacePositionStatics(row) != 0) QV_LOG_INFO("", "update position failed");
        }
        m_positions[bookKey(p.m_instrumentKey, p.m_direction, p.m_hedgeFlag)] = p;
    }
}

void SimExchange::loadPositionDetail()
{
    std::vector<DetailRow> rows;
    if (m_db.selectPositionDetail("accountID=? and position > 0", {m_settings.investorID}, rows) != 0) {
        QV_LOG_INFO("", "持仓明细为空");
        return;
    }
    for (const DetailRow& row : rows) {
        const PositionDetail& d = row.detail;
        m_details[textOf(d.m_instrumentKey.m_instrumentID) + dirHedgeKey(d.m_direction, d.m_hedgeFlag)]
                 [textOf(d.m_tradeID)] = d;
    }
}

void SimExchange::loadCounters()
{
    // Continue after the largest stored number, whatever its day, so no stored row is replaced.
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "Demo_O_%.14s", m_settings.adapterName.c_str());
    const std::string order = m_db.maxOrderSysRef(prefix);
    if (!order.empty()) m_orderSysRef = std::max(m_orderSysRef, numberOf(order) + 1);
    QV_LOG_INFO("", "获取数据库当日报单回报计算出OrderSysRef:%u", m_orderSysRef);
    std::snprintf(prefix, sizeof(prefix), "Demo_T_%.14s", m_settings.adapterName.c_str());
    const std::string trade = m_db.maxTradeID(prefix);
    if (!trade.empty()) m_tradeID = std::max(m_tradeID, numberOf(trade) + 1);
    QV_LOG_INFO("", "获取数据库当日成交回报计算出TradeID:%u", m_tradeID);
}

void SimExchange::loadLastPrices()
{
    std::vector<TradeRow> rows;
    m_db.selectInterTradeRtn("accountID=? and tradeDay=? order by tradeTime, interTradeID",
                             {m_settings.investorID, today()}, rows);
    for (const TradeRow& row : rows) m_lastPrices[row.rtn.m_orderInsert.m_instrumentKey] = row.rtn.m_tradePrice;
}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
