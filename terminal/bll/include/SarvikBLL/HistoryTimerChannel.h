#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <KLineViewKit/ChartData.h>

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>

#include <vector>

// The data side of the history time-share window: the minute points of one past day turned
// into price, average and volume series. The request arrives queued on the channel's thread;
// the window reads series by direct calls on its own thread; the centre's pushes mark the
// points stale on its producer thread. The held points are swapped in whole under the mutex.
class SARVIKBLL_API HistoryTimerChannel : public QObject {
    Q_OBJECT
public:
    explicit HistoryTimerChannel(QObject* parent = nullptr, IQuoteDataCenter* centre = IQuoteDataCenter::instance());
    ~HistoryTimerChannel() override;

    // Window thread.
    void getAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis);
    void getTimerInfo(const TimerKLineSendData& request, QMap<TimerDataKey, QMap<QDateTime, TimerData>>& series,
                      QList<MapTargetData>& targets);

    // The direction of x against y at d decimals: 1 or 2 by the colour convention, 0 equal.
    static int direction(double x, double y, int d);

public slots:
    void asynGetAllTime(TimerKLineSendData request);

signals:
    void sendTimerDataChanged(TimerKLineSendData request);
    void sendAllTimeComplate(TimerKLineSendData request);

private:
    void onStockTimeLineChange(const IQuoteDataCenter::Key& key);
    // volumeUnit follows each point's volume in its tooltip.
    void processTimer(int d, const std::vector<Market::QuoteDef::TimeLine>& points, double base, bool average,
                      const QString& volumeUnit, QMap<TimerDataKey, QMap<QDateTime, TimerData>>& series);
    void processTarget(const Market::QuoteDef::QuoteInstrumentInfo& info, const std::vector<Market::QuoteDef::TimeLine>& points,
                       double base, QList<MapTargetData>& targets);

    IQuoteDataCenter* m_centre;
    TimerKLineSendData m_current;
    bool m_reload = false;
    double m_basePrice = 0;
    bool m_hasAverage = true;
    std::vector<Market::QuoteDef::TimeLine> m_points;
    QMutex m_mutex;
    boost::signals2::scoped_connection m_connection;
};
