#pragma once

#include "TradingBaseWidget.h"

#include <SarvikBLL/MiniTickModel.h>

#include <boost/signals2/connection.hpp>

#include <QList>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class DealTableWidget;
class HandlerGate;
class MiniStockWidget;
class MiniTradingTickWidget;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class ServerTimeSchedule;

// The quote side panel beside the trading page's order ticket: the chosen stock's title and
// halted or delisted mark, the one-line quote strip, the compact charts and, where the market,
// the quote right and the width allow it, the deal table. It also polls the server time and
// from it refreshes the instrument files at fixed times of day. GUI thread.
class AppStockPanel : public TradingBaseWidget {
    Q_OBJECT
public:
    explicit AppStockPanel(QWidget* parent = nullptr);
    ~AppStockPanel() override;

    void receiveStock(const StockSearch& stock, bool active) override;
    void resendStock(bool active);
    void updateDealTable();
    void showDealTable();
    void hideDealTable();
    void reSetSize();
    // A saved layout: the panel's place and size and the size of its quote strip.
    void setSizePos(const QPoint& pos, const QSize& size, const QSize& innerSize);
    QSize panelSize() const;
    void setMiniWidth(const QSize& size, bool allowed);
    // The market data centre's quote-right change; 2 and 4 redraw the stock with the new right.
    void onPowerChange(int code);
    const StockSearch& currentStock() const { return m_stock; }

    // Seams the page leaves at their defaults (the system's services) and tests replace.
    // The quote right of an exchange (second map for codes with "@").
    void setQuoteRights(std::function<bool(int exchange, bool option)> rights) { m_rights = std::move(rights); }
    // The trading status of an instrument; false when the market data centre does not know it.
    void setStatusLookup(std::function<bool(const QString& code, int exchange, int& status)> lookup)
    {
        m_status = std::move(lookup);
    }
    // The watch list: whether a stock is in it, and adding (true) or removing (false) one. The
    // change runs off the GUI thread.
    struct WatchList {
        std::function<bool(const QString& code, int exchange)> contains;
        std::function<void(const QString& code, int exchange, bool add)> change;
    };
    void setWatchList(WatchList watchList) { m_watchList = std::move(watchList); }
    // The instrument-file refresh; it runs on the global pool, at most one at a time.
    void setRefreshJob(std::function<void()> job) { m_refreshJob = std::move(job); }

    QTimer* pollTimer() const { return m_timer; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* statusMark() const { return m_mark; }
    MiniTradingTickWidget* tickWidget() const { return m_tick; }
    MiniStockWidget* stockWidget() const { return m_stockWidget; }
    DealTableWidget* dealTable() const { return m_deal; }
    QAction* addAction() const { return m_addAction; }
    QAction* removeAction() const { return m_removeAction; }
    QAction* openAction() const { return m_openAction; }
    // The context menu while it is open, else null.
    QMenu* contextMenu() const { return m_menu; }
    bool dealTableAllowed() const { return m_dealAllowed; }
    int quoteRight() const { return m_quoteRight; }
    int rememberedDealWidth() const { return m_dealWidth; }
    // The deal table's normal width at the current screen rate.
    int dealNormalWidth() const;

public slots:
    void slotGetServerTime(double serverTime);
    void slotMiniTick(QList<MiniTickModel> prices, QList<MiniTickModel> summary);

signals:
    void sigGetServerTime();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMark(const StockSearch& stock);
    void openStockPage();
    void changeWatchList(bool add);
    void refreshInstrumentFile();
    // 170 × rate + the minimum width, the width from which the deal table fits beside the strip.
    double dealThreshold() const;

    QLabel* m_title = nullptr;
    QLabel* m_mark = nullptr;
    MiniTradingTickWidget* m_tick = nullptr;
    MiniStockWidget* m_stockWidget = nullptr;
    DealTableWidget* m_deal = nullptr;
    StockSearch m_stock;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_openAction = nullptr;
    QMenu* m_menu = nullptr;
    bool m_layoutRestored = false;
    bool m_dealAllowed = false;
    bool m_tableHiddenLayout = false;
    double m_rate = 1.0;
    int m_quoteRight = 0;
    int m_dealWidth = 0;
    QTimer* m_timer = nullptr;
    // Shared with the refresh running on the pool, which marks its end there after the panel
    // may be gone.
    std::shared_ptr<ServerTimeSchedule> m_schedule;
    std::function<void()> m_refreshJob;
    std::function<bool(int, bool)> m_rights;
    std::function<bool(const QString&, int, int&)> m_status;
    WatchList m_watchList;
    // The quote-right change is raised on any thread; its handler enters only while the panel
    // stands.
    std::shared_ptr<HandlerGate> m_gate;
    boost::signals2::scoped_connection m_powerConnection;
};
