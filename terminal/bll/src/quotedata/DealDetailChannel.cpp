#include <SarvikBLL/DealDetailChannel.h>

#include <SarvikBLL/Utility.h>

#include <QByteArray>

#include "HandOverPacer.h"

namespace {

// The markets a data-refresh number clears.
bool dealMarketCleared(int market, int exchange)
{
    switch (market) {
    case 5: return exchange == 5 || exchange == 6;
    case 6: return exchange == 7;
    case 7: return exchange >= 9 && exchange <= 12;
    }
    return false;
}

} // namespace

DealDetailChannel::DealDetailChannel(DEAL_TYPE type, QObject* parent, IQuoteDataCenter* centre)
    : QObject(parent), m_centre(centre), type(type)
{
    // A child: it moves with the channel to the channel's thread.
    announcements = std::make_unique<HandOverPacer>(this, kDefaultAnnounceIntervalMs, [this] { announce(true); });
    if (!m_centre) return;
    m_connections.emplace_back(
        m_centre->sigTransactionCount.connect([this](const IQuoteDataCenter::Key& k, int n) { onPushData(k, n); }));
    m_connections.emplace_back(
        m_centre->sigTimerTransactionCount.connect([this](const IQuoteDataCenter::Key& k, int n) { onPushData(k, n); }));
    m_connections.emplace_back(m_centre->sigDataRefresh.connect([this](int market) { onRefreshData(market); }));
}

DealDetailChannel::~DealDetailChannel()
{
    m_connections.clear();
    unsubDealStock();
}

IQuoteDataCenter::Key DealDetailChannel::currentKey() const
{
    std::lock_guard<std::mutex> lock(m_keyMutex);
    return key;
}

void DealDetailChannel::subDealStock(const QString& code, int exchange, DEAL_TYPE newType)
{
    type = newType;
    unsubDealStock();
    // Another stock's first change is announced at once.
    announcements->restart();
    {
        std::lock_guard<std::mutex> lock(m_keyMutex);
        key = Utility::convertKey(code, exchange);
    }
    reSubstock();
}

void DealDetailChannel::unsubDealStock()
{
    if (!m_centre) return;
    const IQuoteDataCenter::Key k = currentKey();
    for (; m_held > 0; --m_held) m_centre->updateExistStockMsg(k, SubTransaction, false);
}

void DealDetailChannel::reSubstock()
{
    const IQuoteDataCenter::Key k = currentKey();
    if (!m_centre || k.code[0] == '\0') return;
    // A resubscription replaces the channel's own subscriber instead of adding another.
    unsubDealStock();
    bool added = false;
    if (type == DEAL_TRANSACTION)
        added = m_centre->subTransaction(k);
    else if (type == DEAL_TIMER)
        added = m_centre->subTimerTransaction(k);
    if (added) m_held = 1;
}

void DealDetailChannel::onPushData(const IQuoteDataCenter::Key& pushed, int count)
{
    if (pushed != currentKey()) return;
    totalNum.store(count);
    askAnnounce();
}

void DealDetailChannel::setAnnounceInterval(int milliseconds)
{
    announcements->setInterval(milliseconds);
}

void DealDetailChannel::askAnnounce()
{
    if (announceAsked.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] { announce(false); }, Qt::QueuedConnection);
}

void DealDetailChannel::announce(bool force)
{
    if (announcements->mustWait(force)) return;
    // Cleared before the signal: a change stored from now on asks again.
    announceAsked.store(false);
    announcements->handedOver();
    emit dealChanged();
}

void DealDetailChannel::onRefreshData(int market)
{
    if (!dealMarketCleared(market, currentKey().exchange)) return;
    // The market's deals were cleared: none are held now.
    totalNum.store(0);
    askAnnounce();
}

void DealDetailChannel::getDealData(int start, int count, bool fullScreen)
{
    QVector<ShowData> rows;
    const IQuoteDataCenter::Key k = currentKey();
    const auto exchange = Market::Quote::Exchange(k.exchange);
    if (m_centre && type == DEAL_TRANSACTION) {
        QList<Market::QuoteDef::Transaction> deals;
        double preClose = 0;
        int precision = 0;
        m_centre->getTransaction(k, start, count, deals, preClose, precision);
        const bool us = Utility::isUSSecurity(exchange);
        rows.reserve(deals.size());
        for (const auto& deal : deals) {
            ShowData row;
            row.valid = deal.order >= 0;
            row.pushed = deal.pushed;
            row.timeText = Utility::IntToTimeText(deal.date, deal.time, true);
            bool fund = false;
            const int p = us ? Utility::getPrecision(k, fund, deal.price) : precision;
            row.priceText = Utility::doubleToString(deal.price, p);
            row.volumeText = Utility::valumeToString(exchange, deal.quantity);
            switch (deal.tag) {
            case 'B': row.direction = 1; row.directionText = QStringLiteral("B"); break;
            case 'S': row.direction = 2; row.directionText = QStringLiteral("S"); break;
            case 'E': row.direction = 3; row.directionText = QStringLiteral("E"); break;
            case 'A': row.direction = 0; break;
            default: row.direction = 0; row.directionText = QString(QLatin1Char(deal.tag)); break;
            }
            row.color = Utility::PriceToColor(deal.price, preClose, p);
            rows.append(row);
        }
    } else if (m_centre && type == DEAL_TIMER) {
        QList<Market::QuoteDef::TimeSharingTrade> trades;
        double preClose = 0;
        m_centre->getTimerTransaction(k, start, count, trades, preClose);
        bool fund = false;
        int p = Utility::getPrecision(k, fund, 0);
        if (fund) p -= 1;
        rows.reserve(trades.size());
        for (const auto& trade : trades) {
            ShowData row;
            row.valid = trade.order >= 0;
            row.pushed = true;
            row.timeText = Utility::IntToTimeText(trade.date, trade.time, false);
            row.priceText = Utility::doubleToString(trade.price, p);
            row.volumeText = Utility::valumeToString(exchange, trade.quantity);
            if (trade.direction == 2) {
                row.direction = 1;
                row.directionText = QStringLiteral("B");
            } else if (trade.direction == 1) {
                row.direction = 2;
                row.directionText = QStringLiteral("S");
            } else {
                row.direction = 3;
                row.directionText = QStringLiteral("E");
            }
            row.color = Utility::PriceToColor(trade.price, preClose, p);
            rows.append(row);
        }
    }
    if (fullScreen)
        emit dealDatacompletedFullScreen(rows);
    else
        emit dealDatacompleted(rows);
}
