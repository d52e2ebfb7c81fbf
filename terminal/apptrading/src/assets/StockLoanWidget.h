#pragma once

#include <SarvikBLL/LoanStockOrder.h>
#include <SarvikBLL/RtnAssetsData.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockService.h>
#include <SarvikChartLib/BaseDialog.h>
#include <SarvikCommon/ReceiveLoanStockInfo.h>
#include <SarvikCommon/SendCanLoanStockList.h>

#include <ordersystem/Comm/StockLoanRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QList>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>

class ArrowDelegate;
class LoanSearchLineEdit;
class LoanStockTableView;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class StockLoanTableModel;
class StockNumWidget;

// The securities-lending dialog of the trading page: search the lendable US stocks, see how
// many shares of one can be borrowed and at what fees, send a loan order, and follow the
// account's loan orders. Web and order-system calls run on the dialog's own worker pool and
// answer through queued calls; widgets are touched on the GUI thread only.
class StockLoanWidget : public BaseDialog {
    Q_OBJECT
public:
    // One page of lendable stocks; false when the service failed.
    struct SearchPage {
        bool ok = false;
        QList<ReceiveLoanStockInfo> rows;
    };
    // The outside services; tests replace them. Workers call the first three and the three
    // order requests; the GUI thread calls the rest.
    struct Services {
        std::function<SearchPage(const SendCanLoanStockList&)> searchPage;
        std::function<ServiceStockInfo(const QString& code, const QString& webExchange)> stockInfo;
        std::function<QString()> tip;
        // 0 when the order left; anything else: it was not sent (and no answer follows).
        std::function<int(const QV::ReqStockLoanOrderInsert&)> insert;
        // 0 when the cancel left; otherwise it was not sent.
        std::function<int(const QV::ReqStockLoanOrderCancel&)> cancel;
        std::function<void(const QV::ReqQueryStockLoanOrder&)> query;
        std::function<QList<LoanStockOrder>()> loanOrders;
        std::function<int(const QString& code, int exchange, double price, double rate, StockMarket market)> lendable;
        std::function<bool()> loggedIn;
        std::function<QString()> fundsAccount;
        std::function<StockSearch(const QString& code, int exchange)> findStock;
        std::function<StockSearch(const QString& code)> findUsStock;
        // A message box: title, text, with a cancel button; 1 when confirmed.
        std::function<int(const QString& title, const QString& text, bool withCancel)> message;
        // The order confirmation of five texts; 1 when confirmed. Asked only when wanted.
        std::function<bool()> confirmWanted;
        std::function<int(const QString& title, const QPoint& at, QList<QString>& lines)> confirm;
        // The question before a loan order is cancelled; 1 when confirmed. Asked only when wanted.
        std::function<bool()> cancelWanted;
        std::function<int(const QString& title, const QString& text)> confirmCancel;
        // The question before a loan order or cancel goes again while one alike has no answer
        // yet (pending, or of unknown outcome); true to send it all the same.
        std::function<bool(const QString& title, const QString& text)> askRepeat;
    };
    static Services defaultServices();

    explicit StockLoanWidget(QWidget* parent = nullptr);
    StockLoanWidget(const Services& services, QWidget* parent);
    ~StockLoanWidget() override;

    // GUI thread.
    void clearInput();
    void updateLoginState();
    // Loads the stock (its lending figures and then the loan orders) on a worker.
    void loadStock(const StockSearch& stock);
    void startLoadStock();
    void reSetSize();

    // The fee text of the form and of the confirmation, from the service's fee texts, in the
    // currency named by `currency` (currencyText of the stock's exchange).
    static QString currencyText(int exchange);
    static QString feeText(const QString& locateFee, const QString& minFee, const QString& currency);
    static QString confirmFeeText(const QString& locateFee, const QString& minFee, int quantity, const QString& currency);
    // The order-system error text of an id (3006 is kept under "30064").
    static QString omsErrorText(int errorId);

    // For tests: the widgets a user works with.
    LoanSearchLineEdit* searchEdit() const { return m_searchEdit; }
    StockNumWidget* quantityInput() const { return m_quantity; }
    QPushButton* submitButton() const { return m_submit; }
    LoanStockTableView* popup() const { return m_popup; }
    LoanStockTableView* orderView() const { return m_orderView; }
    StockLoanTableModel* popupModel() const { return m_popupModel; }
    StockLoanTableModel* orderModel() const { return m_orderModel; }
    QLabel* lendableValue() const { return m_lendableValue; }
    QLabel* lombardValue() const { return m_lombardValue; }
    QLabel* feeValue() const { return m_feeValue; }
    QLabel* tipLabel() const { return m_tipLabel; }
    // What became of the loan orders and cancels sent from here that have no answer yet:
    // hidden while there are none.
    QLabel* requestStateLine() const { return m_stateLine; }
    QTimer* searchTimer() { return &m_searchTimer; }
    StockSearch currentStock() const { return m_stock; }
    // Waits until the dialog's workers are idle (tests, and the destructor).
    bool waitForWorkers(int limitMs = -1) { return m_pool.waitForDone(limitMs); }

public slots:
    void onSearchTimer();
    // The trade account logged out: its loan orders go.
    void onTradeLogout();

signals:
    void sigGetCanLoanStockFinished(int mode = 0);
    void sigStockDataFinished();
    void sigSendStock(StockSearch stock);
    void sigTipGetOver();
    void sigLogin();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void onSearchTextChanged(const QString& text);
    void searchCanLoanStock(bool nextPage);
    void onSearchPage(quint64 search, bool nextPage, const SearchPage& page);
    void onCanLoanStockFinished(int mode, const QList<ReceiveLoanStockInfo>& rows);
    void onCanLoanStockChosen(const QModelIndex& index);
    void onSearchLeft();
    void onStockData(quint64 load, const StockSearch& stock, const ServiceStockInfo& info);
    void updateLoanSellNum();
    void onSubmit();
    void onInsertLoanOrderError(const QV::RspInfoField& info);
    void onCancelLoanOrderError(const QV::RspInfoField& info);
    void onLoanOrderListChanged(const QV::RspInfoField& info);
    void onLoanPositionChanged(const QString& code, int exchange);
    void onOrderListClicked(const QModelIndex& index);
    void cancelLoanOrder(const LoanStockOrder& row);

    // A loan order or cancel sent and not answered yet, under the request id the channel gave
    // it; followed past its answer limit (unknown, never failed) until its answer or report.
    struct AwaitedLoan {
        int requestId = 0;
        bool cancel = false;
        bool unknown = false;
        QString description;
        // A loan order: its stock and quantity, and the loan orders alike listed when it left,
        // which are not its report.
        QString code;
        int exchange = 0;
        int volume = 0;
        QSet<QString> knownIds;
        // A cancel: the order it cancels.
        QString orderId;
    };
    // Hands the request to the order system on a worker; the channel names it as it leaves.
    // `done` runs on the GUI thread with what sending gave.
    void sendLoanRequest(const AwaitedLoan& prepared, std::function<int()> send, std::function<void(int)> done);
    static void onRequestNamed(int requestId, const QString& description);
    void onRequestAwaiting(const AwaitedLoan& awaited);
    void onRequestLeft(int requestId, int result);
    void onRequestOutcomeUnknown(int requestId);
    // errorId: the answer's (0 accepted), or what sending gave for a request that did not leave.
    void onRequestAnswered(int requestId, int errorId);
    // The loan orders' reports end what they answer: a new order alike, a cancelled order.
    void settleByReports(const QList<LoanStockOrder>& orders);
    bool awaitsLoanOrderAlike(const QString& code, int exchange, int volume) const;
    const AwaitedLoan* awaitedCancel(const QString& orderId) const;
    void updateRequestState();
    void writeSearchText(const QString& text);
    void run(std::function<void()> job);

    Services m_services;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_mainLayout = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_stockLabel = nullptr;
    QLabel* m_quantityLabel = nullptr;
    QLabel* m_lendableLabel = nullptr;
    QLabel* m_lendableValue = nullptr;
    QLabel* m_lombardLabel = nullptr;
    QLabel* m_lombardValue = nullptr;
    QLabel* m_feeLabel = nullptr;
    QLabel* m_feeValue = nullptr;
    QLabel* m_tipTitle = nullptr;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_stateLine = nullptr;
    LoanSearchLineEdit* m_searchEdit = nullptr;
    StockNumWidget* m_quantity = nullptr;
    QPushButton* m_submit = nullptr;
    LoanStockTableView* m_popup = nullptr;
    StockLoanTableModel* m_popupModel = nullptr;
    ArrowDelegate* m_popupDelegate = nullptr;
    LoanStockTableView* m_orderView = nullptr;
    StockLoanTableModel* m_orderModel = nullptr;
    ArrowDelegate* m_orderDelegate = nullptr;

    QList<LoanStockOrder> m_loanOrders;
    QTimer m_searchTimer;
    int m_countdown = 0;
    QString m_cursor;
    bool m_armed = true;
    // Every text change starts a new search; pages of an older one are dropped, and a search
    // has at most one page request out.
    quint64 m_search = 0;
    bool m_pageInFlight = false;
    bool m_lastPageSeen = false;
    // Every load gets a number; only the newest one's stock is shown.
    quint64 m_load = 0;
    StockSearch m_stock;
    ServiceStockInfo m_info;
    int m_lendable = 0;
    bool m_errorShown = false;
    // True from a submit until its request has been handed to the order system.
    bool m_submitting = false;
    QList<AwaitedLoan> m_awaited;
    // Loan orders accepted whose report has not come yet (oldest first).
    QList<AwaitedLoan> m_acceptedUnreported;
    // Cancels confirmed whose request is still being handed over: one at a time per order.
    QSet<QString> m_cancelsLeaving;
    QThreadPool m_pool;
};
