#pragma once

#include "TradeWidget.h"

// The window that changes a working order: a ticket pre-filled with the order's stock, kind,
// price and quantity, in a frameless tool window on top. An ordinary order's change goes back
// to the table with sigChangeOrder; a condition order's change is sent from here. GUI thread.
class ModifyWidget : public TradeWidget {
    Q_OBJECT
public:
    ModifyWidget(int number, const QString& title, int condKind, QWidget* parent = nullptr);
    ~ModifyWidget() override;

    void loadStock(const StockSearch& stock);
    void setStockName(const QString& kindText);
    void setPriceView(const QString& date, double value);
    void setOrderData(double price, double amount, int direction, int offset, int quantity, int filled,
                      const QString& orderId, int status);
    void adjustWidth();
    void setQuantityText(const QString& text);
    void onSubmit();
    void resetFont(int screen);

    // What the window trades as (3 for the order tables' windows); set before any other call.
    void setLoanKind(int kind) { m_loanKind = kind; }
    int status() const { return m_status; }
    bool isConditionModify() const { return m_conditionModify; }

    void receiveStock(const StockSearch&, bool) override {}

signals:
    void sigChangeOrder(int quantity, double price, int status, QString orderId);

public slots:
    void setStock(StockSearch& stock, bool active) override;
    void startRefresh() override;
    void priceChanged() override;
    void LastPriceChanged(double price) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showConditionInputs(int kind);
    int m_status = 0;
    int m_condKind = 0;
    int m_screen = 0;
    bool m_conditionModify = false;
};
