// The centre's door for pages and channels: list and single subscriptions, reads forwarded to
// the instrument models, and the related instruments filed at load time.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/CommunicationManager.h>

#include <SharedGlobals/LTranslater.h>

#include <algorithm>
#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

// The related row's text field runs from 765 to the record's end.
constexpr std::size_t kRelatedTextAt = 765;
constexpr std::size_t kRelatedTextRoom = Market::QuoteDef::QuoteInstrumentInfo::size - kRelatedTextAt;

// The market's wall clock in the form its bar times take (a local date and time read as they
// stand): the mainland and Hong Kong keep UTC+8 all year, whatever zone the machine is in.
QDateTime marketNow(int exchange, std::int64_t utcMs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    if (exchange != 5 && exchange != 6 && exchange != 7) return utc.toLocalTime();
    const QDateTime wall = utc.addSecs(8 * 3600);
    return QDateTime(wall.date(), wall.time());
}

} // namespace

// --- Instruments -----------------------------------------------------------------------------------

bool StockDataCenter::getInstrumentInfo(const QString& code, int exchange, Market::QuoteDef::QuoteInstrumentInfo& out)
{
    const auto m = getStock(code, exchange);
    if (!m) return false;
    out = m->getInstrumentInfo();
    return true;
}

bool StockDataCenter::getQuote(const Key& key, ExtQuote& out)
{
    const auto m = getStock(key);
    if (!m) return false;
    out.info = m->getInstrumentInfo();
    out.tick = *m->getQuoteSnap();
    return true;
}

SelfCustomData StockDataCenter::getSelfData(const Key& key)
{
    const auto m = getStock(key);
    return m ? m->getSelfData() : SelfCustomData();
}

void StockDataCenter::setSelfData(const Key& key, double price, int quantity)
{
    if (const auto m = getStock(key)) m->setSelfData(price, quantity);
}

// --- List subscriptions ----------------------------------------------------------------------------

void StockDataCenter::getOptionStockList(const std::vector<Key>& keys, SUBMSGTYPE kind)
{
    watchListSubscribed = true;
    updateExistStockListMsg(keys, kind, true);
}

void StockDataCenter::listUnsubscribe(SUBMSGTYPE kind, int /*listCode*/)
{
    // The registry cancels what it holds for the kind and empties it.
    updateExistStockListMsg(std::vector<Key>(), kind, false);
}

void StockDataCenter::unGetOptionStockList()
{
    watchListSubscribed = false;
    listUnsubscribe(SubWatchList, 5);
}

void StockDataCenter::getPositionList(const std::vector<Key>& keys)
{
    positionListSubscribed = true;
    updateExistStockListMsg(keys, SubPositionList, true);
}

void StockDataCenter::unGetPositionList()
{
    positionListSubscribed = false;
    listUnsubscribe(SubPositionList, 6);
}

void StockDataCenter::subMentStockList(const std::vector<Key>& keys)
{
    componentListSubscribed = true;
    updateExistStockListMsg(keys, SubComponentList, true);
}

void StockDataCenter::unSubMentStockList()
{
    componentListSubscribed = false;
    listUnsubscribe(SubComponentList, 4);
}

void StockDataCenter::subStocksnap(const std::vector<Key>& keys)
{
    snapListSubscribed = true;
    updateExistStockListMsg(keys, SubBlockList, true);
}

void StockDataCenter::unGetSnapList()
{
    snapListSubscribed = false;
    updateExistStockListMsg(std::vector<Key>(), SubBlockList, false);
}

void StockDataCenter::unGetSnapList(const std::vector<Key>& own)
{
    std::vector<Key> mine(own), held;
    {
        std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
        auto it = m_subscriptions.find(SubBlockList);
        if (it == m_subscriptions.end() || it->second.empty()) return;
        for (const auto& e : it->second) held.push_back(e.key);
    }
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    if (held != mine) return;
    unGetSnapList();
}

void StockDataCenter::unGetBlockOption()
{
    if (!sortedWindowSubscribed.exchange(false)) return;
    updateExistStockListMsg(std::vector<Key>(), SubSortedWindow, false);
}

void StockDataCenter::getSnapList(const std::string& block, int sortBy, int direct, int start, int count,
                                  std::vector<Key>& keys)
{
    if (sortBy != SortNone && SortByTypetoSnapshotCol(sortBy) != Market::QuoteDef::SnapColNone) {
        snapListSubscribed = true;
        updateExistStockListMsg(keys, SubBlockList, true);
        return;
    }
    std::vector<Key> members;
    getBlockContracts(block, members);
    std::vector<Key> window;
    const long long end = static_cast<long long>(start) + count;
    if (sortBy != SortNone) {
        std::vector<boost::shared_ptr<StockInformation>> rows;
        rows.reserve(members.size());
        for (const Key& k : members)
            if (auto m = getStock(k)) rows.push_back(m);
        Market::QuoteDef::SnapshotCol column;
        sortStocks(rows, sortBy, direct, column);
        for (long long i = start < 0 ? end : start; i < end && i < static_cast<long long>(rows.size()); ++i)
            window.push_back(rows[static_cast<std::size_t>(i)]->getKey());
    } else {
        for (long long i = start < 0 ? end : start; i < end && i < static_cast<long long>(members.size()); ++i)
            window.push_back(members[static_cast<std::size_t>(i)]);
    }
    if (window.empty()) return;
    snapListWindow(window);
    snapListSubscribed = true;
    updateExistStockListMsg(window, SubBlockList, true);
}

// --- Single subscriptions --------------------------------------------------------------------------

void StockDataCenter::subSnapshot(const Key& key)
{
    snapshotSubscribed = true;
    updateExistStockMsg(key, SubSnapshot, true);
}

void StockDataCenter::unSubSnapshot(const Key& key)
{
    snapshotSubscribed = false;
    updateExistStockMsg(key, SubSnapshot, false);
}

void StockDataCenter::subKLine(const Key& key, bool loadToday)
{
    const auto m = getStock(key);
    if (!m) return;
    if (loadToday) {
        int n = 0;
        m->getTodayKLine1(key, n);
        Key k = key;
        if (n > 0) todayKLineReady(k, n);
    }
    klineSubscribed = true;
    updateExistStockMsg(key, SubKLine, true);
}

void StockDataCenter::unsubKLine(const Key& key)
{
    klineSubscribed = false;
    updateExistStockMsg(key, SubKLine, false);
}

void StockDataCenter::subTimerLine(const Key& key)
{
    timeShareSubscribed = true;
    updateExistStockMsg(key, SubTimeLine, true);
}

void StockDataCenter::unsubTimerLine(const Key& key)
{
    timeShareSubscribed = false;
    updateExistStockMsg(key, SubTimeLine, false);
}

bool StockDataCenter::subTransaction(const Key& key)
{
    const auto m = getStock(key);
    if (!m) return false;
    transactionSubscribed = true;
    // The count held now is announced before the subscription leaves: the answer's count (the
    // day's length) then always comes after it, never overwritten by this smaller one.
    transactionReady(key, m->getTransactionTotal());
    updateExistStockMsg(key, SubTransaction, true);
    return true;
}

bool StockDataCenter::subTimerTransaction(const Key& key)
{
    const auto m = getStock(key);
    if (!m) return false;
    transactionSubscribed = true;
    // As for tick deals: the held count first, then the subscription that is answered.
    timerTransactionReady(key, m->getTimerTransactionTotal());
    updateExistStockMsg(key, SubTransaction, true);
    return true;
}

void StockDataCenter::unsubTransaction(const Key& key)
{
    transactionSubscribed = false;
    updateExistStockMsg(key, SubTransaction, false);
}

// --- K-lines -----------------------------------------------------------------------------------------

void StockDataCenter::getKLine(const KLineSendData&, std::vector<KlineInner>&)
{
}

void StockDataCenter::getKLine1(const KLineSendData& request, std::vector<KlineInner>& out)
{
    if (const auto m = getStock(request.code, request.exchange)) m->getKLine1(request, out);
}

void StockDataCenter::getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out)
{
    if (const auto m = getStock(request.code, request.exchange)) m->getKLineTarget(request, out);
}

std::uint64_t StockDataCenter::getKLineRevision(const KLineSendData& request)
{
    const auto m = getStock(request.code, request.exchange);
    return m ? m->getKLineRevision() : 0;
}

void StockDataCenter::getDyKLineTime(const KLineSendData& request, int count, QList<QDateTime>& out)
{
    if (const auto m = getStock(request.code, request.exchange)) m->getDyKLineTime(request, count, out);
}

void StockDataCenter::dyUpdateTime(const KLineSendData& request, QList<QDateTime>& out)
{
    if (const auto m = getStock(request.code, request.exchange)) m->dyUpdateTime(request, out);
}

void StockDataCenter::setUtcClock(UtcClock clock)
{
    m_utcClock = std::move(clock);
}

void StockDataCenter::getKLineListTime(KLineSendData& request, QList<QDateTime>& times, bool subscribe)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    const auto m = getStock(key);
    if (!m) return;
    boost::shared_ptr<StockInformation> reference;
    if (key.exchange == 5 || key.exchange == 6) reference = getStock(QStringLiteral("000001"), 5);
    else if (key.exchange == 7) reference = getStock(QStringLiteral("HSI"), 7);
    const auto snap = reference ? reference->getQuoteSnap() : boost::shared_ptr<TickInner>();
    if (snap && snap->date > 0 && snap->time2 > 0) request.startTime = Utility::IntToQDateTime(snap->date, snap->time2);
    else request.startTime = marketNow(key.exchange, m_utcClock ? m_utcClock() : QV::Base::Common::WallClock::nowMs());
    m->getKLineListTime(request, times);
    if (subscribe) subKLine(key, true);
}

// --- Time-share ----------------------------------------------------------------------------------------

void StockDataCenter::processTimerLineNew(TimerKLineSendData& request, QDateTime& first)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    std::vector<QDateTime> minutes;
    getInstrumentTime(key, minutes);
    if (minutes.empty()) return;
    if (const auto m = getStock(key)) {
        m->getTimerFromServer(request, static_cast<int>(minutes.size()) + 1, minutes.front());
        // A chart's load that failed while a reconnect's tries run is asked again with them.
        if (request.dayCount == 1 && m->todayReloadPending()) {
            std::lock_guard<std::mutex> lock(m_retryMutex);
            m_reloadKeys.insert(key);
        }
    }
    first = minutes.front();
}

void StockDataCenter::processTimerLine(TimerKLineSendData& request, QDateTime& first)
{
    processTimerLineNew(request, first);
    const Key key = Utility::convertKey(request.code, request.exchange);
    if (!getStock(key)) return;
    subTimerLine(key);
}

void StockDataCenter::getTimerAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    getInstrumentTime(key, axis);
    if (!axis.empty() && (key.exchange == 5 || key.exchange == 6 || key.exchange == 7))
        axis.push_back(axis.back().addSecs(60));
    if (request.dayCount > 1) {
        if (const auto m = getStock(key))
            m->getmultiTimerTime((request.dayCount - 1) * static_cast<int>(axis.size()), axis);
    }
}

void StockDataCenter::getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                                   int pointsPerDay, double& preClose, bool& hasAverage)
{
    if (const auto m = getStock(request.code, request.exchange))
        m->getTimerLine(request, out, pointsPerDay, preClose, hasAverage, 0, 0);
}

void StockDataCenter::getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, TimeLineChanges& changes)
{
    changes.points.clear();
    const auto m = getStock(request.code, request.exchange);
    if (!m) {
        changes.revision = 0;
        changes.from = changes.total = 0;
        return;
    }
    m->getTimerLineChanges(request, pointsPerDay, changes.revision, changes.from, changes.total, changes.points,
                           changes.preClose, changes.hasAverage);
}

bool StockDataCenter::getTodayTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose)
{
    const auto m = getStock(key);
    if (!m) return false;
    m->getTodyTimerLine(out, preClose);
    return true;
}

void StockDataCenter::getTodyTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose)
{
    getTodayTimerLine(key, out, preClose);
}

void StockDataCenter::subHistoryTimerLine(const TimerKLineSendData& request)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    std::vector<QDateTime> minutes;
    getInstrumentTime(key, minutes);
    if (minutes.empty()) return;
    const QDate day = request.day.date();
    if (day == minutes.back().date()) return;
    if (const auto m = getStock(key)) m->subHistoryTimerLine(request, day, static_cast<int>(minutes.size()));
}

void StockDataCenter::getHistoryAllTimer(const TimerKLineSendData& request, std::vector<QDateTime>& axis)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    std::vector<QDateTime> minutes;
    getInstrumentTime(key, minutes);
    if (minutes.empty()) return;
    const QDate day = request.day.date();
    if (day == minutes.back().date()) {
        axis = minutes;
        return;
    }
    if (const auto m = getStock(key)) m->getHistoryAllTime(day, axis);
}

void StockDataCenter::getHistoryTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                                          double& basePrice, bool& hasAverage)
{
    const Key key = Utility::convertKey(request.code, request.exchange);
    std::vector<QDateTime> minutes;
    getInstrumentTime(key, minutes);
    if (minutes.empty()) return;
    const auto m = getStock(key);
    if (!m) return;
    const QDate day = request.day.date();
    if (day == minutes.back().date()) {
        if (m->todayTimeLineEmpty()) {
            TimerKLineSendData one = request;
            one.dayCount = 1;
            m->getTimerFromServer(one, static_cast<int>(minutes.size()) + 1, minutes.front());
        }
        m->getHistoryTodyTimerLine(out, basePrice, hasAverage);
        return;
    }
    m->getHistoryTimerLine(day, out, basePrice, hasAverage);
}

// --- Deals ---------------------------------------------------------------------------------------------

void StockDataCenter::getTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::Transaction>& out,
                                     double& preClose, int& precision)
{
    const auto m = getStock(key);
    if (!m) return;
    preClose = m->getpreSettlement();
    precision = m->getInstrumentInfo().precision();
    m->getTransaction(key, start, count, out);
}

void StockDataCenter::getTimerTransaction(const Key& key, int start, int count,
                                          QList<Market::QuoteDef::TimeSharingTrade>& out, double& preClose,
                                          int& precision)
{
    const auto m = getStock(key);
    if (!m) return;
    preClose = m->getpreSettlement();
    precision = m->getInstrumentInfo().precision();
    m->getTimerTransaction(key, start, count, out);
}

void StockDataCenter::getTimerTransaction(const Key& key, int start, int count,
                                          QList<Market::QuoteDef::TimeSharingTrade>& out, double& preClose)
{
    int precision = 0;
    getTimerTransaction(key, start, count, out, preClose, precision);
}

// --- Related instruments ---------------------------------------------------------------------------------

RelatedMap StockDataCenter::getRelatedMap()
{
    std::lock_guard<std::mutex> lock(m_relatedMutex);
    return m_related;
}

void StockDataCenter::loadRelatedData(RelatedMap& map, RTdata& row, const Market::QuoteDef::QuoteInstrumentInfo& r)
{
    int kind = 0, text = 0;
    switch (r.instrumentType()) {
    case 0xF0000: case 0xF0001: kind = 1; text = 952; break;
    case 0x100000: case 0x100001: kind = 2; text = 953; break;
    case 0x40000: case 0x40001: kind = 3; text = 954; break;
    case 0x80000: case 0x80001: kind = 4; text = 955; break;
    default: break;
    }
    if (kind == 0) {
        row.numbers[0] = 0;
        return;
    }
    auto fixed = [](double v) { return QString::number(v, 'f', 3); };
    row.numbers[0] = kind;
    row.numbers[4] = r.exchange();
    row.texts[1] = QString::fromStdString(r.code());
    row.texts[2] = QString::fromStdString(r.name());
    row.texts[3] = QString::number(r.getInt(761));
    row.texts[4] = QString::fromStdString(r.getText(kRelatedTextAt, kRelatedTextRoom));
    row.texts[8] = QString::number(r.getInt(184));
    // The share of the issue outstanding is a percentage; a warrant has no call price (only a
    // bull or bear contract is called), so its 0 reads "--", not as a price of 0.000.
    row.texts[9] = fixed(r.getDouble(386)) + QLatin1Char('%');
    row.texts[11] = Utility::doubleToQString(r.getDouble(280), 3);
    row.texts[13] = QString::number(r.getInt(288));
    row.texts[16] = LTranslater::getTranstext(text);
    std::int64_t big;
    std::memcpy(&big, r.data() + 300, sizeof big);
    row.texts[17] = Utility::getTextByPrecision(false, static_cast<double>(big), 0, true, QString());
    row.texts[18] = QString::number(r.getInt(308));
    row.texts[19] = QString::number(r.getInt(180));
    row.texts[20] = fixed(r.getDouble(292));
    row.texts[21] = fixed(r.getDouble(220));
    map[QString::fromStdString(r.underlyingCode())][kind].append(row);
}
