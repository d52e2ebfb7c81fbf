#pragma once

#include <SarvikSignalStock/Export.h>

#include <SarvikBLL/StockSearch.h>

#include <QWidget>

class Border;
class KStockTypeWidget;
class MiniStockKLineWidget;
class MiniStockTimerWidget;

// The trading page's compact chart of one stock: the period selector on a 30-pixel bar and,
// under it, the mini time-share chart for the time-share period or the mini K-line chart for
// every other. Only the visible chart is loaded, and only while active. GUI thread.
class SARVIKSIGNALSTOCK_API MiniStockWidget : public QWidget {
    Q_OBJECT
public:
    explicit MiniStockWidget(QWidget* parent = nullptr);
    ~MiniStockWidget() override;

    void setStockSearch(const StockSearch& stock, bool active);
    const StockSearch& getStock() const { return m_stock; }
    void reSetSize();

    MiniStockTimerWidget* timerWidget() const { return m_timerWidget; }
    MiniStockKLineWidget* klineWidget() const { return m_klineWidget; }
    KStockTypeWidget* typeWidget() const { return m_typeWidget; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void stockTypeChanged(int type);

    MiniStockTimerWidget* m_timerWidget = nullptr;
    MiniStockKLineWidget* m_klineWidget = nullptr;
    KStockTypeWidget* m_typeWidget = nullptr;
    Border* m_titleBar = nullptr;
    StockSearch m_stock;
    int m_type = 9;
    bool m_active = false;
};
