#pragma once

#include "UnknownOutcomeNotice.h"
#include "AppTableBaseWidget.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TradeConditionNodeData.h>

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

class CustomTable;
class OperateButtons;
class PRadioButton;
class QAction;
class QMenu;
class QTableWidgetItem;
class QTimer;
class TableHeaderOrder;
class ReceiveNomalHeader;

// The condition orders of the logged-in trade account under three filters (waiting, fired,
// ended), with modify and cancel on the waiting ones. Rows come from OMSTradeChannel's
// condition cache and pushes; the cancel runs on the pool, one per order at a time. GUI thread.
class AppConditionWidget : public AppTableBaseWidget {
    Q_OBJECT
public:
    enum Column {
        ColCode, ColName, ColState, ColKind, ColTrigger, ColPrice, ColSide, ColVolume, ColEnd, ColButtons,
        ColInsert, ColOrderId, ColRealId, ColInfo, ColStretch, Columns
    };
    enum Role { RoleRecord = Qt::UserRole, RoleWaiting, RoleOrderId };

    struct ModifyRequest {
        QString title;
        int conditionKind = 0;
        StockSearch stock;
        TradeConditionNodeData order;
        double value = 0; // trigger price, or the trail for kinds 3 and 4
    };
    // Builds (without parent) the condition modify window in ticket slot 27 and connects its
    // login and stock-loan requests to this page's signals; the page places, shows and tracks it.
    using ModifyFactory = std::function<QWidget*(AppConditionWidget* page, const ModifyRequest& request)>;
    static void setModifyFactory(ModifyFactory factory);
    // Answers 1 to confirm the cancel (the default asks unless the prompt is switched off).
    using PromptHook = std::function<int(const QString& title, const QString& text)>;
    using NoticeHook = std::function<void(int code, const QString& title, const QString& text)>;
    // The cancel call itself (default: OMSTradeChannel::reqConditionCancel); runs on the pool.
    using CancelCall = std::function<int(const TradeConditionCancelData& data)>;

    explicit AppConditionWidget(QWidget* parent = nullptr);
    ~AppConditionWidget() override;

    void clearSelectState() override;
    void clearTableData() override;
    void reqTableData() override;

    void showPage();
    void clearData();
    void selectFirstFilter();
    void reSetSize();
    void setTradeLogin(bool on);

    bool m_bTradeLogin = false;

    void setPromptHook(PromptHook hook) { m_prompt = std::move(hook); }
    void setNoticeHook(NoticeHook hook) { m_notice = std::move(hook); }
    void setCancelCall(CancelCall call) { m_cancelCall = std::move(call); }
    // Whether the order system is connected (default: OMSTradeChannel::isomsConnect).
    void setConnectedCheck(std::function<bool()> check) { m_connected = std::move(check); }
    // How long a sent cancel waits for its answer or report (default 10 s); then its outcome
    // is unknown, the user is told, and the order may be acted on again.
    void setAnswerLimit(int milliseconds) { m_answerLimitMs = milliseconds; }
    void setClock(std::function<qint64()> clock) { m_now = std::move(clock); }
    // Settles the cancels whose time ran out (the page's timer runs it).
    void checkDeadlines();
    QStringList unknownOrders() const { return m_unknown.orders(); }
    QWidget* unknownNotice() const { return m_unknown.widget(); }
    QString unknownNoticeText() const { return m_unknown.text(); }
    CustomTable* table() const { return m_pTable; }
    const QList<PRadioButton*>& filterButtons() const { return m_filterButtons; }
    QMenu* menu() const { return m_pMenu; }
    QAction* modifyAction() const { return m_pModifyAction; }
    QAction* cancelAction() const { return m_pCancelAction; }
    int filterType() const { return m_nFilterType; }
    int showCount() const { return m_nShowCount; }
    int column(int design) const;
    int rowOfOrder(const QString& orderId) const;
    OperateButtons* buttonsAt(int row) const;
    TradeConditionNodeData recordAt(int row) const;
    // A cancel or a change of the order is asked or under way: no second one meanwhile.
    bool isCancelling(const QString& orderId) const
    {
        return m_cancelling.contains(orderId) || m_asking.contains(orderId) || m_changing.contains(orderId);
    }
    bool isChanging(const QString& orderId) const { return m_changing.contains(orderId); }
    // The order's last cancel or change went without answer in time and nothing settled it.
    bool hasUnknownRequest(const QString& orderId) const { return m_unknownKinds.contains(orderId); }
    const QList<TradeConditionNodeData>& conditionList() const { return m_conditionList; }
    static QString triggerText(const TradeConditionNodeData& d);
    static bool inFilter(int filter, int state);

signals:
    void sigLogin();
    void sigUpdateUi();
    void SigModifyCondition(reqCondOrderdata req);
    void sigConditionClick(StockSearch& _data);
    void sigShowStockLoan(StockSearch stock, bool b);
    void sigShowStockLoan(StockSearch stock);

public slots:
    void slotRespCancelCondition(ReceiveNomalHeader& _header, QString& _seq);
    void slotReload();
    void slotPushed(TradeConditionNodeData data);
    void slotUpdateAnswer(QV::RspInfoField info);
    void slotCancelAnswer(QV::RspInfoField info);
    void slotCancelAnswered(QString orderId, int errorId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initHeader();
    void fitFixedTexts();
    void rebuild(bool clearFirst);
    void filterLimitSortRefill();
    void refill();
    void fillRow(int row, const TradeConditionNodeData& d);
    void rewriteRow(int row, const TradeConditionNodeData& d);
    void sortShowList();
    void setButtonsColumn(int filter);
    OperateButtons* makeButtons(int row);
    void removeButtons(int row);

    void onFilterClicked();
    void onRowClicked(QTableWidgetItem* item);
    void onSort();
    void onScroll(int value);
    void onContextMenu(const QPoint& pos);
    void cancelRow(int row);
    void modifyRow(int row);
    void onCancelDone(const QString& orderId, int result);
    int rowOfButtons(const QObject* buttons) const;
    void notice(int code, const QString& title, const QString& text);
    // A copy of the id: callers pass ids of the lists it edits.
    void settleCancel(QString orderId);
    // `refused`: the outcome is a refusal, told by its own notice.
    void settleUnknown(const QString& orderId, bool refused = false);
    void nameUnknown(const QString& orderId, bool change);
    void tellAnswered(const QString& line);
    QString composeUnknownNotice() const;
    void settleChange(QString orderId);
    // A change (from the modify window) of one of the table's orders went out, or was answered.
    void onChangeAwaiting(int requestId, const QString& orderId);
    void onRequestAnswered(int requestId, int errorId = 0);
    // A cancel or change of an order whose last one is unknown is asked first; false: not sent.
    bool confirmRepeat(const TradeConditionNodeData& d, bool change);
    void setRowButtonsEnabled(const QString& orderId);
    // The state cell's text: the order's state, and its change or cancel under way or unknown.
    QString stateShown(const TradeConditionNodeData& d) const;
    qint64 now() const;

    PRadioButton* m_pActiveFilterBtn = nullptr;
    PRadioButton* m_pFilledFilterBtn = nullptr;
    PRadioButton* m_pClosedFilterBtn = nullptr;
    PRadioButton* m_pCurrentFilterBtn = nullptr;
    CustomTable* m_pTable = nullptr;
    TableHeaderOrder* m_pHeaderOrder = nullptr;
    QList<PRadioButton*> m_filterButtons;
    QList<TradeConditionNodeData> m_conditionList;
    QList<TradeConditionNodeData> m_showList;
    int m_nFilterType = 0;
    QPointer<QWidget> m_pModifyWindow;
    bool m_bRewriteRows = false;
    int m_nShowCount = 50;
    StockSearch m_selectedStock;
    QMenu* m_pMenu = nullptr;
    QAction* m_pModifyAction = nullptr;
    QAction* m_pCancelAction = nullptr;
    // The order under the mouse when the menu opened (empty: none); the menu runs its own event
    // loop, in which pushes move rows, so its entries find the row again by this id.
    QString m_menuOrderId;
    QFont m_font;
    QString m_account;
    // Cancels sent and not yet answered, with their deadlines (now() milliseconds); the channel
    // names the order each answer belongs to.
    QHash<QString, qint64> m_cancelling;
    // Orders whose cancel question is open: no second question, no deadline yet.
    QSet<QString> m_asking;
    // Changes sent from a modify window and not yet answered or reported, with their deadlines,
    // and the request ids that name them.
    QHash<QString, qint64> m_changing;
    QHash<int, QString> m_changeRequests;
    // Orders whose last cancel (false) or change (true) has an unknown outcome.
    QHash<QString, bool> m_unknownKinds;
    QTimer* m_pDeadlineTimer = nullptr;
    int m_answerLimitMs = 10000;
    std::function<qint64()> m_now;
    QElapsedTimer m_clock;
    bool m_bKeyMove = false;
    // Cancels whose deadline passed without answer or report, and the notice that says so.
    UnknownOutcomeNotice m_unknown;
    // How the notice names each order it stands for, fixed when it went unknown: the row may
    // be gone by the time the notice is read.
    QHash<QString, QString> m_unknownNamed;
    QHash<QString, QString> m_unknownOrderNames;

    PromptHook m_prompt;
    NoticeHook m_notice;
    CancelCall m_cancelCall;
    std::function<bool()> m_connected;
    QList<QMetaObject::Connection> m_channelConnections;
};
