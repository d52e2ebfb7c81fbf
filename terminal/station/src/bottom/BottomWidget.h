#pragma once

#include "bottom/BottomFeed.h"
#include "bottom/BottomTimings.h"
#include "bottom/StockIndex.h"

#include <SarvikBLL/FrameBaseWidget.h>
#include <SarvikBLL/MetaTypeNames.h>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QThreadPool>

#include <memory>
#include <mutex>

class BottomControl;
class BottomIndexDelgate;
class BottomIndexModel;
class BottomLinkSeletWidget;
class BottomListView;
class BottomStockState;
class QComboBox;
class QPushButton;
class QTimer;

class MoviePixmap;

// The status strip along the main window's bottom edge: line lock, market choice with the
// market states, the index ticker, the market flags and the quote-link icon with its line
// popup. It also keeps the terminal's market states, server clock and quote link current:
// states every minute, the server time every 30 minutes, and a reconnect when the link stays
// down. Widgets and slots: GUI thread; web work runs on the bar's own pool, which the
// destructor waits for.
class BottomWidget : public FrameBaseWidget {
    Q_OBJECT
public:
    explicit BottomWidget(QWidget* parent = nullptr, std::shared_ptr<BottomFeed> feed = nullptr,
                          const BottomTimings& timings = BottomTimings());
    ~BottomWidget() override;

    // Parts for the main window and tests.
    BottomListView* indexView() const { return listView; }
    BottomIndexModel* indexModel() const { return model; }
    BottomControl* indexControl() const { return controller; }
    QComboBox* marketBox() const { return marketCombo; }
    QPushButton* lineLockButton() const { return lockButton; }
    BottomStockState* stateWidget() const { return stateFlags; }
    QWidget* linkWidget() const;
    QString linkStateText() const;
    // The quote link was reported lost and has not come back: prices on screen are old.
    bool quoteStale() const { return m_quoteStale; }
    BottomLinkSeletWidget* linkSelectPopup() const { return linkPopup; }
    // Where the line list of this size opens, on the screen.
    QRect linkListPlace(const QSize& size) const;
    QHash<int, QString> marketStates() const { return tradeStates; }
    QDateTime serverTime();
    int lockedMarketIndex() const { return lockedMarket; }
    bool retrying() const;
    // Until no web work of the bar runs or waits.
    void waitIdle();

signals:
    void sigUsTradeStateChange();
    void sigSendTradeState(QHash<int, QString> cacheData);
    // The quote link is still down at the bar's check (or a line switch lost it): the bar shows
    // it down and reconnects it; the service notice shows it from the same finding.
    void sigQuoteLinkDown();
    // The quote link was lost (true) or is back (false); sent on each change.
    void sigQuoteStale(bool stale);

public slots:
    void onDataChanged(QList<StockIndex> list);
    void onLinkBtnClicked();
    void onshowLinkwidget();
    void slotStatesChanged(MsgServiceStatus status);
    // The server clock's minute tick.
    void onMinuteChanged(QDateTime& time);
    void changeUserPower(int cmdType);

protected:
    void CustomEvent(StockSearch e) override;
    void ReceiveSimpleMessage(const QVariant& v) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slotExchangeIndexChange(int _index);
    void slotTcpChange(int t);
    void onLineLockClicked();
    void onTradeStatesArrived(QHash<int, QString> cacheData);
    void onRetryTimeout();
    void onIndexClicked(const QModelIndex& current, const QModelIndex& previous);
    void onServerTime(qint64 ms);

private:
    void applyTradeStates();
    void setComboBoxData();
    void fitMarketComboWidth();
    void fetchTradeStates();
    void fetchTradeStatesAgain();
    void updateCurrentDateTime();
    void checkQuoteConnection();
    void setLinkState(const QString& text);
    void setQuoteStale(bool stale);
    void startTask(std::function<void()> task);

    std::shared_ptr<BottomFeed> m_feed;
    BottomTimings m_timings;
    BottomIndexModel* model;
    BottomListView* listView;
    BottomControl* controller;
    BottomIndexDelgate* delegate;
    MoviePixmap* linkIcon;
    QPushButton* lockButton;
    QComboBox* marketCombo;
    BottomStockState* stateFlags;
    QHash<int, QString> tradeStates;
    BottomLinkSeletWidget* linkPopup = nullptr;
    bool acceptIndexChange = true;
    bool m_quoteStale = false;
    int resyncCountdown = 30;
    int lockedMarket = -1;
    QMutex timeMutex;
    QDateTime currentTime;
    QTimer* retryTimer;
    int retriesLeft = 3;
    int retryFetchesPending = 0;  // answers still to come of fetches the retries started

    struct Gate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    QThreadPool m_pool;
    BottomFeed::Subscription m_rightsSubscription;
};
