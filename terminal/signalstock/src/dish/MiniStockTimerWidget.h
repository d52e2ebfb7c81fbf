#pragma once

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TimerKLineSendData.h>

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/TimerRecords.h>

#include <QMap>
#include <QWidget>

#include <SarvikCommon/HandlerGate.h>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

class Border;
class IQuoteDataCenter;
class QLabel;
class QThread;
class RefreshPacer;
class StockDataCenter;
class TimerKLineChannel;
class TimerPannal;
class TimerThumb;

// Today's time-share chart of one stock, small: an optional title bar, the chart and its time
// axis. GUI thread; its channel runs on a thread of the widget's own, and every call into the
// channel is queued to that thread in order.
class MiniStockTimerWidget : public QWidget {
    Q_OBJECT
public:
    // `quotes` feeds the channel, `centre` the station, rights and calendar notices (either may
    // be the process's own; `centre` may be null).
    MiniStockTimerWidget(QWidget* parent, const QString& title, IQuoteDataCenter* quotes, StockDataCenter* centre);
    MiniStockTimerWidget(QWidget* parent, const QString& title);
    ~MiniStockTimerWidget() override;

    void setStock(const StockSearch& stock);
    void setActive(bool on) { m_active = on; }
    void initObjectNames();
    void hideTitle();
    void setTitleText(const QString& text);
    void setThree();

    // Quote right of an exchange (default: the user's) and the version text (default: the
    // program's).
    void setPowerCheck(std::function<bool(int exchange, bool option)> check) { power = std::move(check); }
    void setVersionText(const QString& version) { versionText = version; }

    const StockSearch& stock() const { return m_stock; }
    TimerPannal* panel() const { return m_pannal; }
    TimerThumb* axis() const { return m_thumb; }
    QString prompt() const { return promptText; }
    bool isHiddenUnsubscribed() const { return m_hiddenUnsubscribed; }
    // The line moves with every deal; the chart reads it again at most once an interval.
    RefreshPacer* pushPacer() const { return pushes; }
    void onStationStatus(int status, int kind, const QString& text);
    void powerChanged(int code);

signals:
    void stockChanged(TimerKLineSendData request);
    void sigTump(const TimerKLineSendData& request, bool push);
    void sigAlltime(const TimerKLineSendData& request);
    void sigCalendarChange();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onTimerArg(const TimerThumbArg& arg);
    void onAllTimeComplete(TimerKLineSendData request);
    void onTimerDataChanged(TimerKLineSendData request);
    void onTimeData(QMap<TimerDataKey, QMap<QDateTime, TimerData>> series, bool empty, double price);
    void onCalendarChange();
    void onCalendarLoaded();
    void reloadStock();
    TimerKLineSendData request() const;
    bool isCurrent(const TimerKLineSendData& r) const { return r.code == m_stock.code && r.exchange == m_stock.exchange; }
    void setPrompt(const QString& text);

    QLabel* m_infoLabel = nullptr;
    QThread* m_thread = nullptr;
    TimerKLineChannel* m_channel = nullptr;
    TimerThumb* m_thumb = nullptr;
    TimerPannal* m_pannal = nullptr;
    RefreshPacer* pushes = nullptr;
    Border* m_titleBar = nullptr;
    TimerThumbArg m_arg;
    StockSearch m_stock;
    bool m_isCross = false;
    int m_days = 1;
    bool m_active = false;
    bool m_hiddenUnsubscribed = false;
    StockDataCenter* centre = nullptr;
    std::function<bool(int, bool)> power;
    QString versionText;
    QString promptText;
    // The centre's handlers pass this gate; the destructor closes it before they go.
    std::shared_ptr<HandlerGate> gate = std::make_shared<HandlerGate>();
    // Held by the channel's thread from its start to its end: closed after the thread's wait, it
    // hands the channel's last use on that thread over to its deletion here through a lock the
    // thread checker sees (it cannot see the wait's).
    std::shared_ptr<HandlerGate> threadRuns = std::make_shared<HandlerGate>();
    std::vector<boost::signals2::scoped_connection> handlers;
};
