#pragma once

#include <SarvikSignalStock/Export.h>
#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/StockSearch.h>

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <boost/signals2/connection.hpp>

class KLineMainController;
class KLinePanal;
class TimeThumb;

// The trading page's small candlestick chart: one panel with the moving averages and the
// navigator under it, fed by its own controller. GUI thread.
class SARVIKSIGNALSTOCK_API MiniStockKLineWidget : public QWidget {
public:
    explicit MiniStockKLineWidget(QWidget* parent = nullptr);
    ~MiniStockKLineWidget() override;

    void CustomEvent(StockSearch stock);
    void klineTypeChanged(KLineType type);
    void clearUI();
    void getDyTimeList(const QList<QDateTime>& times);
    void getInitTimeList(const QList<QDateTime>& times);
    // A hidden chart ends its K-line push; the next CustomEvent loads and subscribes again.
    void setActive(bool active);

    KLineMainController* controller() const { return m_controller; }
    KLinePanal* panel() const { return m_pannal; }
    TimeThumb* navigator() const { return m_thumb; }
    bool crossOn() const { return m_isCross; }
    const StockSearch& stock() const { return m_stock; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void timeDynamicTime(const QDateTime& time, int count);
    void powerChanged(int code);

    KLineMainController* m_controller;
    bool m_isCross = false;
    TimeThumb* m_thumb;
    KLinePanal* m_pannal;
    int m_targetType = 1;
    QDateTime m_time;
    int m_count = 0;
    StockSearch m_stock;
    boost::signals2::scoped_connection m_powerConnection;
};
