#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <KLineViewKit/ChartData.h>

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>

#include <map>
#include <memory>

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
    mutable QMutex m_mutex;
    bool m_loadIdle = true;
    KLineSendData m_request;
    int m_klineType = 0;
    QString m_volumeUnit;
    int m_volumeDivisor = 1;
    // K-line subscriptions taken by this channel's loads, by instrument.
    std::map<IQuoteDataCenter::Key, int> m_held;
    boost::signals2::scoped_connection m_klineConnection;
};
