#pragma once

#include <SarvikAppTrading/SarvikAppTradingExport.h>

#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class AppAssetPanel;
class AppStockPanel;
class AppTablePanel;
class AppTradingChannel;
class MessageDialog;
class MessageWindow;
class MoveShrMag;
class QPushButton;
class QScrollArea;
class QSettings;
class QThread;
class QTimer;
class SelfStockList;
class StockLoanWidget;
class TradingPanel;

// The trading page (module 10): a free-form desktop of five movable panels (order ticket,
// watch list, quote side panel, asset area, order tables) inside one fixed-size content area,
// with their layout kept per user in the position file. It owns the web-API trading channel on
// a thread of its own, the trade message window and the lending dialog, routes frame messages
// to its panels and runs the trade-account login. GUI thread.
class SARVIKAPPTRADING_API SarvikAppTrading : public FrameContainerBase {
    Q_OBJECT
public:
    SarvikAppTrading(QWidget* parent, bool active);
    // What the navigation menu shows for the page (the constructor's model): the shell lists
    // the page before it builds it.
    static NavigationStruct navigationModel();
    ~SarvikAppTrading() override;

    void SetSetting();
    void reStore();
    // Saves the layout and stops the channel thread: the page's shut-down step.
    void savePsize();
    // How long stopping the page waits for a web request of its channels in flight (GUI
    // thread; default 2 s).
    void setCloseWait(int milliseconds);
    void showMessage();

    void SetActivate(bool active) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the start-up account checks found of the trade password.
    enum class PasswordState { Unknown, Yes, No };

    // Seams for tests, read when a page is built: the available screen rectangle, the two
    // blocking account checks (run on the page's own workers), the information box, the
    // restart box of a user without a funds account, and how long a login waits for an
    // unanswered trade-password check.
    struct Services {
        std::function<QRect(const QWidget* page)> screenRect;
        // 1 a trade password is set, 0 none yet, anything else unknown (the request failed).
        std::function<int()> passwordCheck;
        std::function<void(QVector<QString>& answer)> bindCheck;
        std::function<void()> loadQuantities;
        std::function<void(const QString& title, const QString& text)> inform;
        std::function<bool(const QString& title, const QString& text)> askRestart;
        std::function<void(int code)> exit;
        int passwordWaitMs = 10000;
        int reloginNoticeMs = 30000;
        int restartDelayMs = 1000;
    };
    static Services defaultServices();
    static Services& services();

    // For tests: the panels and the page's state.
    TradingPanel* tradingPanel() const { return m_tradingPanel; }
    SelfStockList* selfList() const { return m_selfList; }
    AppStockPanel* stockPanel() const { return m_stockPanel; }
    // The panels fed by quotes (the watch list, the stock's quote panel with its chart and
    // deals), which the shell shows as stale while the quote link is down.
    QList<QWidget*> quoteFedPanels() const;
    AppAssetPanel* assetPanel() const { return m_assetPanel; }
    QScrollArea* assetArea() const { return m_assetArea; }
    AppTablePanel* tablePanel() const { return m_tablePanel; }
    MessageWindow* messageWindow() const { return m_messageWindow; }
    StockLoanWidget* stockLoan() const { return m_stockLoan; } // null until first shown
    QPushButton* expandMergeButton() const { return m_expandMergeBtn; }
    QWidget* contentWidget() const { return m_content; }
    QScrollArea* mainScroll() const { return m_mainScroll; }
    AppTradingChannel* channel() const { return m_channel; }
    QThread* channelThread() const { return m_channelThread; }
    QTimer* reloginTimer() const { return m_reloginTimer; }
    const QList<QWidget*>& raiseOrder() const { return m_raiseOrder; }
    QString tierText() const;
    bool isExpanded() const { return m_expanded; }
    int topHeight() const { return m_topHeight; }
    int contentWidth() const { return m_contentWidth; }
    int contentHeight() const { return m_contentHeight; }
    int miniWidth() const { return m_miniWidth; }
    int assetUserHeight() const { return m_assetUserHeight; }
    QRect screenRect() const { return m_screenRect; }
    PasswordState passwordState() const { return PasswordState(m_passwordState.load()); }
    bool hasTradePassword() const { return m_hasTradePassword; }
    bool deviceBound() const { return m_deviceBound; }
    // Waits (running events) until the start-up checks have ended; false after limitMs.
    bool waitForChecks(int limitMs);
    static int assetWidth() { return m_assetwidth; }
    static int selfWidth() { return m_selfwidth; }

    // The stacking order of a "tier" value: panel names from top to bottom, each followed by
    // "/"; unknown names are skipped and repeats count once.
    static QStringList parseTier(const QString& tier);

signals:
    void sigSetPed(QString password);
    void sigUpdatePosition(bool changeState);
    void sigLoadOms();

public slots:
    void slotLogin();
    void btnClicked();
    void showStockLoan(StockSearch stock, bool b = false);
    void slotUsTradeStateChange();

protected:
    void CustomEvent(StockSearch e) override;
    void ReceiveSimpleMessage(const QVariant& v) override;

private:
    struct Checks;

    void loadslotThread();
    void closeChannel();
    void startChecks();
    void runCheck(std::function<void()> job);
    void onPasswordChecked(bool has);
    void onBindChecked(const QVector<QString>& answer);
    void onTransPwd(const QVector<QString>& answer);
    void onTradeLoginClosed(bool loggedIn);
    void onTradeLoggedOut();
    void openTradeLogin();
    void openFirstPassword();
    void offerRestart();
    void waitForPasswordCheck();
    void endPasswordWait();
    void startPasswordCheck();
    void setWidgetTop(QWidget* w, bool on);
    void getRaiseWidget(QWidget* w);
    void slotSelfListDoubleClicked(const QString& code, int exchange);
    void onStockLoanStock(const StockSearch& stock);
    StockLoanWidget* ensureStockLoan();
    QString panelName(QWidget* w) const;
    QWidget* panelOfName(const QString& name) const;

    // Layout and position file.
    void loadPosize();
    void CountMiniWidth();
    // Moves a stored place that lay beside the ticket of the saved width and that the ticket now
    // covers out to the ticket's right edge; returns by how much.
    int besideTicket(QRect* place, int savedTicketWidth) const;
    void SendMiniWidth(int n);
    void resetSize();
    void setMaxMinsize();
    void applyFrame();
    void setSizePos(const QSize& size, const QPoint& pos, QWidget* w);
    void rsetSizePos(double f, const QSize& size, const QPoint& pos, QWidget* w);
    static int countHeight(int h) { return h - 87; }
    static int countWidth(int w) { return w - 71; }
    QRect readScreenRect() const;

    Services m_services;
    QList<QWidget*> m_raiseOrder;
    QScrollArea* m_mainScroll = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_expandMergeBtn = nullptr;
    AppAssetPanel* m_assetPanel = nullptr;
    AppStockPanel* m_stockPanel = nullptr;
    AppTablePanel* m_tablePanel = nullptr;
    TradingPanel* m_tradingPanel = nullptr;
    SelfStockList* m_selfList = nullptr;
    QScrollArea* m_assetArea = nullptr;
    MessageWindow* m_messageWindow = nullptr;
    MoveShrMag* m_assetMover = nullptr;
    StockLoanWidget* m_stockLoan = nullptr;
    AppTradingChannel* m_channel = nullptr;
    QThread* m_channelThread = nullptr;
    int m_closeWaitMs = 2000;
    QTimer* m_reloginTimer = nullptr;
    QTimer* m_passwordWait = nullptr;
    QPointer<MessageDialog> m_waitNotice;
    std::shared_ptr<Checks> m_checks;
    QRect m_screenRect;
    // The funds account the last trade login here was for.
    QString m_loggedAccount;
    std::atomic<bool> m_hasTradePassword{false};
    std::atomic<bool> m_deviceBound{false};
    std::atomic<int> m_passwordState{int(PasswordState::Unknown)};
    bool m_passwordCheckRunning = false;
    bool m_loginWaiting = false;
    bool m_expanded = false;
    bool m_inStockEvent = false;
    int m_margin = 5;
    int m_topHeight = 0;
    int m_miniWidth = 500;
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    int m_assetUserHeight = 0;

    static int m_assetwidth;
    static int m_selfwidth;
};
