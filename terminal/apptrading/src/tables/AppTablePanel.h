#pragma once

#include "TradingBaseWidget.h"

#include <SarvikBLL/StockSearch.h>

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class AppConditionWidget;
class AppEntrustWidget;
class AppHistoryWidget;
class AppPositionsWidget;
class AppTableBaseWidget;
class AppTradingChannel;
class GifButton;
class PRadioButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QThread;
class ShieldSpritKeyFilter;

// The lower half of the trading page: the panel frame's title strip with four tabs (positions,
// today's orders, history, condition orders), the refresh and order-window buttons, and one
// table page at a time. It tells the pages when the trade account logs in or out, refreshes the
// current one, posts row stocks to the other panels through the trading hub and runs the history
// channel on its own thread. GUI thread; the channel's work crosses only by queued calls.
class AppTablePanel : public TradingBaseWidget {
    Q_OBJECT
public:
    explicit AppTablePanel(QWidget* parent = nullptr);
    ~AppTablePanel() override;

    void setCurrentTab(int tab);
    void cancelAllIfEntrust();
    void reSetSize();
    void updatePositions(bool changeState);
    // The account's funds (and with them its positions) and the shown list asked again: an
    // unlock keeps the order system's session, so nothing else brings back what the lock dropped.
    void reloadAccount();
    void sendWatchListStock(const StockSearch& stock);

    // The trading message hub's two receivers; the frame connects them to the hub.
    void receiveStock(const StockSearch& stock, bool active) override;
    void receiveMessage(const QVariant& message) override;

    // Seams (GUI thread, before use): where a row's stock is posted (by default the trading
    // message hub, which hands it back to this host as to every other panel),
    // what opens the order window, and the account the login messages belong to.
    void setStockPoster(std::function<void(const StockSearch&, bool)> poster) { m_postStock = std::move(poster); }
    void setOrderWindowOpener(std::function<void(const StockSearch&)> opener) { m_openOrderWindow = std::move(opener); }
    void setAccountSource(std::function<QString()> source) { m_account = std::move(source); }
    void setLoginStatusSource(std::function<bool()> source) { m_loginStatus = std::move(source); }
    // How long closing waits for a history request in flight (GUI thread; default 2 s).
    void setCloseWait(int milliseconds) { m_closeWaitMs = milliseconds; }

    // For the trading page's tests.
    AppPositionsWidget* positionsPage() const { return m_pPositionsPage; }
    // The history and condition pages are built on first use (their tab's first show, or here).
    AppHistoryWidget* historyPage();
    AppEntrustWidget* entrustPage() const { return m_pEntrustPage; }
    AppConditionWidget* conditionPage();
    bool historyPageBuilt() const { return m_pHistoryPage != nullptr; }
    bool conditionPageBuilt() const { return m_pConditionPage != nullptr; }
    AppTableBaseWidget* currentPage() const { return m_pCurrentPage; }
    PRadioButton* tab(int number) const;
    PRadioButton* currentTab() const { return m_pCurrentTab; }
    GifButton* refreshButton() const { return m_pRefreshBtn; }
    QPushButton* orderWindowButton() const { return m_pOrderWindowBtn; }
    bool isTradeLogin() const { return m_bTradeLogin; }
    QThread* channelThread() const { return m_pChannelThread; }
    AppTradingChannel* tradingChannel() const { return m_pTradingChannel; }

signals:
    void sigUnLockTrade();
    void sigSendPosiTAsset(double hk, double us, double cn, double conversion, double todaypp, double posip, double hkt,
                           double ust, double cnt);
    void sigSendToSelfStock(StockSearch e);
    void sigShowStockLoan(StockSearch e, bool b);
    void sigShowStockLoan(StockSearch e);
    // The assets request of a refresh (tests watch it; the refresh sends it to the channel).
    void sigRefreshAssets();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Answers;

    void switchPage(AppTableBaseWidget* page, bool force = true);
    void markTab(PRadioButton* tab);
    void onTabClicked(PRadioButton* tab);
    void updateHeaderButtons();
    void refresh();
    void openOrderWindow();
    // The order-window button as wide as its text needs in either language, never below the
    // design width.
    void fitOrderWindowButton(int fontPixels);
    void rowStock(StockSearch& stock);
    void conditionNotice(const QString& text);
    void dropAccountData();
    AppTableBaseWidget* pageOfTab(PRadioButton* tab);
    void buildHistoryPage();
    void buildConditionPage();

    bool m_bTradeLogin = false;
    // What a history page built later starts with; the login messages keep it.
    bool m_bHistoryQueryEnabled = true;
    ShieldSpritKeyFilter* m_pKeyFilter = nullptr;
    QPushButton* m_pOrderWindowBtn = nullptr;
    StockSearch m_currentStock;
    AppTableBaseWidget* m_pCurrentPage = nullptr;
    AppEntrustWidget* m_pEntrustPage = nullptr;
    AppPositionsWidget* m_pPositionsPage = nullptr;
    AppHistoryWidget* m_pHistoryPage = nullptr;
    AppConditionWidget* m_pConditionPage = nullptr;
    PRadioButton* m_pCurrentTab = nullptr;
    PRadioButton* m_pEntrustTab = nullptr;
    PRadioButton* m_pPositionsTab = nullptr;
    PRadioButton* m_pHistoryTab = nullptr;
    PRadioButton* m_pConditionTab = nullptr;
    QButtonGroup* m_pHistoryTypeGroup = nullptr;
    QRadioButton* m_pHistoryEntrustRadio = nullptr;
    QRadioButton* m_pHistoryOverRadio = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    GifButton* m_pRefreshBtn = nullptr;
    QThread* m_pChannelThread = nullptr;
    AppTradingChannel* m_pTradingChannel = nullptr;
    // History answers reach the panel only through this, which the panel closes as it goes.
    std::shared_ptr<Answers> m_answers;
    int m_closeWaitMs = 2000;

    QString m_loggedAccount;
    std::function<void(const StockSearch&, bool)> m_postStock;
    std::function<void(const StockSearch&)> m_openOrderWindow;
    std::function<QString()> m_account;
    std::function<bool()> m_loginStatus;
};
