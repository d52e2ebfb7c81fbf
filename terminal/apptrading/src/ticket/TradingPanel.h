#pragma once

#include "TradeWidget.h"

#include <SarvikBLL/MiniTickModel.h>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include <functional>
#include <map>

class MoreTradePanel;

// One saved extra order window of the page's layout.
struct TradePanelState {
    QPoint pos;
    QString form;
    QString code;
    int kind = 0;
    int exchange = 0;
    int number = 0;
    bool top = false;
};

// The order ticket docked in the trading page (ticket 0): follows the hub's stock, fills the
// kinds by market, follows the last price, carries out the page's order keys, opens the extra
// order windows, and owns the trade login state and the order system's lifetime. GUI thread.
class TradingPanel : public TradeWidget {
    Q_OBJECT
public:
    explicit TradingPanel(QWidget* parent = nullptr);
    ~TradingPanel() override;

    void receiveStock(const StockSearch& stock, bool active) override;
    void handleCommand(const StockSearch& command);
    void setSnapshotActive(bool active);
    void onTradeLogin();
    void onLockClicked();
    void logoutTrade();
    void RtnOMSReLogin(int code, const QString& message);
    void onForceLogout();
    void setTradeLogin(bool loggedIn, bool clear);
    void restoreWindows(const QVector<TradePanelState>& windows);
    void connectWindow(MoreTradePanel* window);
    void resetFont();
    void reloadDpi();
    static bool isOnScreen(const QPoint& point);
    static void saveLastStock(const QString& code, int exchange);

    void arrangeBothButtons();
    void arrangeBuyOnly();
    void arrangeSellOnly();
    int followCount() const { return m_followCount; }
    QPushButton* lockButton() const { return m_lockButton; }

    // Whether the order system is stopped when the panel goes (the page's own panel does).
    bool ownsOrderSystem = true;
    // Opens a notice that stays while the trader works on; it is closed when overtaken.
    std::function<QWidget*(const QString& title, const QString& text)> openNotice;
    // The "outcome unknown" boxes on screen, one per order still without its answer.
    QList<QWidget*> unknownBoxes() const;
    // The notice that the trade account was logged in again after a reconnect, while shown.
    QWidget* reloginNotice() const;

signals:
    void sigMiniTick(QList<MiniTickModel> prices, QList<MiniTickModel> summary);
    void sigMoreShowLoan(StockSearch stock, bool b = false);

public slots:
    void slotRtnOrder(const QString& message);
    void CreateTradeWC(int v = 0);
    void slotRecPosition(int quantity, double price);

    void setStock(StockSearch& stock, bool active) override;
    void startRefresh() override;
    void typeChanged(QString text) override;
    void priceChanged() override;
    void placeOrder(int direction) override;
    void LastPriceChanged(double price) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restorePrice();
    void relog(const char* function, int line, const std::string& text);
    void closeUnknownBox(int requestId);

    QPushButton* m_lineButton;
    QPushButton* m_lockButton;
    int m_followCount = 0;
    std::map<int, QPointer<QWidget>> m_unknownBoxes;
    QPointer<QWidget> m_reloginNotice;
};
