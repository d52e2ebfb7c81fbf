#pragma once

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <utility>

// A market data centre for the channel tests: serves stored records, bars, points and deals,
// counts subscriptions per instrument and kind (any count that goes below zero is kept as a
// fault), and raises its signals on a thread of its own.
class FakeQuoteCentre : public IQuoteDataCenter {
public:
    using CountKey = std::pair<std::string, int>;  // "exchange.code", kind

    FakeQuoteCentre() : previous(instance()) { install(this); }
    // Puts back the centre it replaced: a later test of the same run that builds a channel over
    // the installed centre must not get this one once it is gone.
    ~FakeQuoteCentre() override
    {
        if (instance() == this) install(previous);
    }

    // --- Test set-up --------------------------------------------------------------------
    Market::QuoteDef::QuoteInstrumentInfo& addInstrument(const QString& code, int exchange, double preClose = 10,
                                                         int precision = 2, int type = 1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ExtQuote& q = quotes[Utility::convertKey(code, exchange)];
        auto& info = q.info;
        info.setInt(Market::QuoteDef::QuoteInstrumentInfo::ExchangeAt, exchange);
        info.setText(Market::QuoteDef::QuoteInstrumentInfo::CodeAt, 32, code.toStdString());
        info.setText(Market::QuoteDef::QuoteInstrumentInfo::NameAt, 96, ("N" + code).toStdString());
        info.setDouble(Market::QuoteDef::QuoteInstrumentInfo::PreCloseAt, preClose);
        info.setInt(Market::QuoteDef::QuoteInstrumentInfo::PrecisionAt, precision);
        info.setInt(Market::QuoteDef::QuoteInstrumentInfo::InstrumentTypeAt, type);
        q.tick.key = Utility::convertKey(code, exchange);
        return info;
    }
    // Runs f on a thread of the centre's own, as the quote client would.
    static void onProducerThread(const std::function<void()>& f)
    {
        std::thread t(f);
        t.join();
    }
    int count(const Key& key, SUBMSGTYPE kind) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = counts.find({keyText(key), kind});
        return it == counts.end() ? 0 : it->second;
    }
    // Every count back to zero and none ever below it.
    bool balanced(std::string* why = nullptr) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (underflow) {
            if (why) *why = "a subscription was removed that was never added: " + underflowWhat;
            return false;
        }
        for (const auto& c : counts)
            if (c.second != 0) {
                if (why) *why = c.first.first + " kind " + std::to_string(c.first.second) + " = " + std::to_string(c.second);
                return false;
            }
        return true;
    }
    int totalAdds() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return adds;
    }
    StockRelateInfo relateOf(const Key& key) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = relates.find(keyText(key));
        return it == relates.end() ? StockRelateInfo() : it->second;
    }

    // Served data.
    std::map<std::string, QList<Market::QuoteDef::Transaction>> deals;
    std::map<std::string, QList<Market::QuoteDef::TimeSharingTrade>> timerDeals;
    std::map<std::string, std::vector<KlineInner>> bars;
    std::map<std::string, std::vector<Market::QuoteDef::TimeLine>> points;
    std::set<std::string> unknown; // instruments whose information the centre lacks for now
    std::vector<QDateTime> axis;
    double timeLinePreClose = 10;
    bool timeLineHasAverage = true;
    // Time-share changes a test reports: after changing the points of a key from index `from`
    // on, timeLineChanged(key, from) lets getTimerLineChanges answer with those points only.
    // Keys never reported are answered with every point.
    void timeLineChanged(const std::string& key, std::size_t from)
    {
        auto& log = timeLineLog[key];
        log.emplace_back(++timeLineRevision, from);
        if (log.size() > 64) log.erase(log.begin());
    }
    std::map<std::string, std::vector<std::pair<std::uint64_t, std::size_t>>> timeLineLog;
    std::uint64_t timeLineRevision = 0;
    QList<QDateTime> klineTimes;
    QDateTime marketNow = QDateTime(QDate(2024, 5, 28), QTime(10, 0));
    std::vector<std::string> closeQuotations;
    int historyLoads = 0;
    std::vector<std::tuple<std::string, int, int, int, int>> snapListRequests;
    std::vector<std::tuple<int, int, int, int, int>> selfSortRequests;
    int unGetSnapListCalls = 0;
    int unGetBlockOptionCalls = 0;
    bool selfUpdated = false;

    static std::string keyText(const Key& key) { return std::to_string(key.exchange) + "." + key.code; }

    // --- The centre's operations --------------------------------------------------------
    bool getInstrumentInfo(const QString& code, int exchange, Market::QuoteDef::QuoteInstrumentInfo& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = quotes.find(Utility::convertKey(code, exchange));
        if (it == quotes.end() || unknown.count(keyText(it->first))) return false;
        out = it->second.info;
        return true;
    }
    bool getQuote(const Key& key, ExtQuote& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = quotes.find(key);
        if (it == quotes.end()) return false;
        out = it->second;
        return true;
    }
    QString getInstrumentName(const Key& key) override { return QStringLiteral("N%1").arg(QString::fromUtf8(key.code)); }
    bool checkAnPanData(const QString& code, int exchange) override
    {
        return exchange == 7 && code == QLatin1String("09999");
    }
    void updateExistStockMsg(const Key& key, SUBMSGTYPE kind, bool add) override { change(key, kind, add ? 1 : -1); }
    void setRelateInfo(const Key& key, const StockRelateInfo& relate) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        relates[keyText(key)] = relate;
    }
    void subQuote10(const Key& key) override { change(key, SubQuote10, 1); }
    void unSubQuote10(const Key& key) override { change(key, SubQuote10, -1); }
    bool subTransaction(const Key& key) override { return subDeals(key, false); }
    bool subTimerTransaction(const Key& key) override { return subDeals(key, true); }
    void onCloseQuotation(const Key& key, const QString& timeText) override
    {
        closeQuotations.push_back(keyText(key) + " " + timeText.toStdString());
    }
    void getTransaction(const Key& key, int, int, QList<Market::QuoteDef::Transaction>& out, double& preClose,
                        int& precision) override
    {
        ExtQuote q;
        if (!getQuote(key, q)) return;
        preClose = q.info.preClose();
        precision = q.info.precision();
        out = deals[keyText(key)];
    }
    void getTimerTransaction(const Key& key, int, int, QList<Market::QuoteDef::TimeSharingTrade>& out,
                             double& preClose) override
    {
        ExtQuote q;
        if (!getQuote(key, q)) return;
        preClose = q.info.preClose();
        out = timerDeals[keyText(key)];
    }
    void subKLine(const Key& key, bool fetchToday) override
    {
        ExtQuote q;
        if (!getQuote(key, q)) return;
        change(key, SubKLine, 1);
        const auto it = bars.find(keyText(key));
        if (fetchToday && it != bars.end() && !it->second.empty())
            onProducerThread([&] { sigKLineChanged(key, int(it->second.size())); });
    }
    void unsubKLine(const Key& key) override { change(key, SubKLine, -1); }
    void getKLineListTime(KLineSendData& request, QList<QDateTime>& times, bool subscribe) override
    {
        ExtQuote q;
        if (!getQuote(Utility::convertKey(request.code, request.exchange), q)) return;
        request.startTime = marketNow;
        times = klineTimes;
        if (subscribe) subKLine(Utility::convertKey(request.code, request.exchange), false);
    }
    void getKLine1(const KLineSendData& request, std::vector<KlineInner>& out) override
    {
        for (const KlineInner& b : bars[keyText(Utility::convertKey(request.code, request.exchange))])
            if (!(b.time < request.startTime) && (request.count < 0 || int(out.size()) < request.count)) out.push_back(b);
    }
    void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out) override
    {
        out = bars[keyText(Utility::convertKey(request.code, request.exchange))];
    }
    void getDyKLineTime(const KLineSendData&, int count, QList<QDateTime>& out) override
    {
        for (int i = 0; i < count && i < klineTimes.size(); ++i) out.append(klineTimes[klineTimes.size() - 1 - i]);
    }
    void dyUpdateTime(const KLineSendData&, QList<QDateTime>& out) override { out = klineTimes; }
    void processTimerLine(TimerKLineSendData& request, QDateTime& first) override
    {
        ExtQuote q;
        const Key key = Utility::convertKey(request.code, request.exchange);
        if (!getQuote(key, q)) return;
        if (!axis.empty()) first = axis.front();
        change(key, SubTimeLine, 1);
    }
    void unsubTimerLine(const Key& key) override { change(key, SubTimeLine, -1); }
    void getTimerAllTime(const TimerKLineSendData&, std::vector<QDateTime>& out) override
    {
        out.insert(out.end(), axis.begin(), axis.end());
    }
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out, int,
                      double& preClose, bool& hasAverage) override
    {
        const auto it = points.find(keyText(Utility::convertKey(request.code, request.exchange)));
        if (it == points.end()) return;
        out = it->second;
        preClose = timeLinePreClose;
        hasAverage = timeLineHasAverage;
    }
    void getTimerLineChanges(const TimerKLineSendData& request, int perDay, TimeLineChanges& changes) override
    {
        const std::string key = keyText(Utility::convertKey(request.code, request.exchange));
        const auto log = timeLineLog.find(key);
        const auto it = points.find(key);
        if (log == timeLineLog.end() || log->second.empty() || it == points.end()) {
            IQuoteDataCenter::getTimerLineChanges(request, perDay, changes);
            return;
        }
        // The caller's revision must be the last one before the log or one in it.
        const bool known = changes.revision != 0 && changes.revision + 1 >= log->second.front().first;
        std::size_t from = it->second.size();
        for (const auto& entry : log->second)
            if (entry.first > changes.revision) from = std::min(from, entry.second);
        if (!known) from = 0;
        from = std::min(from, it->second.size());
        changes.points.assign(it->second.begin() + std::ptrdiff_t(from), it->second.end());
        changes.from = from;
        changes.total = it->second.size();
        changes.revision = log->second.back().first;
        changes.preClose = timeLinePreClose;
        changes.hasAverage = timeLineHasAverage;
    }
    bool getTodayTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose) override
    {
        const auto it = points.find(keyText(key));
        if (it == points.end()) return false;
        out = it->second;
        ExtQuote q;
        getQuote(key, q);
        preClose = q.info.preClose();
        return true;
    }
    void subHistoryTimerLine(const TimerKLineSendData&) override { ++historyLoads; }
    void getHistoryAllTimer(const TimerKLineSendData&, std::vector<QDateTime>& out) override
    {
        out.insert(out.end(), axis.begin(), axis.end());
    }
    void getHistoryTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                             double& basePrice, bool& hasAverage) override
    {
        ++historyFetches;
        getTimerLine(request, out, 0, basePrice, hasAverage);
    }
    int historyFetches = 0;
    void getSnapList(const std::string& block, int sortBy, int direct, int start, int count, std::vector<Key>&) override
    {
        snapListRequests.emplace_back(block, sortBy, direct, start, count);
    }
    void unGetSnapList() override { ++unGetSnapListCalls; }
    void unGetBlockOption() override { ++unGetBlockOptionCalls; }
    void getselfstockSort(int start, int count, int sortBy, int direct, int exchange) override
    {
        selfSortRequests.emplace_back(start, count, sortBy, direct, exchange);
    }
    void setSelfupdated(bool changed) override { selfUpdated = changed; }

protected:
    // The centre this one replaced, installed again when this one goes.
    IQuoteDataCenter* previous = nullptr;

private:
    bool subDeals(const Key& key, bool timer)
    {
        ExtQuote q;
        if (!getQuote(key, q)) return false;
        change(key, SubTransaction, 1);
        const int held = timer ? int(timerDeals[keyText(key)].size()) : int(deals[keyText(key)].size());
        if (timer)
            sigTimerTransactionCount(key, held);
        else
            sigTransactionCount(key, held);
        return true;
    }
    void change(const Key& key, SUBMSGTYPE kind, int delta)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int& c = counts[{keyText(key), kind}];
        c += delta;
        if (delta > 0) ++adds;
        if (c < 0) {
            underflow = true;
            underflowWhat = keyText(key) + " kind " + std::to_string(int(kind));
            c = 0;
        }
    }

    mutable std::mutex mutex;
    std::map<Key, ExtQuote> quotes;
    std::map<CountKey, int> counts;
    std::map<std::string, StockRelateInfo> relates;
    bool underflow = false;
    std::string underflowWhat;
    int adds = 0;
};
