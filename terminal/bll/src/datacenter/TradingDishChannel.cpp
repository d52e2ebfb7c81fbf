#include <SarvikBLL/datacenter/TradingDishChannel.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SharedGlobals/LTranslater.h>

#include "../quotedata/HandOverPacer.h"
#include "../quotedata/HandlerGate.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstring>

namespace {

const char* const kDishLogger = "";

bool sameKey(const Market::Quote::InstrumentKey& a, const Market::Quote::InstrumentKey& b)
{
    return a.exchange == b.exchange && std::strncmp(a.code, b.code, sizeof a.code) == 0;
}

bool isMainland(int exchange)
{
    return exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE;
}

} // namespace

struct TradingDishChannel::PushGate : HandlerGate {};

TradingDishChannel::TradingDishChannel(StockDataCenter* centre)
    : m_centre(centre ? centre : StockDataCenter::getInstance()), m_gate(std::make_shared<PushGate>())
{
    qRegisterMetaType<SimulationTradeLastPrice>("SimulationTradeLastPrice");
    qRegisterMetaType<SimulationTradeSellBuyStruct>("SimulationTradeSellBuyStruct");
    qRegisterMetaType<MiniTickModel>("MiniTickModel");
    qRegisterMetaType<QList<MiniTickModel>>("QList<MiniTickModel>");
    qRegisterMetaType<Market::Quote::InstrumentKey>("InstrumentKey");
    // The signals name the key by its full name; queued connections look it up so.
    qRegisterMetaType<Market::Quote::InstrumentKey>("Market::Quote::InstrumentKey");
    m_connections.emplace_back(m_centre->sigTradeSnapshot.connect(
        [this, gate = m_gate](const ExtQuote& q) { gate->pass([&] { onTickDataRecieved(q); }); }));
    m_connections.emplace_back(m_centre->sigTradeQuote10.connect(
        [this, gate = m_gate](const ExtQuote& q) { gate->pass([&] { onTickDataRecieved(q); }); }));
    m_connections.emplace_back(
        m_centre->sigMarketDataRefresh.connect([this, gate = m_gate](int m) { gate->pass([&] { onDataRefresh(m); }); }));
    // A child: it moves with the channel to the channel's thread.
    m_bookPacer = std::make_unique<HandOverPacer>(this, 0, [this] { drainBooks(true); });
}

TradingDishChannel::~TradingDishChannel()
{
    // Callbacks first, so none runs into a half-gone channel.
    m_gate->close();
    m_connections.clear();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (key.exchange != 0) subscribeLocked(false);
}

void TradingDishChannel::subscribeLocked(bool on)
{
    // Only what this channel added is taken away again.
    if (on == subscribed || key.code[0] == '\0') return;
    subscribed = on;
    m_centre->snapshotSubscribed = on;
    m_centre->updateExistStockMsg(key, SubSnapshot, on);
    if (on) m_centre->subQuote10(key);
    else m_centre->unSubQuote10(key);
}

void TradingDishChannel::slotStockChanged(Market::Quote::InstrumentKey next, bool subscribe)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    extPhase = 0;
    reference = regularPrice = extPrice = 0;
    atCode = std::strchr(next.code, '@') != nullptr;
    if (key.code[0] != '\0') subscribeLocked(false);
    key = next;
    {
        std::lock_guard<std::mutex> held(m_heldLock);
        m_heldKey = next;
        m_heldBook.reset();
    }
    bookShown = false;
    m_bookPacer->restart(); // the first book of another instrument goes at once
    if (next.code[0] != '\0') {
        if (subscribe) subscribeLocked(true);
    } else {
        placeholdersLocked();
    }
    if (isMainland(key.exchange)) {
        unitText = LTranslater::getTranstext(385);
        unitDivisor = 100;
    } else {
        unitText.clear();
        unitDivisor = 1;
    }
}

void TradingDishChannel::slotSubsnap(bool subscribe)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    subscribeLocked(subscribe);
}

void TradingDishChannel::setBookInterval(int milliseconds)
{
    m_bookInterval = milliseconds < 0 ? 0 : milliseconds;
    m_bookPacer->setInterval(m_bookInterval);
}

void TradingDishChannel::onTickDataRecieved(const ExtQuote& quote)
{
    if (quote.tick.bookDepth > 0 && m_bookInterval > 0) {
        {
            std::lock_guard<std::mutex> held(m_heldLock);
            // A late book of the instrument before must not take the place of this one's.
            if (!sameKey(quote.tick.key, m_heldKey)) return;
            if (m_heldBook)
                *m_heldBook = quote;
            else
                m_heldBook = std::make_unique<ExtQuote>(quote);
            if (m_drainAsked) return;
            m_drainAsked = true;
        }
        QMetaObject::invokeMethod(this, [this] { drainBooks(false); }, Qt::QueuedConnection);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    tickLocked(quote);
}

// On the channel's thread: the held book, unless the interval since the last has not ended
// (its end drains then).
void TradingDishChannel::drainBooks(bool force)
{
    if (m_bookPacer->mustWait(force)) return;
    std::unique_ptr<ExtQuote> book;
    {
        std::lock_guard<std::mutex> held(m_heldLock);
        book = std::move(m_heldBook);
        m_drainAsked = false;
    }
    if (!book) return;
    m_bookPacer->handedOver();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    tickLocked(*book);
}

void TradingDishChannel::tickLocked(const ExtQuote& quote)
{
    if (!sameKey(quote.tick.key, key)) return;
    if (quote.tick.bookDepth > 0) bookStepLocked(quote);
    else snapshotStepLocked(quote);
}

int TradingDishChannel::levelsShown() const
{
    const bool rights = SystemSingleton::getInstance()->getStockPower(key.exchange, atCode);
    const bool us = key.exchange >= 9 && key.exchange <= 12;
    if (rights) return us ? 1 : 5;
    if (key.exchange == Market::Quote::HKEX) return 1;
    return us ? 0 : 5;
}

void TradingDishChannel::snapshotStepLocked(const ExtQuote& q)
{
    const TickInner& t = q.tick;
    const double shown = t.last != 0 ? t.last : t.preClose;
    reference = t.preClose != 0 ? t.preClose : q.info.preClose();
    if (atCode) {
        QV_LOG_INFO(kDishLogger, "TradingDishChannel::loadSnapshot = %f", reference);
        bookReloadLocked();
    }
    const int phase = t.tradingPhase;
    if (phase == 2) {
        regularPrice = shown;
    } else if (phase == 1 || phase == 3) {
        extPrice = shown;
        extReference = reference;
        extPhase = phase;
        if (phase == 3 && regularPrice == 0) regularPrice = t.preClose;
    }
    bool typeFive = false;
    const int d = Utility::getPrecision(key, typeFive, regularPrice);
    const QString priceText = Utility::doubleToQString(shown, d);
    if (priceText == QLatin1String("--")) {
        emit sigLastTick(SimulationTradeLastPrice{0, priceText, QStringLiteral("--")}, key, phase);
    } else {
        const double base = phase == 3 ? regularPrice : reference;
        emit sigLastTick(SimulationTradeLastPrice{Utility::PriceToColor(shown, base, d), priceText,
                                                  Utility::getUdRate(shown - base, base)},
                         key, phase);
        if (phase == 1 || phase == 3) {
            bookReloadLocked();
            return;
        }
        if (extPhase != 0) {
            if (t.timeStatus == '3') extPhase = 0;
            const double extBase = extPhase == 3 ? regularPrice : extReference;
            const QString extText = Utility::doubleToQString(extPrice, d);
            emit sigLastTick(SimulationTradeLastPrice{Utility::PriceToColor(extPrice, extBase, d), extText,
                                                      Utility::getUdRate(extPrice - extBase, extBase)},
                             key, extPhase);
            bookReloadLocked();
        }
    }
    if (phase == 1 || phase == 3) return;
    QList<MiniTickModel> prices, summary;
    if (shown == 0) {
        prices << MiniTickModel{0, QString(), QStringLiteral("--")} << MiniTickModel{0, QString(), QStringLiteral("--")};
    } else {
        const int color = Utility::PriceToColor(shown, reference, d);
        prices << MiniTickModel{color, QString(), priceText}
               << MiniTickModel{color, QString(), Utility::getUdRate(shown - reference, reference)};
    }
    const int type = q.info.instrumentType();
    const bool derivative = key.exchange == Market::Quote::HKEX && (type == 0x40001 || type == 0x80001) &&
                            m_centre->getStock(key);
    if (derivative) {
        summary << MiniTickModel{0, LTranslater::getTranstext(121), Utility::doubleToQString(q.info.getDouble(280), d)};
        // Nothing in the system computes this value: shown empty rather than as 0.
        summary << MiniTickModel{0, LTranslater::getTranstext(119), QStringLiteral("--")};
    } else {
        summary << MiniTickModel{Utility::PriceToColor(t.high, reference, d),
                                 LTranslater::getTranstext(157) + QLatin1Char(' '), Utility::doubleToQString(t.high, d)};
        summary << MiniTickModel{Utility::PriceToColor(t.low, reference, d),
                                 LTranslater::getTranstext(158) + QLatin1Char(' '), Utility::doubleToQString(t.low, d)};
    }
    const qint64 volume = t.volume / (unitDivisor > 0 ? unitDivisor : 1);
    summary << MiniTickModel{0, LTranslater::getTranstext(380) + QLatin1Char(' '),
                             Utility::shortenVolume(static_cast<double>(volume), unitText)};
    emit sigMiniTick(prices, summary);
}

void TradingDishChannel::bookStepLocked(const ExtQuote& q)
{
    const TickInner& t = q.tick;
    if (bookShown && t.timeStatus == '5' && t.tradingPhase == 2) return;
    bookShown = true;
    double base = t.preClose != 0 ? t.preClose : q.info.preClose();
    if (atCode) {
        base = reference;
        QV_LOG_INFO(kDishLogger, "TradingDishChannel::loadQuote10 = %f", base);
    } else if (extPhase != 0 && regularPrice != 0) {
        if (t.timeStatus == '3') extPhase = 0;
        else base = regularPrice;
    }
    const int n = levelsShown();
    SimulationTradeSellBuyStruct rows;
    auto cell = [&](const TickLevel& l, bool price) {
        SimulationTradeSellBuyStruct::Cell c;
        if (price) {
            const int p = Utility::getEntrustPrec(key, l.price);
            c.color = Utility::PriceToColor(l.price, base, p);
            c.value = l.price;
            c.text = Utility::doubleToQString(l.price, p);
        } else {
            c.value = static_cast<double>(l.volume);
            c.text = Utility::valumeToString(static_cast<Market::Quote::Exchange>(key.exchange), l.volume, l.orders, false);
        }
        return c;
    };
    for (int i = 0; i < n && i < 10; ++i) {
        rows.sell.append({cell(t.askLevels[i], true), cell(t.askLevels[i], false)});
        rows.buy.append({cell(t.bidLevels[i], true), cell(t.bidLevels[i], false)});
    }
    emit sigTick(rows, key);
}

void TradingDishChannel::bookReloadLocked()
{
    const auto m = m_centre->getStock(key);
    if (!m) return;
    ExtQuote q;
    q.info = m->getInstrumentInfo();
    q.tick = *m->getTickQuoteSnap();
    bookStepLocked(q);
}

void TradingDishChannel::onDataRefresh(int market)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QV_LOG_INFO(kDishLogger, "TradingDishChannel::onDataRefresh");
    const int e = key.exchange;
    const bool applies = (market == 5 && isMainland(e)) || (market == 6 && e == Market::Quote::HKEX) ||
                         (market == 7 && (e == Market::Quote::NASDAQ || e == Market::Quote::NYSE || e == 11));
    if (!applies) {
        QV_LOG_INFO(kDishLogger, "no onDataRefresh");
        return;
    }
    QV_LOG_INFO(kDishLogger, "start onDataRefresh");
    const auto m = m_centre->getStock(key);
    if (!m) return;
    ExtQuote q;
    q.info = m->getInstrumentInfo();
    q.tick = TickInner();
    q.tick.key = m->getKey();
    q.tick.last = q.tick.preClose = q.info.preClose();
    q.tick.bookDepth = 0;
    tickLocked(q);
    q.tick.bookDepth = 10;
    tickLocked(q);
}

void TradingDishChannel::placeholdersLocked()
{
    emit sigLastTick(SimulationTradeLastPrice{0, QStringLiteral("--"), QStringLiteral("--")}, key, 0);
    SimulationTradeSellBuyStruct rows;
    SimulationTradeSellBuyStruct::Cell empty;
    empty.text = QStringLiteral("--");
    for (int i = 0; i < levelsShown(); ++i) {
        rows.sell.append({empty, empty});
        rows.buy.append({empty, empty});
    }
    emit sigTick(rows, key);
    QList<MiniTickModel> prices, summary;
    prices << MiniTickModel{0, QString(), QStringLiteral("--")} << MiniTickModel{0, QString(), QStringLiteral("--")};
    for (int text : {157, 188, 380}) summary << MiniTickModel{0, LTranslater::getTranstext(text), QStringLiteral("--")};
    emit sigMiniTick(prices, summary);
}
