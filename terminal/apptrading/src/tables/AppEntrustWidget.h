#pragma once

#include "UnknownOutcomeNotice.h"
#include "AppTableBaseWidget.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TradeEntrustNodeData.h>
#include <SarvikBLL/TradeOverInfoData.h>

#include <boost/signals2/connection.hpp>

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <vector>

class ChgPriceView;
class CustomTable;
class LineTip;
class OperateButtons;
class OptionMenu;
class PRadioButton;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidgetItem;
class QTimer;
class TableHeaderOrder;
struct MsgServiceStatus;

// Today's orders (top) and deals (below) of the logged-in trade account: filters, search,
// sorting, the in-row price editor, the row buttons, the modify windows, cancel and cancel
// all. Rows come only from OMSTradeChannel's caches and signals; changes and cancels leave
// only through it. One change or cancel per order is under way at a time. GUI thread.
class AppEntrustWidget : public AppTableBaseWidget {
    Q_OBJECT
public:
    // Order table column keys (their place in the default order).
    enum EntrustKey {
        KeyCode, KeyName, KeyStatus, KeySide, KeyPrice, KeyVolume, KeyFilled, KeyAverage, KeyAmount, KeyButtons,
        KeyType, KeyTime, KeyFillTime, KeyOrderId, KeyClientId, KeyInfo, KeyStretch, EntrustColumns
    };
    enum TradeKey { TKeyCode, TKeyName, TKeySide, TKeyPrice, TKeyVolume, TKeyAmount, TKeyTime, TKeyTradeId,
                    TKeyOrderId, TradeColumns };
    enum Role { RoleRecord = Qt::UserRole, RoleCode, RoleOrderId, RoleCancellable, RoleEditable, RoleWidgets };

    // What a modify window is opened with; the window itself is built by the factory below.
    struct ModifyRequest {
        int slot = 0;       // 28 to 32 of the order windows' table
        QString title;
        StockSearch stock;
        TradeEntrustNodeData order;
        double price = 0;
    };
    // Builds (without parent) and returns the modify window, connecting its confirmed change
    // to slotModifyConfirmed and its login / stock-loan requests to sigLogin / sigShowStockLoan.
    // The page places, shows and tracks it; its slot is free again once it is destroyed.
    using ModifyFactory = std::function<QWidget*(AppEntrustWidget* page, const ModifyRequest& request)>;
    static void setModifyFactory(ModifyFactory factory);

    // The confirmations: the change of one order, the cancel of one and cancel all.
    // Repeat: a change or cancel of an order whose last one has an unknown outcome; asked
    // whatever the user's do-not-ask flags say.
    enum class PromptKind { Change, Cancel, CancelAll, Repeat };
    struct Prompt {
        PromptKind kind = PromptKind::Cancel;
        QString title;
        QList<QString> lines; // Change, Cancel: the confirmation's lines; CancelAll: one question
        QPoint position;
    };
    // Answers 1 to confirm. The default shows the user's prompt (unless switched off).
    using PromptHook = std::function<int(const Prompt& prompt)>;
    // Messages: code >= 0 an order-system error number, negative: `text` as it is.
    using NoticeHook = std::function<void(int code, const QString& title, const QString& text)>;
    // The requests themselves (default: OMSTradeChannel); run on the pool, 0 when sent.
    using CancelCall = std::function<int(const TradeEntrustCancelData& data)>;
    using UpdateCall = std::function<int(const TradeEntrustUpdateData& data)>;

    explicit AppEntrustWidget(QWidget* parent = nullptr);
    ~AppEntrustWidget() override;

    void clearSelectState() override;
    void clearTableData() override;
    void reqTableData() override;

    void setTradeLogin(bool on);
    void clearData();
    void refreshData(bool force);
    void reSetSize();
    void cancelAllIfAny();

    // Seams for tests and the integrator.
    void setPromptHook(PromptHook hook) { m_prompt = std::move(hook); }
    void setNoticeHook(NoticeHook hook) { m_notice = std::move(hook); }
    // How long a change or cancel stays under way without answer or push (default 10 s);
    // after that its outcome is unknown, which the user is told, and the order is free again.
    void setAnswerLimit(int milliseconds) { m_answerLimitMs = milliseconds; }
    // Milliseconds of a steady clock (default: since the page was made).
    void setClock(std::function<qint64()> clock) { m_now = std::move(clock); }
    void setCancelCall(CancelCall call) { m_cancelCall = std::move(call); }
    void setUpdateCall(UpdateCall call) { m_updateCall = std::move(call); }
    // Whether the order system is connected (default: OMSTradeChannel::isomsConnect).
    void setConnectedCheck(std::function<bool()> check) { m_connected = std::move(check); }
    // Orders whose change or cancel went without answer in time and that no answer or report
    // has settled since: the "outcome unknown" notice stands for them.
    QStringList unknownOrders() const { return m_unknown.orders(); }
    QWidget* unknownNotice() const { return m_unknown.widget(); }
    // What that notice says while it is up: each order it stands for, then what unknown means.
    QString unknownNoticeText() const { return m_unknown.text(); }
    // The ticket sent an order: the page shows the new order's row (selected, scrolled to)
    // when it comes, or at once when it came just before.
    void expectNewOrder();
    QTimer* searchTimer() const { return m_pSearchTimer; }
    CustomTable* entrustTable() const { return m_pEntrustTable; }
    CustomTable* tradeTable() const { return m_pTradeTable; }
    const QList<PRadioButton*>& filterButtons() const { return m_filterButtons; }
    QLineEdit* searchEdit() const { return m_pSearchEdit; }
    QPushButton* allCancelButton() const { return m_pAllCancelBtn; }
    OptionMenu* menu() const { return m_pMenu; }
    QAction* modifyAction() const { return m_pModifyAction; }
    QAction* cancelAction() const { return m_pCancelAction; }
    QAction* allCancelAction() const { return m_pAllCancelAction; }
    LineTip* priceTip() const { return m_pPriceTip; }
    int filterType() const { return m_nFilterType; }
    int entrustColumn(int key) const;
    int tradeColumn(int key) const;
    // Rows the search leaves shown.
    int shownRowCount() const;
    // The row showing an order, -1 for none (from the row index, not a scan).
    int rowOfOrder(const QString& orderId) const;
    ChgPriceView* editorAt(int row) const;
    OperateButtons* buttonsAt(int row) const;
    TradeEntrustNodeData recordAt(int row) const;
    bool isBusy(const QString& orderId) const { return m_busy.contains(orderId); }
    // The order's last change or cancel went without answer in time and nothing settled it.
    bool hasUnknownRequest(const QString& orderId) const { return m_unknownRequests.contains(orderId); }
    bool isCancelAllBusy() const { return m_cancelAllUnderway; }
    int openModifyWindows() const;
    const QList<TradeEntrustNodeData>& entrustList() const { return m_entrustList; }
    // How often the page rebuilt its shown list from the whole day (filter, list answer,
    // refresh); a push never does.
    int fullPasses() const { return m_fullPasses; }
    const QList<TradeOverInfoData>& tradeList() const { return m_tradeList; }

    // Sorting and search over a list, as the table applies them.
    static QList<TradeEntrustNodeData> searchFilter(const QString& text, const QList<TradeEntrustNodeData>& list);
    static void sortEntrusts(QList<TradeEntrustNodeData>& list, int key, Qt::SortOrder order);
    static void sortTrades(QList<TradeOverInfoData>& list, int key, Qt::SortOrder order);
    static bool matchesFilter(int filter, const TradeEntrustNodeData& order);
    // The row of an order sent whose first report has not come: no order id yet, so no
    // change or cancel; its report or the list answer replaces it, a refusal removes it.
    static bool isSentOrder(const TradeEntrustNodeData& order);
    int sentOrderCount() const { return static_cast<int>(m_sentOrders.size()); }

signals:
    void sigEntrustClick(StockSearch& stock);
    void sigLogin();
    void sigShowStockLoan(StockSearch stock, bool flag);
    void sigShowStockLoan(StockSearch stock);

public slots:
    void slotRespEntrustList(QV::RspInfoField info);
    void slotRespEntrustRtn(TradeEntrustNodeData data);
    void slotRespEntrustUpdate(QV::RspInfoField info);
    void slotRespEntrustCancel(QV::RspInfoField info);
    // requestId: the sequence number of the request answered (0 or less: it names none).
    void slotRespEntrustUpdateOf(QString orderId, int requestId, QV::RspInfoField info);
    void slotRespEntrustCancelOf(QString orderId, int requestId, QV::RspInfoField info);
    void slotRespTradeList(QV::RspInfoField info);
    void slotRespTradeOverRtn(TradeOverInfoData data);
    void slotAllCancel(bool checked = false);
    void slotCancelOrder();
    void slotEntrustUI();
    void slotHandleDebouncedInput();
    // A modify window's confirmed change.
    void slotModifyConfirmed(int quantity, double price, int status, QString orderId);
    void applyFilter(int kind);
    void sendUpdateOrder(TradeEntrustUpdateData& data);
    // Settles the changes and cancels whose time ran out (the page's timer runs it).
    void checkDeadlines();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Underway {
        qint64 deadline = 0; // now() milliseconds
        bool change = false;
        double oldPrice = 0;
        quint64 serial = 0; // the request it stands for
        int requestId = 0;  // the sequence number it went under, which its answer names
        double price = 0;   // a change's new price and quantity
        double volume = 0;
        bool cut = false;   // under way or unknown when the link was lost
        QString named;      // the order as its unknown notice names it
    };

    void initEntrustHeader();
    void initTradeHeader();
    void saveWidths();
    void connectChannel();
    void onServiceStatus(MsgServiceStatus& status);

    void insertRowData(int row, const TradeEntrustNodeData& data);
    void updateRowData(int row, const TradeEntrustNodeData& data);
    // A time column still at its default width widens once to hold a longer time (a US
    // order's, with the market's mark).
    void holdTimeTexts(const TradeEntrustNodeData& data);
    void insertTradeRowData(int row, const TradeOverInfoData& data);
    void refillEntrust(const QList<TradeEntrustNodeData>& list);
    void addPendingRows(const QList<TradeEntrustNodeData>& list);
    // A pushed order new to the page that passes the filter: its row at its sorted place.
    void insertPushedRow(const TradeEntrustNodeData& data);
    int sortedRowFor(const TradeEntrustNodeData& data) const;
    // Inserts the order's row at its sorted place, keeping the row index.
    void insertSortedRow(const TradeEntrustNodeData& data);
    int sortedTradeRowFor(const TradeOverInfoData& data) const;
    void refreshTrades();
    void fillTradeTable(const QList<TradeOverInfoData>& list);
    QList<TradeEntrustNodeData> preparedList() const;
    void takeChannelOrders();
    // Names, once, the orders of `working` that the channel's list no longer holds.
    void tellGoneOrders(const QList<TradeEntrustNodeData>& working);
    void removeEntrustRow(int row);
    void clearEntrustRows();
    void rebuildRowIndex();
    void rebuildEntrustPos();
    void rebuildShowPos();
    // Cell widgets (labels, editor, buttons) exist only for rows near the view: a day of
    // thousands of orders would otherwise build tens of thousands of widgets per refill.
    void ensureRowWidgets(int row);
    void ensureTradeRowWidgets(int row);
    void materializeVisible();
    void materializeVisibleTrades();
    // Widgets of rows that left the view (beyond its margin) go again, so a day of pushed
    // orders and deals keeps about a view's worth of them; a row scrolled back gets new ones.
    // A row whose price is being stepped or whose widget holds the focus keeps its own.
    void releaseFarWidgets(const std::vector<int>& nearOrders, bool orders);
    bool releaseRowWidgets(int row);
    void releaseTradeRowWidgets(int row);
    // The search hides the rows it does not match.
    void applySearch();
    void applySearchToRow(int row);
    static bool matchesSearch(const QString& needle, const TradeEntrustNodeData& d);
    void noteAccount();

    ChgPriceView* createEditor(int row, const TradeEntrustNodeData& data);
    // The order's market and steps, and its id, for a new editor or one its row passed on.
    void configureEditor(ChgPriceView* editor, const TradeEntrustNodeData& data);
    void setEditorValue(ChgPriceView* editor, const TradeEntrustNodeData& data);
    OperateButtons* createButtons(int row);
    void setButtonsState(OperateButtons* buttons, const TradeEntrustNodeData& data);
    void detachRowWidgets(int row);
    void refreshRowActions(const QString& orderId);

    void onRowClicked(QTableWidgetItem* item);
    void onTradeRowClicked(QTableWidgetItem* item);
    void onFilterClicked();
    void onEntrustSort();
    void onTradeSort();
    void onContextMenu(const QPoint& pos);
    void onEditorStepped();
    void onEditorOk();
    void onEditorCancel();
    void showPriceTip(ChgPriceView* editor);

    void cancelRow(QTableWidgetItem* item);
    bool confirmCancel(const TradeEntrustNodeData& data);
    // After a question: the trade login holds and the order the question named is still the
    // working order under its id.
    bool stillTheOrderAsked(const TradeEntrustNodeData& data) const;
    void sendCancel(TradeEntrustCancelData& data);
    void sendUpdate(TradeEntrustUpdateData& data);
    void openModifyForRow(int row);
    void openModifyWindow(const StockSearch& stock, double price);
    void restorePrice(const QString& orderId);
    int rowOfEditor(const QObject* editor) const;
    int rowOfButtons(const QObject* buttons) const;

    quint64 markBusy(const QString& orderId, bool change, double oldPrice);
    void releaseBusy(const QString& orderId);
    // The order reached a final state: its change or cancel, under way or unknown, ends.
    void endRequest(const QString& orderId);
    // The answer of the request sent under requestId: it ends that request (and an unknown one
    // it overtook), never the one sent after it.
    void endRequestOf(const QString& orderId, int requestId);
    // The unknown request of the order is settled; the one under way stays.
    void settleUnknownRequest(const QString& orderId);
    // A report of the order settles what it is the outcome of: a final state everything, a
    // replaced order the change that asked for its price, a refusal the oldest request of its
    // kind; a fill nothing.
    void settleByReport(const TradeEntrustNodeData& data);
    // The whole list read after a lost link settles the requests the loss cut as it shows the
    // order (a change at its price or not, a cancel done or not), and a change whose price it
    // shows. `listed` finds an order in that list (null: not in it); without it the page's own.
    void settleByList(const std::function<const TradeEntrustNodeData*(const QString&)>& listed = {});
    // The status cell's text: the order's state, and its change or cancel under way or unknown.
    QString statusShown(const TradeEntrustNodeData& data) const;
    // A change or cancel of an order whose last one is unknown is asked first; false: not sent.
    bool confirmRepeat(const TradeEntrustNodeData& data, bool change);
    // The pool's answer to whether the requests left: those that did not are told at once.
    void onSendResults(bool change, const QList<QPair<QString, int>>& results, const QList<quint64>& serials);
    void settleUnknown(const QString& orderId);
    void showUnknownNotice();
    // The unknown notice's text: each order it stands for by kind of request, order id,
    // stock, side and quantity, then what unknown means.
    QString composeUnknownNotice() const;
    // Whether the order is known here in a final state (cancelled, filled, refused, expired).
    bool orderEnded(const QString& orderId) const;
    void revealOrder(const QString& orderId);
    void noteNewOrder(const QString& orderId);
    void noteFreshOrders();
    bool connected() const;
    // Orders sent and awaiting their first report (the channel's request id -> their row).
    void onOrderAwaiting(int requestId);
    void onOrderOutcomeUnknown(int requestId);
    void onOrderAnswered(int requestId, int errorId);
    void showSentOrder(const TradeEntrustNodeData& row);
    void dropSentOrder(int requestId);
    // A real row of an order sent takes the place of that order's row.
    void claimSentOrder(const TradeEntrustNodeData& row);
    // After the list was read: what it brought replaces sent rows; on a whole answer, rows of
    // orders the channel no longer awaits go; the rest stay on the list.
    void mergeSentOrders(const QList<TradeEntrustNodeData>& listed, bool wholeList);
    qint64 now() const { return m_now ? m_now() : m_clock.elapsed(); }
    int prompt(const Prompt& p);
    // prompt() for one order, marked as asked while the question is open (no second question
    // for it meanwhile, its row's actions off).
    int promptFor(const QString& orderId, const Prompt& p);
    void notice(int code, const QString& title, const QString& text);

    CustomTable* m_pEntrustTable = nullptr;
    TableHeaderOrder* m_pEntrustHeaderOrder = nullptr;
    CustomTable* m_pTradeTable = nullptr;
    TableHeaderOrder* m_pTradeHeaderOrder = nullptr;
    StockSearch m_selectedStock;
    QList<TradeEntrustNodeData> m_entrustList;
    QList<TradeOverInfoData> m_tradeList;
    QSet<QString> m_tradeIds;
    int m_nFilterType = 0;
    bool m_bTradeLogin = false;
    QList<TradeEntrustNodeData> m_showList;
    QList<PRadioButton*> m_filterButtons;
    QPushButton* m_pAllCancelBtn = nullptr;
    QLabel* m_pSearchIcon = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QFont m_font;
    OptionMenu* m_pMenu = nullptr;
    QAction* m_pModifyAction = nullptr;
    QAction* m_pCancelAction = nullptr;
    QAction* m_pAllCancelAction = nullptr;
    // The order under the mouse when the context menu opened (empty: none); the menu runs
    // its own event loop, so its entries find the row again by this id.
    QString m_menuOrderId;
    bool m_bMenuOverOrder = false;
    // Orders whose cancel question is open: no second question, and no deadline yet.
    QSet<QString> m_asking;
    bool m_bKeyMove = false; // a key press in a table is moving its current row
    bool m_bListAnswered = false; // a list answer came that the page has not taken yet
    bool m_bCacheIncomplete = false; // the channel's order cache was emptied with the link
    bool m_bCurrentChangeArmed = true;
    bool m_bMarginPending = false; // the off-view rows' widgets are queued
    // Rows that have their cell widgets (the model's indexes follow inserted and removed rows;
    // a removed row's goes invalid).
    QVector<QPersistentModelIndex> m_widgetRows;
    QVector<QPersistentModelIndex> m_widgetTradeRows;
    QSplitter* m_pSplitter = nullptr;
    bool m_bOmsConnected = true;
    bool m_bFilled = false;
    bool m_bStale = false;
    QStringList m_pendingOrders;
    QTimer* m_pSearchTimer = nullptr;
    LineTip* m_pPriceTip = nullptr;
    QPointer<ChgPriceView> m_tipEditor;

    TradeEntrustNodeData m_editNode;
    TradeEntrustUpdateData m_pendingUpdate;
    QString m_strUpdateOrder;
    double m_dblUpdatePrice = 0;
    QString m_strSendingOrder;

    // Order id -> row of the order table, kept with every insert, removal and refill.
    QHash<QString, int> m_rowIndex;
    // Order id -> position in m_entrustList and in m_showList.
    QHash<QString, int> m_entrustPos;
    QHash<QString, int> m_showPos;
    QHash<QString, Underway> m_busy;
    QHash<QString, Underway> m_unknownRequests; // order id -> its request of unknown outcome
    QSet<QString> m_refusalTold; // orders whose request's refusal the answer told already
    QSet<QString> m_goneTold;    // working orders told as no longer listed
    QHash<QString, QString> m_unknownNamed; // order id -> its line in the unknown notice
    quint64 m_nextSerial = 0;
    UnknownOutcomeNotice m_unknown;
    bool m_bRevealPending = false;
    qint64 m_revealUntil = 0;
    QString m_lastNewOrder;
    QStringList m_freshOrders;
    qint64 m_lastNewAt = 0;
    bool m_cancelAllUnderway = false;
    int m_fullPasses = 0;
    qint64 m_cancelAllDeadline = 0;
    QSet<QString> m_cancelAllIds;
    QTimer* m_pDeadlineTimer = nullptr;
    QElapsedTimer m_clock;
    int m_answerLimitMs = 10000;
    QString m_account;
    QPointer<QWidget> m_modifyWindows[5];
    struct SentOrder {
        TradeEntrustNodeData row;
        QSet<QString> knownIds; // rows listed when it was sent: not its report
    };
    std::map<int, SentOrder> m_sentOrders; // oldest request first

    PromptHook m_prompt;
    NoticeHook m_notice;
    CancelCall m_cancelCall;
    UpdateCall m_updateCall;
    std::function<bool()> m_connected;
    std::function<qint64()> m_now;
    boost::signals2::scoped_connection m_serviceConnection;
    QList<QMetaObject::Connection> m_channelConnections;
};
