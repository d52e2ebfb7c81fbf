#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TargetSeriesCache.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <KLineViewKit/ChartData.h>

#include <QList>
#include <QMap>
#include <QObject>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <mutex>

template <typename Signature, unsigned Threads> class SignalWorker;

// The data side of the K-line chart. Stock, period and window changes arrive queued on the
// channel's thread and are loaded on a private pool of six threads; the page reads bars and
// indicators by direct calls on its own thread. Every answer carries its request.
//
// The channel counts the K-line subscriptions its loads took and releases exactly those: a
// load that finds no instrument takes none, a load that finishes after the page moved on
// gives its subscription back at once, and the destructor stops the pool first.
class SARVIKBLL_API StockKLineChannel : public QObject {
    Q_OBJECT
public:
    explicit StockKLineChannel(QObject* parent = nullptr, IQuoteDataCenter* centre = IQuoteDataCenter::instance());
    ~StockKLineChannel() override;

    // Page thread.
    void getCurrentMap(const KLineSendData& request, QMap<QDateTime, KLineData>& bars);
    void getTarget(const KLineSendData& request, TargetTypeEnum kind, QList<MapTargetData>& out);
    void getRpcDyTimeChanged(const KLineSendData& request, int count, QList<QDateTime>& times);
    // A change of an instrument's bars is handed over once until the page takes it: the page
    // calls this first with what the signal said and gets the greatest count raised meanwhile.
    int takeDataCenterDy(const KLineSendData& pushed, int count);
    void stockKLineTypeChanged(KLineSendDataType type);
    void unSubKLineData();

    // How many K-line subscriptions the channel holds (tests).
    int heldSubscriptions() const;

public slots:
    void getMineNews(KLineSendData request, TimePointMap dates);
    void getStockChanged(KLineSendData request);
    void getDyLoadData(KLineSendData request);

signals:
    void sendStockChangedComplate(KLineSendData request, QList<QDateTime> times);
    void sendDyLoadDataComplate(KLineSendData request, QList<QDateTime> times);
    void sendDataCenterDy(KLineSendData request, int count);
    void sendMineNews(KLineSendData request, QMap<QDateTime, QList<InformationNewsData>> marks);

private:
    void threarHandle(const void* buffer, unsigned size);
    void onStockKlineChange(const IQuoteDataCenter::Key& key, int count);
    void releaseHeldLocked();
    void getKLineTooltip(const KLineSendData& request, KLineTooltip& tooltip, int decimals, const KlineInner& bar,
                         const QDateTime& time, float preClose, const QString& volumeUnit, int volumeDivisor);

    IQuoteDataCenter* m_centre;
    std::unique_ptr<SignalWorker<void(const void*, unsigned), 6>> m_worker;
    // Standard locks: ThreadSanitizer sees what they order (Qt's are built without it).
    mutable std::mutex m_mutex;
    bool m_loadIdle = true;
    KLineSendData m_request;
    int m_klineType = 0;
    QString m_volumeUnit;
    int m_volumeDivisor = 1;
    // K-line subscriptions taken by this channel's loads, by instrument.
    std::map<IQuoteDataCenter::Key, int> m_held;
    // Changes handed over and not yet taken, by instrument, with the greatest count raised:
    // pushes and snapshots come far faster than a chart redraws, and queue no more than one.
    std::mutex m_dyMutex;
    std::map<IQuoteDataCenter::Key, int> m_dyPending;
    boost::signals2::scoped_connection m_klineConnection;
    // The indicators of the series shown, kept so that a window change or a pushed bar does
    // not compute every bar again. The page thread's getTarget is its only user.
    std::mutex m_targetMutex;
    std::unique_ptr<TargetSeriesCache> m_targets;
    std::vector<KlineInner> m_targetBars;  // the bars of m_targetSource at m_targetRevision
    std::uint64_t m_targetRevision = 0;
    TargetSeriesCache::Source m_targetSource;
    // The chart entries built for the series shown, with the bar each was built from.
    struct ShownSource {
        QString code;
        int exchange = 0;
        int type = 0;
        int stockRight = 0;
        int decimals = 0;
        QString volumeUnit;
        int volumeDivisor = 1;
        QString language;  // a tooltip label: a switched language builds every entry again
        bool operator==(const ShownSource& o) const
        {
            return code == o.code && exchange == o.exchange && type == o.type && stockRight == o.stockRight &&
                   decimals == o.decimals && volumeUnit == o.volumeUnit && volumeDivisor == o.volumeDivisor &&
                   language == o.language;
        }
    };
    ShownSource m_shownSource;
    std::map<QDateTime, std::pair<KlineInner, KLineData>> m_shownBars;
};
