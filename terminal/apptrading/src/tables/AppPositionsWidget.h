#pragma once

#include "AppTableBaseWidget.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TradePositionNodeData.h>
#include <SarvikChartLib/RefreshPacer.h>

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CustomTable;
class HandlerGate;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class ShieldSpritKeyFilter;
class TableHeaderOrder;
namespace QV {
struct RspInfoField;
}
namespace Market {
namespace Quote {
struct InstrumentKey;
}
namespace QuoteDef {
struct NewSmallBasic;
}
} // namespace Market

// The positions page of the table host: the account's holdings with live prices, their
// valuation and the portfolio totals for the assets panel, a search box and the Excel export.
//
// Threads: everything on the GUI thread except recePushPositionData (the quote thread that
// raises the centre's signal) and the export job (global pool); both touch the list only
// under m_mutex. Price subscriptions run in order on the page's own one-thread pool.
class AppPositionsWidget : public AppTableBaseWidget {
    Q_OBJECT
public:
    // The market data centre's position subscription, exchangeable for tests.
    struct Subscriber {
        std::function<void(const std::vector<Market::Quote::InstrumentKey>&)> subscribe;
        std::function<void()> unsubscribe;
    };

    // The price tick while prices are pushed: the interval the pacers of pushes hand over at.
    static constexpr int kPushTickMs = RefreshPacer::kDefaultIntervalMs;

    explicit AppPositionsWidget(QWidget* parent = nullptr);
    ~AppPositionsWidget() override;

    // The three operations the table host calls on whichever page it shows.
    void clearSelectState() override;
    void clearTableData() override;
    void reqTableData() override;

    void setTradeLogin(bool on);
    void clearData();
    void refreshData();
    void reSetSize();

    // Positions with a whole-share quantity of 0 are listed (the "ShowClear" setting).
    bool m_bShowClear = true;

    // Seams for tests (GUI thread, before use): the directory dialog, the message box,
    // the subscription, the position source, and the two tick intervals.
    void setDirectoryChooser(std::function<QString()> chooser) { m_chooseDirectory = std::move(chooser); }
    void setMessageShower(std::function<void(const QString& title, const QString& text)> shower)
    {
        m_showMessage = std::move(shower);
    }
    void setSubscriber(Subscriber subscriber);
    void setPositionSource(std::function<QList<TradePositionNodeData>()> source) { m_source = std::move(source); }
    void setPositionQuery(std::function<void()> query) { m_query = std::move(query); }
    // The last price the market data centre's snapshot holds for an instrument (0: none).
    void setSnapshotPrice(std::function<double(const QString& code, int exchange)> price)
    {
        m_snapshotPrice = std::move(price);
    }
    void setTickIntervals(int pushMs, int pollMs);
    // The shortest time between two position queries, and how long an answer is waited for.
    void setQueryIntervals(int gapMs, int answerLimitMs);
    // Position queries sent so far (tests).
    int queriesSent() const { return m_queriesSent; }
    bool isPolling() const { return m_polling; }
    // Waits until the subscription calls handed out so far have run (tests, benchmarks).
    void waitSubscriptions();

    QString getSaveDirectory();
    CustomTable* table() const { return m_pTable; }
    QLineEdit* searchEdit() const { return m_pSearchEdit; }
    QPushButton* exportButton() const { return m_pExportButton; }
    QTimer& refreshTimer() { return m_refreshTimer; }
    QList<TradePositionNodeData> positionsCopy();
    int tableColumnOf(int key) const;

    // Quote thread: writes pushed last prices into the listed positions.
    void recePushPositionData(std::vector<Market::QuoteDef::NewSmallBasic>& rows);
    void onQuoteResubscribed();
    void onRefreshTimeout();
    void slotRespTradePosition(const QV::RspInfoField& info);

signals:
    void sigPositionDoubleClick(StockSearch& _data);
    void sigSendPosiTotalAsset(double hk, double us, double cn, double conversion, double todaypp, double posip,
                               double hkt, double ust, double cnt);
    void sigSendResqAsset();
    void sigOutExeclOver();
    // The export job could not write its file (the completion's failing twin).
    void sigOutExeclFailed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // m_refreshTimer's tick: polled at once, pushed prices at the grid's next tick.
    void onRefreshTick();
    void setUpHeader();
    void saveWidths();
    void refreshTable();
    int searchFilter(const QString& text);
    void onSearchTextChanged(const QString& text);
    void sortAndFill();
    void fill();
    bool showsRowsOf(const QList<TradePositionNodeData>& list) const;
    void writeRow(int row, const TradePositionNodeData& p);
    void writeLiveCells(int row, const TradePositionNodeData& p);
    void setCell(int row, int key, const QString& text, const QVariant& raw, Qt::Alignment align);
    void addVisibleCellWidgets();
    void updateLiveCells();
    void onRowClicked(QTableWidgetItem* item);
    void slotBtnOutExeclClicked(bool _flag);
    void slotOutExeclOver();
    void slotOutExeclFailed();
    void chooseRefreshMode(const std::vector<Market::Quote::InstrumentKey>& keys);
    void endSubscription();
    void sendQuery();
    void onQueryGapOver();
    void onQueryAnswered();
    void takeSnapshotPrices();
    void showMessage(int textNumber);
    QString iniPath() const;

    CustomTable* m_pTable = nullptr;
    TableHeaderOrder* m_pHeaderOrder = nullptr;
    QStringList m_titles;
    std::mutex m_mutex; // a standard one: the thread checker sees it
    QList<TradePositionNodeData> m_positions;
    QMap<QString, int> m_positionIndex;
    QMap<QString, int> m_rowIndex;
    // Under m_mutex: the key the quotes push under (a US stock's real exchange) → position key,
    // and the last pushed price of each position, which a later list answer must not undo.
    QHash<QString, QString> m_quoteKeys;
    QHash<QString, double> m_pushedPrices;
    std::atomic<bool> m_bTradeLogin{false}; // also read by the quote thread's re-subscription
    // Set when the page dropped the account (lock, logout): answers of the session still open
    // fill nothing until the next login. A page not yet logged in takes what it is handed.
    bool m_accountDropped = false;
    ShieldSpritKeyFilter* m_pKeyFilter = nullptr;
    QLabel* m_pSearchIcon = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QPushButton* m_pExportButton = nullptr;
    QFont m_font;
    StockSearch m_selectedStock;
    bool m_bAllRatesKnown = true;
    QTimer m_refreshTimer;
    // A price tick waits for the hand-over grid's next tick, where the other views of a pushed
    // instrument (the watch list beside the table, the ticket) take the same push.
    QTimer m_gridTick;
    int m_refreshInterval = kPushTickMs;
    int m_pushInterval = kPushTickMs;
    int m_pollInterval = 5000;
    bool m_polling = false; // more positions than the centre pushes: ask for fresh data instead
    std::atomic<bool> m_bPriceChanged{false};
    // The centre has our list: set when a subscription is handed out, cleared when ended.
    bool m_subscribed = false;
    std::vector<Market::Quote::InstrumentKey> m_subscribedKeys; // sorted, of the last subscription
    std::atomic<bool> m_resubscribeWanted{false}; // set on the quote thread when the link came back

    // Position queries: one in flight at a time and at most one per gap; a request meanwhile
    // is sent once when both allow.
    std::function<void()> m_query;
    QTimer m_queryGap;
    QTimer m_queryLimit; // an answer that never comes holds the next query this long
    bool m_queryInFlight = false;
    bool m_queryWanted = false;
    int m_queriesSent = 0;

    std::function<double(const QString&, int)> m_snapshotPrice;
    std::function<QString()> m_chooseDirectory;
    std::function<void(const QString&, const QString&)> m_showMessage;
    std::function<QList<TradePositionNodeData>()> m_source;
    Subscriber m_subscriber;
    QThreadPool m_subscriptionPool;
    // Reports of export jobs reach the page only through this guard, which the destructor closes.
    struct ExportGuard;
    std::shared_ptr<ExportGuard> m_exportGuard;
    // The market data centre's handlers enter the page only through this gate, which the
    // destructor closes (waiting for a handler inside) before anything goes.
    std::shared_ptr<HandlerGate> m_gate;
    std::vector<boost::signals2::scoped_connection> m_centreConnections;
};
