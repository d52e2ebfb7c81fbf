#pragma once

#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/StockSearch.h>

#include <QFrame>

#include "LowerTabArea.h"

class KLineMainWidget;
class KLineTitle;
class QSplitter;
class QStackedWidget;
class TimerMainWidget;
class UsOptionWidget;

// The middle column of the single-stock page: the title bar, the K-line or time-share chart,
// and the lower tab area with its strip. GUI thread.
class KLineWidget : public QFrame {
    Q_OBJECT
public:
    explicit KLineWidget(QWidget* parent = nullptr);
    ~KLineWidget() override;

    void setStock(const StockSearch& stock);
    void setActivate(bool on);
    void reLoaddpi();
    UsOptionWidget* getUsOptionWidget() const;
    void setStockRight(int mode);
    // The shell's key commands that concern the chart: 3 overlay picker, 4 clear overlays
    // (both on the time-share page), 5 time-share and day K-line in turn. Others: false.
    bool handleCommand(int command);

    KLineTitle* titleBar() const { return title; }
    KLineMainWidget* klinePage() const { return kline; }
    TimerMainWidget* timerPage() const { return timer; }
    QStackedWidget* chartStack() const { return stack; }
    NewsArea* newsArea() const { return news; }
    NewsTabs* newsTabs() const { return tabs; }

signals:
    void sigMouclick(StockSearch stock);
    void sendShowOrHide(bool check = false);
    void sigLeftShowOrHide(bool check = false);
    void sigF10();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slotKLineTypeChanged(KLineType type);
    void slotNewsShowOrHide(bool show);

private:
    KLineTitle* title;
    NewsArea* news;
    NewsTabs* tabs;
    QStackedWidget* stack;
    KLineMainWidget* kline;
    TimerMainWidget* timer;
    QSplitter* splitter;
};
