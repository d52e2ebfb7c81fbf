#include "NewsWidgetChannel.h"

#include "NewsKinds.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <QMetaObject>
#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>
#include <cstring>
#include <string_view>
#include <cstdint>
#include <QV/Base/Common/WallClock.h>

namespace {


QString keyCode(const Market::Quote::InstrumentKey& key) { return QString::fromUtf8(key.code); }

QString noFigure() { return QStringLiteral("--"); }

QDate systemToday()
{
    const int n = SystemSingleton::getInstance()->getDateint();
    const QDate d(n / 10000, n / 100 % 100, n % 100);
    return d.isValid() ? d : QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
}

// A ratio that is not a positive number makes every figure that multiplies by it meaningless.
bool usableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0; }

// A side without a level shows 0 in the price's form.
QString bookPrice(double price) { return QString::number(std::isfinite(price) ? price : 0, 'f', 3); }

// Shortened with units; an empty side shows 0 rather than the formatter's "--".
QString volumeText(std::int64_t volume)
{
    return volume == 0 ? QStringLiteral("0") : Utility::shortenVolume(double(volume));
}

} // namespace

NewsWidgetChannel::NewsWidgetChannel(StockDataCenter* centre, OptionFetch fetch, Today today)
    : m_centre(centre ? centre : StockDataCenter::getInstance()),
      m_fetch(fetch ? std::move(fetch) : OptionFetch(&StockService::getOptionData)),
      m_today(today ? std::move(today) : Today(&systemToday)),
      m_gate(std::make_shared<Gate>())
{
    auto gate = m_gate;
    m_listConnection = m_centre->sigModel3SnapList.connect([this, gate](std::vector<ExtQuote>& quotes) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->closed) onSnapshotList(quotes);
    });
    m_quoteConnection = m_centre->sigSnapshot.connect([this, gate](const ExtQuote& quote) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->closed) onSnapshot(quote);
    });
}

NewsWidgetChannel::~NewsWidgetChannel() { shutdown(); }

void NewsWidgetChannel::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        if (m_gate->closed) return;
        m_gate->closed = true;
    }
    m_listConnection.disconnect();
    m_quoteConnection.disconnect();
    if (m_subscribed) {
        m_subscribed = false;
        m_centre->unGetSnapList(m_subscribedKeys);
    }
}

// --- Related rows ---------------------------------------------------------------------------

void NewsWidgetChannel::requestRelated(bool k1, bool k2, bool k3, bool k4, const QString& code)
{
    {
        QWriteLocker lock(&m_lock);
        m_underlying = code;
        m_underlyingPrice = 0;
        rebuildWarrantFilter();
    }
    checkRelated(k1, k2, k3, k4);
}

void NewsWidgetChannel::checkRelated(bool k1, bool k2, bool k3, bool k4)
{
    QString code;
    {
        QReadLocker lock(&m_lock);
        code = m_underlying;
    }
    QList<RTdata> rows;
    bool notFound = true;
    StockSearchCache::getInstance()->getRelated(k1, k2, k3, k4, code, rows, notFound);
    emit sigReturnData(rows, notFound, code);
}

void NewsWidgetChannel::subRelatedMarket(const std::vector<Market::Quote::InstrumentKey>& keys,
                                         const QMap<QString, RTdata>& rows)
{
    QString underlying;
    {
        QWriteLocker lock(&m_lock);
        m_warrantRows = rows;
        underlying = m_underlying;
        rebuildWarrantFilter();
    }
    // The underlying joins the list: its pushes bring the price the figures are computed
    // against, so nobody has to wait for it.
    std::vector<Market::Quote::InstrumentKey> list = keys;
    if (!underlying.isEmpty() && !rows.contains(underlying)) list.push_back(Utility::convertKey(underlying, NewsKinds::HongKong));
    const double price = readUnderlyingPrice();
    {
        QWriteLocker lock(&m_lock);
        if (price > 0) m_underlyingPrice = price;
    }
    m_subscribed = true;
    m_subscribedKeys = list;
    m_centre->subStocksnap(list);
}

void NewsWidgetChannel::unsubRelatedMarket(bool isClear)
{
    if (isClear) {
        QWriteLocker lock(&m_lock);
        if (!m_warrantRows.isEmpty()) m_warrantRows.clear();
        rebuildWarrantFilter();
    }
    m_subscribed = false;
    m_centre->unGetSnapList(m_subscribedKeys);
}

void NewsWidgetChannel::subOptionMarket(const std::vector<Market::Quote::InstrumentKey>& keys)
{
    {
        QWriteLocker lock(&m_lock);
        for (const auto& k : keys) m_optionFilter.insert(std::string(k.code, ::strnlen(k.code, sizeof(k.code))));
    }
    m_subscribed = true;
    m_subscribedKeys = keys;
    m_centre->subStocksnap(keys);
}

void NewsWidgetChannel::unsubOptionMarket()
{
    {
        QWriteLocker lock(&m_lock);
        if (!m_optionRows.isEmpty()) m_optionRows.clear();
        m_optionFilter.clear();
    }
    // The chain was cleared or hidden: the same request again must be served.
    m_optionAsked = false;
    m_optionCode.clear();
    m_optionExpiry.clear();
    m_subscribed = false;
    m_centre->unGetSnapList(m_subscribedKeys);
}

void NewsWidgetChannel::getOptionData(const QString& underlying, const QString& expiry)
{
    if (m_optionAsked && underlying == m_optionCode && expiry == m_optionExpiry) return;
    m_optionAsked = true;
    m_optionCode = underlying;
    m_optionExpiry = expiry;
    QList<OptionMarket> calls, puts;
    m_fetch(underlying, expiry, calls, puts);
    emit sigAppData(calls, puts);
    emit sigOptionAnswer(underlying, expiry, calls, puts);
}

void NewsWidgetChannel::setActiveKind(int kind)
{
    QWriteLocker lock(&m_lock);
    m_activeKind = kind;
}

int NewsWidgetChannel::activeKind() const
{
    QReadLocker lock(&m_lock);
    return m_activeKind;
}

// --- Pushes ---------------------------------------------------------------------------------

void NewsWidgetChannel::onSnapshotList(std::vector<ExtQuote>& quotes)
{
    const int kind = activeKind();
    if (kind != NewsKinds::Warrants && kind != NewsKinds::Options) return;
    for (const ExtQuote& q : quotes) takeQuote(q, kind);
}

void NewsWidgetChannel::onSnapshot(const ExtQuote& quote)
{
    const int kind = activeKind();
    if (kind == NewsKinds::Warrants || kind == NewsKinds::Options) takeQuote(quote, kind);
}

void NewsWidgetChannel::rebuildWarrantFilter()
{
    m_warrantFilter.clear();
    if (m_warrantRows.isEmpty()) return;
    for (auto it = m_warrantRows.constBegin(); it != m_warrantRows.constEnd(); ++it) m_warrantFilter.insert(it.key().toStdString());
    if (!m_underlying.isEmpty()) m_warrantFilter.insert(m_underlying.toStdString());
}

void NewsWidgetChannel::takeQuote(const ExtQuote& quote, int kind)
{
    const std::string_view code(quote.tick.key.code, ::strnlen(quote.tick.key.code, sizeof(quote.tick.key.code)));
    {
        QReadLocker lock(&m_lock);
        if (kind == NewsKinds::Warrants) {
            if (quote.tick.key.exchange != NewsKinds::HongKong || m_warrantFilter.find(code) == m_warrantFilter.end()) return;
        } else if (m_optionFilter.find(code) == m_optionFilter.end()) {
            return;
        }
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.push_back(quote);
        if (!m_posted) post = m_posted = true;
    }
    if (post) QMetaObject::invokeMethod(this, [this] { processPending(); }, Qt::QueuedConnection);
}

int NewsWidgetChannel::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return int(m_pending.size());
}

void NewsWidgetChannel::processPending()
{
    // The two buffers trade places and keep their capacity: the pushing thread appends to a
    // buffer that has room and allocates nothing once the lists have reached their size.
    std::vector<ExtQuote> quotes = std::move(m_spare);
    quotes.clear();
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        quotes.swap(m_pending);
        m_posted = false;
    }
    const int kind = activeKind();
    if (kind == NewsKinds::Warrants)
        applyWarrants(quotes);
    else if (kind == NewsKinds::Options)
        applyOptions(quotes);
    m_spare = std::move(quotes);
}

double NewsWidgetChannel::readUnderlyingPrice()
{
    QString code;
    {
        QReadLocker lock(&m_lock);
        code = m_underlying;
    }
    if (code.isEmpty()) return 0;
    const auto info = m_centre->getStock(Utility::convertKey(code, NewsKinds::HongKong));
    if (!info) return 0;
    const auto snap = info->getQuoteSnap();
    return snap && std::isfinite(snap->last) && snap->last > 0 ? snap->last : 0;
}

void NewsWidgetChannel::applyWarrants(const std::vector<ExtQuote>& quotes)
{
    // Only this thread changes the rows: they are read here without the lock and written back
    // under it, so the pushing thread's look-ups never wait for the figures being computed.
    if (m_warrantRows.isEmpty()) return;
    const QDate today = m_today();
    double underlying = m_underlyingPrice;
    // A new price of the underlying first: every row on view gets its figures again.
    bool underlyingMoved = false;
    for (const ExtQuote& q : quotes) {
        if (q.tick.key.exchange != NewsKinds::HongKong || keyCode(q.tick.key) != m_underlying) continue;
        const double p = q.tick.last;
        if (std::isfinite(p) && p > 0 && !Utility::isEqualnumber(p, underlying)) {
            underlying = p;
            underlyingMoved = true;
        }
    }
    QMap<QString, RTdata> changed;
    for (const ExtQuote& q : quotes) {
        if (q.tick.key.exchange != NewsKinds::HongKong) continue;
        const QString code = keyCode(q.tick.key);
        auto known = m_warrantRows.constFind(code);
        if (known == m_warrantRows.constEnd()) continue;
        RTdata row = changed.contains(code) ? changed.value(code) : *known;
        if (row.numbers[3] == q.tick.time) continue;
        if (applyWarrantQuote(row, q.tick, underlying, today)) changed.insert(code, row);
    }
    if (underlyingMoved)
        for (auto it = m_warrantRows.constBegin(); it != m_warrantRows.constEnd(); ++it)
            if (!changed.contains(it.key()) && it->numbers[3] != 0) {
                RTdata row = *it;
                applyWarrantFigures(row, underlying, today);
                row.numbers[2] = 0;
                changed.insert(it.key(), row);
            }
    {
        QWriteLocker lock(&m_lock);
        m_underlyingPrice = underlying;
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) m_warrantRows.insert(it.key(), it.value());
    }
    if (!changed.isEmpty()) emit sigRtnMarket(changed.values());
}

void NewsWidgetChannel::applyOptions(const std::vector<ExtQuote>& quotes)
{
    QMap<QString, RTdata> changed;
    for (const ExtQuote& q : quotes) {
        const QString code = keyCode(q.tick.key);
        auto known = m_optionRows.constFind(code);
        const bool has = changed.contains(code) || known != m_optionRows.constEnd();
        RTdata row = changed.contains(code) ? changed.value(code) : has ? *known : RTdata();
        if (has && row.numbers[3] == q.tick.time) continue;
        row.texts[1] = code;
        row.numbers[4] = q.tick.key.exchange;
        row.numbers[3] = q.tick.time;
        if (!applyPriceTexts(row, q.tick)) continue;
        changed.insert(code, row);
    }
    if (changed.isEmpty()) return;
    {
        QWriteLocker lock(&m_lock);
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) m_optionRows.insert(it.key(), it.value());
    }
    emit sigRtnOption(changed.values());
}

// --- Figures --------------------------------------------------------------------------------

bool NewsWidgetChannel::applyPriceTexts(RTdata& row, const TickInner& tick)
{
    const double last = tick.last, pre = tick.preClose;
    if (!std::isfinite(last) || !std::isfinite(pre)) return false;
    const double old = row.texts[0].toDouble();
    row.texts[0] = Utility::doubleToQString(last, 3);
    row.texts[6] = Utility::getUdValue(last - pre, 3);
    row.texts[7] = Utility::getUdRate(last - pre, pre);
    row.numbers[1] = Utility::PriceToColor(last, pre, 3);
    row.texts[5] = volumeText(tick.volume);
    row.texts[23] = bookPrice(tick.bidLevelCount > 0 ? tick.bidLevels[0].price : 0);
    row.texts[24] = bookPrice(tick.askLevelCount > 0 ? tick.askLevels[0].price : 0);
    if (Utility::isEqualnumber(old, 0) || Utility::isEqualnumber(old, last))
        row.numbers[2] = 0;
    else
        row.numbers[2] = Utility::lessNumber(old, last) ? 1 : 2;
    return true;
}

bool NewsWidgetChannel::applyWarrantQuote(RTdata& row, const TickInner& tick, double underlying, const QDate& today)
{
    if (!applyPriceTexts(row, tick)) return false;
    row.numbers[3] = tick.time;
    row.texts[22] = Utility::getTextByPrecision(false, tick.turnover, 2, true, QString());
    row.texts[25] = volumeText(tick.bidLevelCount > 0 ? tick.bidLevels[0].volume : 0);
    row.texts[26] = volumeText(tick.askLevelCount > 0 ? tick.askLevels[0].volume : 0);
    applyWarrantFigures(row, underlying, today);
    return true;
}

void NewsWidgetChannel::applyWarrantFigures(RTdata& row, double underlying, const QDate& today)
{
    // The price text of a 0 price is "--": that reads as 0.
    const double last = row.texts[0].toDouble();
    const double ratio = row.texts[13].toDouble();
    const double strike = row.texts[21].toDouble();
    const int type = row.numbers[0];
    if (!usableRatio(ratio)) {
        row.texts[20] = row.texts[10] = row.texts[14] = row.texts[15] = noFigure();
        return;
    }
    const double s = std::isfinite(underlying) && underlying > 0 ? underlying : 0;
    row.texts[20] = Utility::getBreakEventPrice(strike, last, ratio, type);
    row.texts[10] = Utility::getPremium(strike, last, ratio, s, type);
    if (Utility::isEqualnumber(last, 0) || s == 0) {
        row.texts[14] = row.texts[15] = noFigure();
        return;
    }
    row.texts[14] = Utility::getEffectiveGearing(s, last, ratio);
    // Calendar days: a maturity across a month or year end is not the difference of the
    // eight-digit numbers.
    const QDate maturity = QDate::fromString(row.texts[8].trimmed(), QStringLiteral("yyyyMMdd"));
    if (!maturity.isValid() || !today.isValid()) {
        row.texts[15] = noFigure();
        return;
    }
    const double years = today.daysTo(maturity) / 365.0;
    row.texts[15] = Utility::getLeverageRatio(s, strike, last, ratio, years, type);
}
