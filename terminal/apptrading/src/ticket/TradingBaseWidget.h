#pragma once

#include <SarvikBLL/StockSearch.h>
#include <SarvikChartLib/BaseStyleWidget.h>

#include <QRect>
#include <QVariant>

class Border;
class MoveShrMag;
class QGridLayout;

// The frame every trading panel shares: a title strip, the drag and resize filter, a one-cell
// grid and the highlight of the page's top panel. Panels hear stock selections and state
// messages from the process-wide hub through the two receivers. GUI thread.
class TradingBaseWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit TradingBaseWidget(QWidget* parent = nullptr);
    ~TradingBaseWidget() override;

    void setTop(bool top);
    bool isTop() const { return m_isTop; }
    void hideTitle();
    Border* titleBorder() const { return m_titleBorder; }
    MoveShrMag* moveFilter() const { return m_moveShrMag; }

    // Title strip height of every panel: the current font size + 18.
    static int m_titleHeight;
    static int titleHeight() { return m_titleHeight; }
    Border* titleBar() const { return m_titleBorder; }
    QGridLayout* gridLayout() const { return m_gridLayout; }

    virtual void receiveStock(const StockSearch& stock, bool active) = 0;
    virtual void receiveMessage(const QVariant& message);

signals:
    void sigBRect(QRect rect);
    void sigRaise(QWidget* panel);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    Border* m_titleBorder;
    MoveShrMag* m_moveShrMag;
    QGridLayout* m_gridLayout;
    bool m_isTop = false;

private:
    QMetaObject::Connection m_stockConnection;
    QMetaObject::Connection m_messageConnection;
};
