#pragma once

#include "TargetListModel.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TimerKLineSendData.h>

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/TimerRecords.h>

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>

class QAction;
class QGridLayout;
class QMenu;
class QLabel;
class QSplitter;
class QThread;
class RefreshPacer;
class SelfPriceWindow;
class TargetPannal;
class TargetTitle;
class TargetWidget;
class TimerKLineChannel;
class TimerPannal;
class TimerSpiritWindow;
class TimerTargetPannal;
class TimerThumb;

// The intraday time-share chart of one instrument: one or more days, volume or a K-line
// indicator below, overlays, the own price line and a cross-hair. Its channel runs on a
// thread of its own; everything else on the GUI thread.
class TimerMainWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimerMainWidget(QWidget* parent = nullptr);
    ~TimerMainWidget() override;

    void setStock(StockSearch stock);
    void setActivate(bool on);
    void setGroupMode();
    void getTarget();
    // The shell's F3 and F4 commands while this page is shown.
    void openOverlayPicker() { showSpiritWindow(); }

    bool isActive() const { return active; }
    bool isRequested() const { return requested; }
    bool isGroupMode() const { return groupMode; }
    int days() const { return dayCount; }
    int maxDays() const { return maxDayCount; }
    bool crossHair() const { return crossOn; }
    const StockSearch& stock() const { return currentStock; }
    const QDateTime& axisEnd() const { return lastTime; }

    // Parts, for the hosts and the tests.
    TimerKLineChannel* timerChannel() const { return channel; }
    TimerPannal* pricePanel() const { return pannal; }
    TimerTargetPannal* volumePanel() const { return targetPannal; }
    QLabel* emptyCellHint() const { return emptyHint; }
    TargetPannal* indicatorPanel() const { return kLinePannal; }
    TargetWidget* selector() const { return targetWidget; }
    TargetTitle* titleLine() const { return title; }
    TimerThumb* axis() const { return thumb; }
    SelfPriceWindow* selfPrice() const { return selfPriceWindow; }
    TimerSpiritWindow* spirit() const;
    QMenu* openMenu() const { return menu; }
    QAction* addWatchAction() const { return addOptionAction; }
    QAction* removeWatchAction() const { return removeOptionAction; }
    QAction* overlayMenuAction() const { return overlayAction; }
    QAction* clearOverlayMenuAction() const { return clearOverlayAction; }
    // The text drawn over the chart (no quote right, test build).
    QString noticeText() const { return notice; }
    // Pushes move the line with every deal; the chart reads its changes at most once an interval.
    RefreshPacer* pushPacer() const { return pushes; }

signals:
    void stockChanged(TimerKLineSendData hd);
    void stockChangedKDJ(TimerKLineSendData hd);
    void sigCalendarChange();

public slots:
    void getTimerDataChanged(TimerKLineSendData hd);
    void getAllTimeComplate(TimerKLineSendData hd);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void calendarChanged();
    void tcpChanged(int kind, int state);
    void powerChanged(int kind);

private:
    struct NoticeGuard;

    bool isCurrent(const TimerKLineSendData& hd) const
    {
        return hd.exchange == currentStock.exchange && hd.code == currentStock.code;
    }
    TimerKLineSendData request(bool withTime) const;
    // The volume panel and the legend around the price series just drawn.
    void refreshChart();
    void getAllTime();
    void thumbCommplate(const TimerThumbArg& arg);
    void kLineChanged(TimerKLineSendData hd);
    void currentTargetTypeChanged(targetModel model);
    void updateTarget(int type);
    void showSelfPrice();
    void selfPriceChanged(double price, int number);
    void showSpiritWindow();
    void initMenu();
    void setNotice(const QString& text);
    void showChartsWhenStocked();
    QString titleName() const;
    // Ends pushes after the requests already on their way to the channel's thread, so a
    // subscription asked for just before is the one given back.
    void unsubscribeQueued(bool timeShare, bool minuteKLine);

    SelfPriceWindow* selfPriceWindow = nullptr;
    TargetTitle* title = nullptr;
    TimerKLineChannel* channel = nullptr;
    QThread* thread = nullptr;
    TimerThumb* thumb = nullptr;
    QSplitter* chartSplitter = nullptr;  // the price chart over the indicator charts
    QLabel* emptyHint = nullptr;          // what an empty cell of the four-chart window is for
    TimerPannal* pannal = nullptr;
    RefreshPacer* pushes = nullptr;
    TimerTargetPannal* targetPannal = nullptr;
    TargetPannal* kLinePannal = nullptr;
    TargetWidget* targetWidget = nullptr;
    int dayCount = 1;
    int maxDayCount = 10;
    StockSearch currentStock;
    QDateTime lastTime;
    // The trading day of the axis (its first slot's date): a calendar of another day replaces it.
    QDate axisDay;
    bool crossOn = false;
    bool groupMode = false;
    bool active = false;
    bool requested = false;
    // The chart's place among the channel's reads: a push then brings only what moved. Reset
    // when the chart is emptied here, so the next read gives every series whole.
    std::uint64_t chartMark = ~std::uint64_t(0);
    int currentTargetType = 3;
    QGridLayout* layout = nullptr;
    QPointer<TimerSpiritWindow> spiritWindow;
    QMenu* menu = nullptr;
    QAction* addOptionAction = nullptr;
    QAction* removeOptionAction = nullptr;
    QAction* overlayAction = nullptr;
    QAction* clearOverlayAction = nullptr;
    QString notice;

    std::shared_ptr<NoticeGuard> guard;
    boost::signals2::connection loadConnection;
    boost::signals2::connection powerConnection;
    boost::signals2::connection calendarConnection;
};
