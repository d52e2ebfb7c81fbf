#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QSize>
#include <QVariant>

class Border;
class MoveShrMag;
class QGridLayout;
class StockSearch;

// The base of the trading page's floating panels: a title bar in row 0 of a grid, dragging
// and resizing by the frame, and the page's two entry points. GUI thread.
class TradingBaseWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit TradingBaseWidget(QWidget* parent = nullptr);
    ~TradingBaseWidget() override;

    virtual void receiveStock(const StockSearch& stock, bool flag) = 0;
    virtual void receiveMessage(const QVariant& message);

    // The title-bar height every trading panel shares: the interface font size + 18.
    static int titleHeight();

    Border* titleBar() const { return m_titleBar; }
    QGridLayout* gridLayout() const { return m_grid; }

signals:
    void sigBRect(QSize size);
    void sigRaise(QWidget* panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Border* m_titleBar = nullptr;
    QGridLayout* m_grid = nullptr;
    MoveShrMag* m_mover = nullptr;
};
