#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <KLineViewKit/ChartData.h>
#include <KLineViewKit/TimerSeriesPatch.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The data side of a time-share chart. Stock switches arrive queued on the channel's thread;
// the page reads axis, series and indicators by direct calls; the centre's pushes arrive on
// its producer thread. Shared members are read and written under the channel's mutex, and
// the channel records the subscriptions it holds so it removes exactly those.
// Every public method: any thread. The destructor (once the channel's thread has ended)
// waits for centre handlers still running.
class SARVIKBLL_API TimerKLineChannel : public QObject {
    Q_OBJECT
public:
    using SeriesMap = QMap<TimerDataKey, QMap<QDateTime, TimerData>>;

    explicit TimerKLineChannel(QObject* parent = nullptr, IQuoteDataCenter* centre = IQuoteDataCenter::instance());
    ~TimerKLineChannel() override;

    void setTimerChannelType(bool resend);
    void getAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis);
    void reGetAllTime(std::vector<QDateTime>& axis);
    void slotGetAlltime(const TimerKLineSendData& request);
    void getTimerData(const TimerKLineSendData& request, SeriesMap& series, bool& empty, double& preClose);
    void slotGetTimerData(const TimerKLineSendData& request, bool push);
    // The series of getTimerData as what changed since the reader's last read: a reader that
    // keeps what it applied holds its series current for the cost of the minutes a push moved.
    // `mark` is the reader's: NoMark (or a read by anyone else since) gives every series whole.
    // Any thread.
    static constexpr std::uint64_t NoMark = ~std::uint64_t(0);
    void getTimerDataChanges(const TimerKLineSendData& request, TimerSeriesPatch& patch, bool& empty, double& preClose,
                             std::uint64_t& mark);
    void getTarget(const TimerKLineSendData& request, QList<MapTargetData>& out);
    void getTargetOther(const TimerKLineSendData& request, TargetTypeEnum kind, QList<MapTargetData>& out);
    void unSubStockData(TimerKLineSendData request, bool timeShare, bool minuteKLine);

public slots:
    void asynGetAllTime(TimerKLineSendData request);
    void asynGetAllKLine(TimerKLineSendData request);

signals:
    void sendTimerDataChanged(TimerKLineSendData request);
    void sendAllTimeComplate(TimerKLineSendData request);
    void sigTimedata(QMap<TimerDataKey, QMap<QDateTime, TimerData>> series, bool empty, double preClose);
    void sigPtimedata(QMap<TimerDataKey, QMap<QDateTime, TimerData>> series);
    // The same push as its changes to the panel series sent before (by sigTimedata or as
    // changes): a receiver that keeps the series applies these, so a push costs what changed,
    // whatever the days shown. Pushes are asked for on the channel's thread, so they arrive
    // in the order they were built.
    void sigPtimedataChanges(TimerSeriesPatch patch);
    void sigSetTime(std::vector<QDateTime>& axis);
    void sigSendKLineChange(TimerKLineSendData request);

private:
    void onStockTimeLineChange(const IQuoteDataCenter::Key& key);
    void onStockKLineChange(const IQuoteDataCenter::Key& key, int count);
    void onRefreshData(int exchange);
    void overlingAdd();
    void overlingClear();
    void buildSeries(const TimerKLineSendData& request, SeriesMap& series, bool& empty, double& preClose, bool panel,
                     TimerSeriesPatch* patch = nullptr, std::uint64_t* readNumber = nullptr);
    void getAllKeysTimerData(const TimerKLineSendData& request, SeriesMap& series, double preClose, int decimals);
    bool isCurrent(const IQuoteDataCenter::Key& key);
    // Whether the key is one of the overlays, while overlay changes redraw the chart.
    bool isShownOverlay(const IQuoteDataCenter::Key& key);
    // The minute of a point as a local time. A local QDateTime asks the C library for the zone
    // on every construction (a file system look-up each time), and a push reads the same
    // minutes again and again: each is made once.
    QDateTime minuteOf(int date, int time);
    TimerKLineSendData current();

    IQuoteDataCenter* m_centre;
    // Standard mutexes: ThreadSanitizer sees them, unlike the futexes behind QMutex.
    std::mutex m_mutex;
    TimerKLineSendData m_current;
    KLineSendData m_minuteRequest;
    QString m_volumeUnit;
    int m_slotCount = 0;
    int m_volumeDivisor = 1;
    bool m_overlayResend = false;
    bool m_timeShareHeld = false;
    IQuoteDataCenter::Key m_timeShareKey;
    int m_klineHeld = 0;
    IQuoteDataCenter::Key m_klineKey;
    // The centre's handlers run on its threads and may be under way while the channel goes
    // (a disconnection does not wait for them): each holds the gate, which the destructor
    // closes first, waiting for those still running.
    struct PushGate;
    std::shared_ptr<PushGate> m_gate;
    std::vector<boost::signals2::scoped_connection> m_connections;

    // The last series built, per form (panel, chart): a push changes a minute or two, so only
    // points that differ from what they were built from are built again, whatever the days.
    struct Built {
        bool valid = false;
        std::uint64_t reads = 0;    // reads of this form so far
        std::uint64_t revision = 0; // the centre's, for the points held
        int dayCount = 0;
        int perDay = 0;
        QString code;
        int exchange = 0;
        int decimals = 0;
        int divisor = 1;
        QString unit;
        QString language; // a label text, so a language switch builds anew
        double preClose = 0;
        bool hasAverage = false;
        bool redUp = false;
        std::vector<Market::QuoteDef::TimeLine> points;
        QMap<QDateTime, TimerData> prices;
        QMap<QDateTime, TimerData> averages;
    };
    std::mutex m_builtMutex;
    Built m_built[2];
    // Overlay lines as last built, per instrument ("exchange.code"): most pushes leave them as
    // they were, so they are built again only from the first point that differs. Under
    // m_builtMutex.
    struct OverlayBuilt {
        std::vector<Market::QuoteDef::TimeLine> points;
        double preClose = 0;
        QMap<QDateTime, TimerData> values;
        double lastPrice = 0;
        double lastRate = 0;
        bool distinct = false; // every shown point its own minute
    };
    QHash<QByteArray, OverlayBuilt> m_overlays;
    std::mutex m_timesMutex;
    QHash<qint64, QDateTime> m_times;
};
