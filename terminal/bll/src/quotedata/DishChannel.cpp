#include <SarvikBLL/DishChannel.h>

#include <SarvikBLL/DishBookFormatter.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SharedGlobals/LTranslater.h>

#include "HandOverPacer.h"

#include <algorithm>
#include <cstring>

namespace {

bool dishMarketOf(int market, int exchange)
{
    switch (market) {
    case 5: return exchange == 5 || exchange == 6;
    case 6: return exchange == 7;
    case 7: return exchange >= 9 && exchange <= 12;
    }
    return false;
}

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals < 0 ? 0 : decimals);
}

} // namespace

DishWebCalls DishWebCalls::stockService()
{
    DishWebCalls calls;
    calls.status = [](const QString& code, const QString& ex, StockRelateInfo* r) { StockService::getStockStatus(code, ex, r); };
    calls.calendar = [](const QString& code, const QString& ex,
                        ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& a) {
        StockService::getTradeCalendar(code, ex, a);
    };
    calls.profile = [](StockProfile* p, const QString& code, const QString& ex) { StockService::getStockProfile(p, code, ex); };
    return calls;
}

DishChannel::DishChannel(IQuoteDataCenter* centre, DishWebCalls web)
    : m_centre(centre), m_web(std::move(web)), m_books(std::make_unique<DishBookFormatter>())
{
    registerQuoteDataTypes();
    // A child: it moves with the channel to the channel's thread.
    drains = std::make_unique<HandOverPacer>(this, kDefaultPushIntervalMs, [this] { drainPushes(true); });
    if (m_centre) {
        // Pushes arrive on the centre's thread; their copies are handled on the channel's.
        auto queue = [this](std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); };
        m_connections.emplace_back(m_centre->sigQuote10.connect([this](const ExtQuote& q) { holdPush(PushSlot::Book, q); }));
        m_connections.emplace_back(m_centre->sigSnapshot.connect([this](const ExtQuote& q) { tickDatasnap(q); }));
        m_connections.emplace_back(m_centre->sigCloseQuote.connect(
            [this, queue](const Market::QuoteDef::CloseQuote& c) { queue([this, c] { onCloseQuote(c); }); }));
        m_connections.emplace_back(m_centre->sigDataRefresh.connect([this, queue](int m) { queue([this, m] { onDataRefresh(m); }); }));
        m_connections.emplace_back(m_centre->sigPreCloseChanged.connect(
            [this, queue](const IQuoteDataCenter::Key& k) { queue([this, k] { onPriceChanged(k); }); }));
    }
    if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
        connect(cache, &OptionStockCache::sigReloadOptionStock, this, &DishChannel::slotReloadBasicData, Qt::QueuedConnection);
}

DishChannel::~DishChannel()
{
    m_connections.clear();
    unbind();
}

void DishChannel::unbind()
{
    if (!m_centre || !m_bound) return;
    m_centre->updateExistStockMsg(key, SubSnapshot, false);
    m_centre->unSubQuote10(key);
    m_bound = false;
}

void DishChannel::slotRelate(const QString& code, int exchange, bool flag)
{
    if (stopped()) return;
    const QString webExchange = Utility::exchangeIntToWebExchange(exchange);
    QList<QPair<QString, QString>> calendar;
    if (!code.contains(QLatin1Char('@'))) getCalendar(code, webExchange, exchange, calendar);
    if (stopped()) return;
    StockRelateInfo status;
    if (m_web.status) m_web.status(code, webExchange, &status);
    if (stopped()) return;  // the panel closed while the web answered: nothing to bind for it
    emit sigSupport(status.supportOption, status.isOption, code);
    relate = status;
    if (code.contains(QLatin1Char('@'))) emit sigLastPrice(relate.relateLastPrice);
    const Market::Quote::InstrumentKey newKey = Utility::convertKey(code, exchange);
    Market::QuoteDef::QuoteInstrumentInfo record;
    const bool known = m_centre && m_centre->getInstrumentInfo(code, exchange, record);
    if (!known) {
        // The panel matches the answer to its stock by code and exchange: an instrument the
        // centre does not hold still gets its own (empty) relation, not the previous one's page.
        record.setInt(Market::QuoteDef::QuoteInstrumentInfo::ExchangeAt, exchange);
        record.setText(Market::QuoteDef::QuoteInstrumentInfo::CodeAt, Market::QuoteDef::QuoteInstrumentInfo::codeRoom,
                       code.toStdString());
    }
    relateKey = relate.relateType != 0 ? Utility::convertKey(relate.relateCode, relate.relateExchange)
                                       : Market::Quote::InstrumentKey();
    notePushKeys();
    emit sigStockRelate(record, relate, flag, calendar);
    if (known) {
        Bind(newKey, &record);
    } else {
        // Nothing to subscribe for an instrument the centre does not know.
        unbind();
        key = newKey;
        notePushKeys();
    }
}

void DishChannel::Bind(const Market::Quote::InstrumentKey& newKey, const Market::QuoteDef::QuoteInstrumentInfo* record)
{
    unbind();
    key = newKey;
    notePushKeys();
    // Another stock's first push is shown at once.
    drains->restart();
    profileLoaded = false;
    lastPhase = 0;
    regularPrice = 0;
    if (m_centre) {
        m_centre->setRelateInfo(key, relate);
        m_centre->updateExistStockMsg(key, SubSnapshot, true);
        m_centre->subQuote10(key);
        m_bound = true;
    }
    if (record) info = *record;
    if (key.exchange == Market::Quote::SSE || key.exchange == Market::Quote::SZSE) {
        unitText = LTranslater::getTranstext(385);
        volumeUnit = 100;
    } else {
        volumeUnit = 1;
        unitText = QString::fromUtf8(key.code).contains(QLatin1Char('@')) ? LTranslater::getTranstext(995) : QString();
    }
}

void DishChannel::cancelBind(const Market::Quote::InstrumentKey& cancelled)
{
    // Only what this channel subscribed is cancelled, and only once.
    if (!m_bound || cancelled != key) return;
    unbind();
    if (m_centre) m_centre->setRelateInfo(cancelled, StockRelateInfo());
    key = Market::Quote::InstrumentKey();
    relateKey = Market::Quote::InstrumentKey();
    notePushKeys();
    relate = StockRelateInfo();
    profileLoaded = false;
    lastPhase = 0;
    regularPrice = 0;
}

void DishChannel::slotProfile(bool show)
{
    profileShown = show;
    if (!show || stopped()) return;
    profileLoaded = true;
    profile = StockProfile();
    const QString code = QString::fromUtf8(key.code, int(strnlen(key.code, sizeof key.code)));
    if (m_web.profile) m_web.profile(&profile, code, Utility::exchangeIntToWebExchange(key.exchange));
    ExtQuote quote;
    if (m_centre && m_bound && m_centre->getQuote(key, quote)) loadData(quote);
}

void DishChannel::passMarker(quint64 marker)
{
    drainPushes(true);
    emit sigMarker(marker);
}

void DishChannel::setPushInterval(int milliseconds)
{
    drains->setInterval(milliseconds);
}

void DishChannel::holdPush(PushSlot slot, const ExtQuote& quote)
{
    {
        std::lock_guard<std::mutex> lock(pushKeysLock);
        const auto& k = quote.tick.key;
        // Only the bound stock's book and snapshots and its related line's snapshots count.
        const bool wanted = slot == PushSlot::RelatedSnapshot ? pushRelateKey.code[0] != '\0' && k == pushRelateKey
                                                              : pushKey.code[0] != '\0' && k == pushKey;
        if (!wanted) return;
        if (slot == PushSlot::Snapshot) {
            // A snapshot overtakes only the held one of its own phase; the others keep their
            // state (the after-hours price between two regular-hours snapshots).
            const int phase = quote.tick.tradingPhase;
            heldSnapshots.erase(std::remove_if(heldSnapshots.begin(), heldSnapshots.end(),
                                               [phase](const ExtQuote& h) { return h.tick.tradingPhase == phase; }),
                                heldSnapshots.end());
            heldSnapshots.push_back(quote);
        } else if (auto& held = heldPushes[static_cast<int>(slot)])
            *held = quote;
        else
            heldPushes[static_cast<int>(slot)] = std::make_unique<ExtQuote>(quote);
        if (drainAsked) return;
        drainAsked = true;
    }
    QMetaObject::invokeMethod(this, [this] { drainPushes(false); }, Qt::QueuedConnection);
}

void DishChannel::drainPushes(bool force)
{
    if (drains->mustWait(force)) return;
    std::unique_ptr<ExtQuote> taken[3];
    std::vector<ExtQuote> snapshots;
    {
        std::lock_guard<std::mutex> lock(pushKeysLock);
        for (int i = 0; i < 3; ++i) taken[i] = std::move(heldPushes[i]);
        snapshots.swap(heldSnapshots);
        drainAsked = false;
    }
    if (snapshots.empty() && !taken[1] && !taken[2]) return;
    drains->handedOver();
    for (const ExtQuote& s : snapshots) loadData(s);
    if (taken[static_cast<int>(PushSlot::RelatedSnapshot)]) loadData(*taken[static_cast<int>(PushSlot::RelatedSnapshot)]);
    if (taken[static_cast<int>(PushSlot::Book)]) tickData10(*taken[static_cast<int>(PushSlot::Book)]);
}

void DishChannel::notePushKeys()
{
    std::lock_guard<std::mutex> lock(pushKeysLock);
    pushKey = key;
    pushRelateKey = relateKey;
}

void DishChannel::tickDatasnap(const ExtQuote& quote)
{
    // Every snapshot of every subscribed instrument passes here, on the centre's thread: only
    // the bound stock's and its related line's go on to the channel's thread.
    bool bound = false;
    bool related = false;
    {
        std::lock_guard<std::mutex> lock(pushKeysLock);
        const auto& k = quote.tick.key;
        bound = k == pushKey && pushKey.code[0] != '\0';
        related = k == pushRelateKey && pushRelateKey.code[0] != '\0';
    }
    if (!bound && !related) return;
    emit sigtickDatasnap(quote);
    holdPush(bound ? PushSlot::Snapshot : PushSlot::RelatedSnapshot, quote);
}

void DishChannel::loadData(const ExtQuote& quote)
{
    const TickInner& tick = quote.tick;
    if (tick.key == key && key.code[0] != '\0') {
        const int phase = tick.tradingPhase;
        double base = phase == 3 ? regularPrice : (tick.preClose != 0 ? tick.preClose : quote.info.preClose());
        currentPrice = tick.last != 0 ? tick.last : base;
        if (phase == 2 && relate.isOption == 0 && relate.supportOption == 1) emit sigLastPrice(currentPrice);
        bool fund = false;
        const int p = Utility::getPrecision(key, fund, currentPrice);
        DishDispData data;
        // No base yet (after hours before any regular-hours price): a change against 0 would be
        // the whole price, so it shows as unknown like the rate.
        data.changeText = base != 0 ? Utility::getUdValue(currentPrice - base, fund ? p - 1 : p) : QStringLiteral("--");
        data.changeRateText = Utility::getUdRate(currentPrice - base, base);
        data.baseText = Utility::doubleToQString(base, p);
        data.priceText = Utility::doubleToQString(currentPrice, p);
        data.precision = p;
        data.timeStatus = tick.timeStatus;
        switch (phase) {
        case 0: data.timeText = QStringLiteral("--"); break;
        case 1:
            setSummaryList(tick, data.summary, p, tick.key, base);
            getTime(tick, data.timeText, 1, data.tradingPhase);
            break;
        case 2:
        case 4:
            regularPrice = currentPrice;
            setSummaryList(tick, data.summary, p, tick.key, base);
            getTime(tick, data.timeText, 2, data.tradingPhase);
            break;
        case 3:
            afterHoursPrice = currentPrice;
            lastPhase = 3;
            setSummaryList(tick, data.summary, p, tick.key, base);
            getTime(tick, data.timeText, 3, data.tradingPhase);
            break;
        default: break;
        }
        emit sigSnapChed(data);
        if (lastPhase == 3 && phase == 2 && tick.timeStatus != '3' && tick.timeStatus != '4') {
            bool unused = false;
            const int q = Utility::getPrecision(key, unused, currentPrice);
            DishDispData after;
            after.baseText = Utility::doubleToQString(currentPrice, q);
            after.priceText = Utility::doubleToQString(afterHoursPrice, q);
            after.changeText = Utility::getUdValue(afterHoursPrice - currentPrice, q);
            after.changeRateText = Utility::getUdRate(afterHoursPrice - currentPrice, currentPrice);
            after.precision = quote.info.precision();
            after.timeText = afterHoursTime;
            emit sigResend(after);
        }
        if (!profileLoaded) slotProfile(profileShown);
        return;
    }
    if (tick.key == relateKey && relateKey.code[0] != '\0') {
        const double base = tick.preClose != 0 ? tick.preClose : quote.info.preClose();
        // The related line keeps its own price: the bound stock's current price stays.
        const double current = tick.last != 0 ? tick.last : base;
        if (relate.isOption == 0 && relate.supportOption == 1 && tick.tradingPhase == 2) emit sigLastPrice(current);
        bool fund = false;
        const int p = Utility::getPrecision(relateKey, fund, current);
        DishreInfo line;
        line.changeText = Utility::getUdValue(current - base, fund ? p - 1 : p);
        line.baseText = fixedText(base, p);
        line.priceText = fixedText(current, p);
        line.changeRateText = Utility::getUdRate(current - base, base);
        line.color = Utility::PriceToColor(current, base, p);
        emit sigDishRel(line);
    }
}

void DishChannel::getTime(const TickInner& tick, QString& text, int phase, int& tradingPhase)
{
    text = QString::fromUtf8(tick.timeInfo, int(strnlen(tick.timeInfo, sizeof tick.timeInfo)));
    if (key.exchange >= 9 && key.exchange <= 12) {
        text.chop(2);
        if (phase == 3) afterHoursTime = text;
        tradingPhase = phase;
        return;
    }
    if (text.isEmpty())
        text = QStringLiteral("--");
    else
        text += QLatin1Char(' ') + LTranslater::getTranstext(438);
}

DishBookData DishChannel::formatBook(const TickInner& tick, const Market::Quote::InstrumentKey& key, int recordPrecision)
{
    DishBookFormatter fresh;
    return fresh.format(tick, key, recordPrecision);
}

void DishChannel::tickData10(const ExtQuote& quote)
{
    if (quote.tick.key != key || key.code[0] == '\0') return;
    DishDispData data;
    data.book = m_books->format(quote.tick, key, info.precision());
    emit sigbs10Ched(regularPrice, data);
}

void DishChannel::onCloseQuote(const Market::QuoteDef::CloseQuote& close)
{
    if (!m_centre || key.code[0] == '\0') return;
    const int ex = info.exchange();
    const QString code = QString::fromStdString(info.code());
    bool mine = false;
    if (ex == 5 || ex == 6)
        mine = close.market == 1;
    else if (ex >= 9 && ex <= 12)
        mine = close.market == 3;
    else if (ex == 7)
        mine = close.market == (m_centre->checkAnPanData(code, 7) ? 4 : 2);
    if (mine)
        m_centre->onCloseQuotation(Utility::convertKey(code, ex),
                                   QString::fromUtf8(close.msg, int(strnlen(close.msg, sizeof close.msg))));
}

void DishChannel::onPriceChanged(const Market::Quote::InstrumentKey& changed)
{
    if (changed == key) slotReloadBasicData();
}

void DishChannel::slotReloadBasicData()
{
    Market::QuoteDef::QuoteInstrumentInfo record;
    if (m_centre && key.code[0] != '\0' &&
        m_centre->getInstrumentInfo(QString::fromUtf8(key.code), key.exchange, record))
        info = record;
}

void DishChannel::onDataRefresh(int market)
{
    if (!m_centre || key.code[0] == '\0' || !dishMarketOf(market, key.exchange)) return;
    Market::QuoteDef::QuoteInstrumentInfo record;
    if (!m_centre->getInstrumentInfo(QString::fromUtf8(key.code), key.exchange, record)) return;
    ExtQuote start;
    start.info = info;
    start.tick.key = Utility::convertKey(QString::fromStdString(info.code()), info.exchange());
    start.tick.last = info.preClose();
    start.tick.preClose = info.preClose();
    loadData(start);
    tickData10(start);
}

void DishChannel::getCalendar(const QString& code, const QString& webExchange, int exchange,
                              QList<QPair<QString, QString>>& items)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> answer;
    if (m_web.calendar) m_web.calendar(code, webExchange, answer);
    calendarItems(answer, exchange, items);
}
