#include <SarvikBLL/MarketChannel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <limits>

MarketChannel::MarketChannel(IQuoteDataCenter* centre) : m_centre(centre)
{
    registerQuoteDataTypes();
    qRegisterMetaType<QList<SarvikQuoteTableDataPtr>>("QList<SarvikQuoteTableDataPtr>");
    if (!m_centre) return;
    // Each notification runs under the gate, so closePushes can wait for a running one.
    auto gate = m_gate;
    auto guarded = [gate](auto&& f) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->open) f();
    };
    m_connections.emplace_back(m_centre->sigBlockList.connect(
        [this, guarded](std::vector<ExtQuote>& q) { guarded([&] { getSortColunmList(q); }); }));
    m_connections.emplace_back(m_centre->sigWatchList.connect(
        [this, guarded](std::vector<ExtQuote>& q) { guarded([&] { getOptionStockList(q); }); }));
    m_connections.emplace_back(m_centre->sigPageKeys.connect(
        [this, guarded](const std::vector<IQuoteDataCenter::Key>& k) { guarded([&] { emit Sigmarketsort(k); }); }));
    m_connections.emplace_back(m_centre->sigWatchKeys.connect(
        [this, guarded](const std::vector<IQuoteDataCenter::Key>& k) { guarded([&] { emit sigSelfsort(k); }); }));
}

MarketChannel::~MarketChannel()
{
    closePushes();
}

void MarketChannel::closePushes()
{
    // The page closes the pushes and the channel's own end, on its thread, does again: the
    // connections are taken under the gate and let go outside it (a running push holds it).
    std::vector<boost::signals2::scoped_connection> gone;
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->open = false;
        gone.swap(m_connections);
    }
}

int MarketChannel::columnToSort(int column, int previous)
{
    if (column == -1) return 0;
    if (column >= 0 && column < 14) return column + 1;
    if (column == 14) return 21;
    return previous;
}

void MarketChannel::setCurrentBlock(const QString& block, int column, Qt::SortOrder order, int start, int count,
                                    std::vector<Market::Quote::InstrumentKey>& keys)
{
    if (stopped()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blockCode = block;
        m_marketColumn = column;
        m_marketOrder = order;
        m_marketSort = columnToSort(column, m_marketSort);
        m_marketStart = start;
        m_marketCount = count;
        m_marketDirect = orderToDirect(order);
    }
    requestMarket(keys);
}

void MarketChannel::requestMarket(std::vector<Market::Quote::InstrumentKey>& keys)
{
    QString block;
    int sort, direct, start, count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_marketMode || m_blockCode.isEmpty()) return;
        block = m_blockCode;
        sort = m_marketSort;
        direct = m_marketDirect;
        start = m_marketStart;
        count = m_marketCount;
    }
    if (m_centre) m_centre->getSnapList(block.toStdString(), sort, direct, start, count, keys);
}

void MarketChannel::selfStockfuntion()
{
    int start, count, sort, direct, exchange;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_selfCount <= 0) return;
        start = m_selfStart;
        count = m_selfCount;
        sort = m_selfSort;
        direct = m_selfDirect;
        exchange = m_selfExchange;
    }
    if (m_centre) m_centre->getselfstockSort(start, count, sort, direct, exchange);
}

void MarketChannel::slotSelfsort(int column, int start, int count, Market::Quote::Exchange exchange, Qt::SortOrder order)
{
    if (stopped()) return;
    bool selfMode;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_selfStart = start;
        m_selfCount = count;
        m_selfColumn = column;
        m_selfOrder = order;
        m_selfSort = columnToSort(column, m_selfSort);
        m_selfExchange = exchange;
        m_selfDirect = orderToDirect(order);
        selfMode = m_selfMode;
    }
    if (selfMode) selfStockfuntion();
}

void MarketChannel::setMarketActive(bool active, bool)
{
    if (stopped()) return;
    bool market, self;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (active == m_active) return;
        m_active = active;
        m_paused = !active;
        market = m_marketMode;
        self = m_selfMode;
    }
    if (active) {
        std::vector<Market::Quote::InstrumentKey> none;
        if (market)
            requestMarket(none);
        else if (self)
            selfStockfuntion();
    } else if (m_centre) {
        if (market)
            m_centre->unGetSnapList();
        else if (self)
            m_centre->unGetBlockOption();
    }
}

void MarketChannel::slotSetActive(bool marketMode, bool)
{
    if (stopped()) return;
    bool cancelSelf = false, cancelMarket = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (marketMode) {
            cancelSelf = m_selfMode;
            m_marketMode = true;
            m_selfMode = false;
        } else {
            cancelMarket = m_marketMode;
            m_selfMode = true;
            m_marketMode = false;
        }
    }
    if (!m_centre) return;
    if (cancelSelf) m_centre->unGetBlockOption();
    if (cancelMarket) m_centre->unGetSnapList();
}

void MarketChannel::slotSelfupdated()
{
    if (stopped()) return;
    if (m_centre) m_centre->setSelfupdated(true);
}

SarvikQuoteTableDataPtr MarketChannel::createQuoteTableDataPtr(const ExtQuote& quote)
{
    SarvikQuoteTableDataPtr row(new SarvikQuoteTableData);
    row->exchange = quote.info.exchange();
    row->code = QString::fromStdString(quote.info.code());
    return row;
}

void MarketChannel::fillQuoteTableData(const ExtQuote& quote, SarvikQuoteTableData& row)
{
    using QV::Base::Common::Utils;
    const TickInner& t = quote.tick;
    row.lastPrice = t.last;
    row.preClose = Utils::equals(t.preClose, 0) ? quote.info.preClose() : t.preClose;
    const bool noPrice = Utils::equals(t.last, 0);
    row.change = noPrice ? 0 : t.last - row.preClose;
    row.changeRate = Utils::greater(row.preClose, 0) ? row.change / row.preClose : 0;
    row.bidPrice = t.bidLevelCount > 0 ? t.bidLevels[0].price : 0;
    row.askPrice = t.askLevelCount > 0 ? t.askLevels[0].price : 0;
    // The book's volumes are 64-bit and the table's cells int: a larger one shows the most a
    // cell holds (converting it as it was is undefined).
    const auto cell = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    row.bidVolume = t.bidLevelCount > 0 ? cell(t.bidLevels[0].volume) : 0;
    row.askVolume = t.askLevelCount > 0 ? cell(t.askLevels[0].volume) : 0;
    row.turnover = t.turnover;
    row.openPrice = t.open;
    row.highPrice = t.high;
    row.lowPrice = t.low;
    row.turnoverRate = t.turnoverRate;
    row.swingRate = t.swingRate;
    row.totalShares = noPrice ? 0 : t.totalValue / t.last;
    row.totalValue = t.totalValue;
    row.peRatio = t.peRatio;
    row.pbRatio = Utils::equals(t.netAssets, 0) ? 0 : t.totalValue / t.netAssets;
    row.floatShares = noPrice ? 0 : t.floatValue / t.last;
    row.floatValue = t.floatValue;
    row.limitUpPrice = t.limitUpPrice;
    row.limitDownPrice = t.limitDownPrice;
    row.activeSellVolume = t.activeSellVolume;
    row.activeBuyVolume = t.activeBuyVolume;
    row.volume = t.volume;
    row.code = QString::fromStdString(quote.info.code());
    row.name = QString::fromStdString(quote.info.name());
    row.exchange = quote.info.exchange();
    row.decimals = quote.info.precision();
    row.quoteTime = t.time2;
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    row.inWatchList = cache && cache->isOptionStockExist(row.code, row.exchange);
}

bool MarketChannel::compareQuoteRows(const SarvikQuoteTableData& a, const SarvikQuoteTableData& b, int column)
{
    switch (column) {
    case 0: return a.code < b.code;
    case 1: return a.name < b.name;
    case 2: return a.lastPrice < b.lastPrice;
    case 3: return a.change < b.change;
    case 4: return a.changeRate < b.changeRate;
    case 5: return a.bidPrice < b.bidPrice;
    case 6: return a.askPrice < b.askPrice;
    case 7: return a.bidVolume < b.bidVolume;
    case 8: return a.askVolume < b.askVolume;
    case 9: return a.volume < b.volume;
    case 10: return a.turnover < b.turnover;
    case 11: return a.openPrice < b.openPrice;
    case 12: return a.highPrice < b.highPrice;
    case 13: return a.lowPrice < b.lowPrice;
    case 14: return a.preClose < b.preClose;
    }
    return false;
}

void MarketChannel::getSortColunmList(std::vector<ExtQuote>& quotes)
{
    QString block;
    int column, start;
    Qt::SortOrder order;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_marketMode || m_paused) return;
        block = m_blockCode;
        column = m_marketColumn;
        order = m_marketOrder;
        start = m_marketStart;
    }
    QList<SarvikQuoteTableDataPtr> rows;
    for (const ExtQuote& q : quotes) {
        SarvikQuoteTableDataPtr row = createQuoteTableDataPtr(q);
        fillQuoteTableData(q, *row);
        rows.append(row);
    }
    emit sigMarketQuote(block, column, order, start, rows);
}

void MarketChannel::getOptionStockList(std::vector<ExtQuote>& quotes)
{
    int column, start;
    Qt::SortOrder order;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_selfMode || m_paused) return;
        column = m_selfColumn;
        order = m_selfOrder;
        start = m_selfStart;
    }
    QList<SarvikQuoteTableDataPtr> rows;
    for (const ExtQuote& q : quotes) {
        SarvikQuoteTableDataPtr row = createQuoteTableDataPtr(q);
        fillQuoteTableData(q, *row);
        rows.append(row);
    }
    if (column != -1) {
        const bool ascending = order == Qt::AscendingOrder;
        std::sort(rows.begin(), rows.end(), [&](const SarvikQuoteTableDataPtr& a, const SarvikQuoteTableDataPtr& b) {
            return ascending ? compareQuoteRows(*a, *b, column) : compareQuoteRows(*b, *a, column);
        });
    }
    emit sigOptionQuote(start, column, order, rows);
}

void MarketChannel::SlotNewSort(QVector<QString> params)
{
    if (stopped()) return;
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>> answer;
    StockService::GetStockSort(params, answer);
    // The page may have closed while the web answered: its table is gone.
    if (stopped()) return;
    emit SigReturnSort(answer.data);
}
