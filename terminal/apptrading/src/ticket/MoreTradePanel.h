#pragma once

#include "TradeWidget.h"

// A free-floating order window (numbers 2 to 26, and 1 for the table host's condition
// orders): the whole ticket or its simple layout, pinned on top or a child of the docked
// panel. GUI thread.
class MoreTradePanel : public TradeWidget {
    Q_OBJECT
public:
    MoreTradePanel(int number, const QString& title, const QString& form, QWidget* parent = nullptr);
    ~MoreTradePanel() override;

    void loadStock(const StockSearch& stock);
    void setTypeText(const QString& text);
    void setQuantityText(const QString& text);
    void setKindIndex(int index);
    int kindIndex() const;
    QString formText() const;
    using TradeWidget::saveQuantity;
    void receiveStock(const StockSearch&, bool) override {}
    bool isConditionWindow() const { return m_conditionWindow; }
    bool isUnpinned() const { return m_unpinned; }
    QPushButton* topButton() const { return m_topButton; }
    QPushButton* simpleButton() const { return m_simpleButton; }
    QSize wholeSize() const { return QSize(m_wholeWidth, m_wholeHeight); }
    QSize simpleSize() const { return QSize(m_simpleWidth, m_simpleHeight); }
    void arrangeBothButtons();
    void arrangeBuyOnly();
    void arrangeSellOnly();

signals:
    void SigParent(int value);
    void sigHided();

public slots:
    void SlotTopBtn();
    void SlotSimple();
    void SlotShowSimple();
    void SlotShowAll();

    void setStock(StockSearch& stock, bool active) override;
    void startRefresh() override;
    void typeChanged(QString text) override;
    void priceChanged() override;
    void placeOrder(int direction) override;
    void LastPriceChanged(double price) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void computeLayout();
    void resetFont(int screen);
    void refreshStyle(QPushButton* button);
    void restorePrice();

    QPushButton* m_topButton;
    QPushButton* m_simpleButton;
    int m_wholeWidth = 0, m_wholeHeight = 0;
    int m_simpleWidth = 0, m_simpleHeight = 0;
    int m_screen = 0;
    int m_followCount = 0;
    int m_fontSize = 12;
    bool m_unpinned = false;
    bool m_conditionWindow = false;
    double m_rate = 1.0;
    boost::signals2::scoped_connection m_powerConnection;
};
