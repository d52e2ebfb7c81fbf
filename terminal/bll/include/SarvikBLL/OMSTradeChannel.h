#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/LoanStockOrder.h>
#include <SarvikBLL/LoanStockPosition.h>
#include <SarvikBLL/OmsTradeRequests.h>
#include <SarvikBLL/RtnAssetsData.h>
#include <SarvikBLL/TradeConditionNodeData.h>
#include <SarvikBLL/TradeEntrustNodeData.h>
#include <SarvikBLL/TradeOverInfoData.h>
#include <SarvikBLL/TradePositionNodeData.h>

#include <ordersystem/Comm/CondOrderRecords.h>
#include <ordersystem/Comm/StockLoanRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <QSet>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

struct MsgServiceStatus;
class QTimer;
class StockSearch;

Q_DECLARE_METATYPE(QV::RspInfoField)
Q_DECLARE_METATYPE(QV::StockLoanOrder)
Q_DECLARE_METATYPE(QV::StockLoanPosition)

// The trading pages' road to the order-management system: fills the order system's records
// and hands them to OMSManager; keeps the caches of funds, positions, orders, deals, condition
// orders and securities lending from its answers and pushes; answers the order ticket's
// buying-power and sellable questions; and reports everything as queued Qt signals.
//
// Threads: request operations and the calculations run on the caller's thread (GUI or a
// worker); the slots run on TradeGate's dispatch thread (or on a requesting thread for the
// not-connected answer). Each cache has its own mutex and no two are held together.
class SARVIKBLL_API OMSTradeChannel : public QObject {
    Q_OBJECT
public:
    boost::signals2::signal<void(MsgServiceStatus&)> m_serviceStatusSignal;

    static OMSTradeChannel* getInstance();
    ~OMSTradeChannel() override;

    bool isomsConnect();
    void saveCodeEx(const QString& code, int exchange);
    QList<TradePositionNodeData> getPositionList();
    QList<TradeEntrustNodeData> getEntrustList();
    QList<TradeOverInfoData> getTradeList();
    QList<TradeConditionNodeData> getCondition();
    QList<LoanStockOrder> getStockLoanList();
    QMap<QString, LoanStockPosition> getLoanPositionMap();
    AssetsMap getAssets();
    // Forgets every cache (logout, disconnection, account switch).
    void clearCaches();
    // Whether the order system has answered the position query since the caches were last
    // emptied; until then "no position" is not known to be true. Any thread.
    bool positionListAnswered() const { return m_positionListAnswered; }
    // Whether something that can move the positions came since the last call: a fill, a
    // report of a sell order (its shares are held or freed), a funds query asked outright
    // (login, refresh, polling) or emptied caches. Funds answers that follow a buy order's
    // reports leave the positions as they are. Any thread.
    bool takePositionsMoved() { return m_positionsMoved.exchange(false); }

    // --- Requests (any thread) -----------------------------------------------------------------
    int reqLogin(const QString& account, const QString& password);
    void reqLogout();
    // The user gave up the login in hand before its answer came: a late success is logged out
    // again and neither answer is reported. The next reqLogin ends this.
    void abandonLogin();
    int reqAssets();
    int reqPositionList(const TradePositionReqData& data);
    int repEntrushList(const TradeEntrustReqData& data);
    int reqTradeList(const TradeEntrustReqData& data);
    // The trade requests below that are awaited (orders, condition orders, their changes and
    // cancels, loan orders and cancels) give the sender its request id in `requestId` when
    // asked: the id of sigOrderAwaiting, sigOrderOutcomeUnknown and sigOrderAnswered.
    int reqOrderBuySell(const reqOrderdata& data, bool unused = false, int* requestId = nullptr);
    int reqEntrustUpdate(const TradeEntrustUpdateData& data);
    int reqEntrustCacnel(const TradeEntrustCancelData& data);
    int reqConditionOrder(ConditionOrder origin, const reqCondOrderdata& data, int* requestId = nullptr);
    int reqConditionUpdate(const reqCondOrderdata& data, int* requestId = nullptr);
    int reqConditionList(const TradeConditionReqData& data);
    int reqConditionCancel(const TradeConditionCancelData& data, int* requestId = nullptr);
    // A loan order without a client order id of its own is given one: its reports and its
    // refusal carry it back.
    int reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert record, int* requestId = nullptr);
    int reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel record, int* requestId = nullptr);
    // A sequence number for a change or a cancel (TradeEntrustUpdateData::requestId).
    static int newRequestId();
    // What the trader recognises an order and a condition order (or its change) by, as the
    // awaited requests' signals name them.
    static QString describeOrder(const reqOrderdata& data);
    static QString describeCondition(const reqCondOrderdata& data, bool change);
    int reqQueryLoanStockOrder(QV::ReqQueryStockLoanOrder record);
    int reqQueryLoanStockPosition(QV::ReqQueryStockLoanPosition record);

    // --- Orders awaiting their answer (any thread) ---------------------------------------------
    // An order sent whose answer has not come within this limit has an unknown outcome: it is
    // reported (sigOrderOutcomeUnknown), never as failed, and followed until its answer or its
    // first report comes (sigOrderAnswered). A lost link leaves every awaited order unknown at
    // once. While an answer is overdue and nothing else came, the trade link is flagged silent.
    static constexpr int kAnswerLimitMs = 10000;
    // The errorId of sigOrderAnswered for an order of unknown outcome that the whole order list,
    // asked after the order was sent, does not hold: it never reached the order system.
    static constexpr int kNotOnOrderList = -100;
    void setAnswerLimit(int milliseconds);
    // The clock of the limit (milliseconds of a steady clock); empty: the channel's own.
    void setAnswerClock(std::function<qint64()> clock);
    // Raises what has become overdue; the channel's timer calls it while orders are awaited.
    void checkAnswerDeadlines();
    int ordersAwaitingAnswer() const;
    // Whether an order of this instrument, side, quantity and price awaits its answer.
    bool awaitsAnswer(const reqOrderdata& data) const;
    // The order awaited under requestId as today's orders show it before its first report
    // (no order id, status 0, sent now), and the ids of the rows alike listed when it left,
    // which are not its report. False when it is not awaited (any more).
    bool awaitedOrder(int requestId, TradeEntrustNodeData* row, QSet<QString>* knownIds = nullptr) const;
    // Whether the order of this id was reported as the answer to an order this terminal sent,
    // since the last logout or account switch (a lost link does not forget it).
    bool isOwnOrder(const QString& orderId) const;
    // Whether the request sent under requestId (an order, a condition order, change or cancel,
    // a loan order or cancel) still awaits its answer or first report.
    bool awaitsRequest(int requestId) const;
    // Whether requestId is the change or the cancel of a condition order: the condition table
    // shows it under way and tells its unknown outcome (sigConditionRequestAwaiting). Any thread.
    bool isTableRequest(int requestId) const;
    // The order system left an answer overdue and has sent nothing since.
    bool tradeLinkSilent() const { return m_linkSilent; }
    // Forgets the awaited orders (logout, account switch).
    void forgetAwaitedOrders();

    // --- Buying power and sellable quantities (the order ticket's thread) ------------------
    QPair<QVector<double>, QPair<qint64, qint64>> getBuy(int boardSize, int exchange, double price, double marginRatio,
                                                         double extraFund, bool modify, bool option);
    QPair<qint64, double> getPositionSell(const QString& code, int exchange, qint64& totalVolume);
    void getLoanSellNum(const QString& code, int exchange, double price, double frozenFactor, int& quantity, int rule,
                        StockMarket market, double extraQuantity);

    void onConnectedServer();

    // The ticket's instrument and its last reported sellable quantity.
    static QString m_code;
    static int m_exchange;
    static qint64 m_posinum;

    // --- Slots of OMSManager's signals (dispatch thread) -----------------------------------
    void slotForceLogout();
    void onDisconnectedServer();
    void rtnRspLogin(const QV::RspInfoField& info);
    void rtnOrderBuySell(int requestId, const QV::RspInfoField& info);
    void respEntrustUpdate(const QV::RspInfoField& info);
    void respEntrustCancel(const QV::RspInfoField& info);
    void respEntrustList(const QV::RspInfoField& info, const std::vector<QV::OrderField>& rows);
    void respEntrustRtn(const QV::OrderField& row);
    void respTradeOver(const QV::TradeField& row);
    void respTradeList(const QV::RspInfoField& info, const std::vector<QV::TradeField>& rows);
    void respPositionList(const QV::RspInfoField& info, const std::vector<QV::PositionField>& rows);
    void rtnAssetsInfo(const QV::RspInfoField& info, const std::vector<QV::AccountField>& rows);
    void rtnConditionOrder(const QV::RspInfoField& info);
    void rtnConditionUpdate(const QV::RspInfoField& info);
    void respConditionCancel(const QV::RspInfoField& info);
    void respConditionList(const QV::RspInfoField& info, const std::vector<QV::ConditionOrderDetail*>& rows);
    void respConditionRtn(const QV::ConditionOrderDetail& row);
    void rtnInsertStockLoanOrder(const QV::RspInfoField& info);
    void rtnCancelStockLoanOrder(const QV::RspInfoField& info);
    void respLoanStockList(const QV::RspInfoField& info, const std::vector<QV::StockLoanOrder>& rows);
    void rtnLoanStockOrder(const QV::StockLoanOrder& row);
    void respLoanStockPosition(const QV::RspInfoField& info, const std::vector<QV::StockLoanPosition>& rows);
    void rtnLoanStockPosition(const QV::StockLoanPosition& row);

signals:
    // An order went out under requestId; the description names it for the trader.
    void sigOrderAwaiting(int requestId, QString description);
    // The change (or the cancel) of a condition order went out under requestId, just after its
    // sigOrderAwaiting; what became of it follows as for every awaited request.
    void sigConditionRequestAwaiting(int requestId, QString conditionOrderId, bool change);
    void sigOrderOutcomeUnknown(int requestId, QString description);
    // Its answer or its first report came, or the order list showed it never arrived
    // (kNotOnOrderList); wasUnknown: after its outcome was said unknown.
    void sigOrderAnswered(int requestId, int errorId, bool wasUnknown, QString description);
    void sigTradeLinkSilent(bool silent);
    void sigForceLogout();
    void sigAssetsUpdated();
    void sigSendPositiondata(int quantity, double lastPrice);
    void sigRtnOrder(QString text);
    void sigRtnConPanel(QString text);
    void sigRtnConTable(QString text);
    void sigRtnAssets(AssetsMap assets);
    void sigRespPositionList(QV::RspInfoField info);
    void sigRespEntrustList(QV::RspInfoField info);
    void sigRespTradeList(QV::RspInfoField info);
    void sigRespEntrustRtn(TradeEntrustNodeData row);
    void sigRespTradeOver(TradeOverInfoData row);
    void sigRespEntrustUpdate(QV::RspInfoField info);
    void sigRespEntrustCancel(QV::RspInfoField info);
    // The two answers above with the order id of the request they answer (empty when the
    // order system's answer cannot be matched to a request).
    // With the sequence number of the request they answer (TradeEntrustUpdateData::requestId;
    // 0 or less for an answer that names none).
    void sigRespEntrustUpdateOf(QString orderId, int requestId, QV::RspInfoField info);
    void sigRespEntrustCancelOf(QString orderId, int requestId, QV::RspInfoField info);
    void sigRespConditionList(QV::RspInfoField info);
    void sigRespConditionRtn(TradeConditionNodeData row);
    void sigRespConditionUpdate(QV::RspInfoField info);
    void sigRespConditionCancel(QV::RspInfoField info);
    // The answer (or the report) of the cancel of one condition order, named by its id;
    // errorId 0 when it was accepted.
    void sigConditionCancelAnswered(QString conditionOrderId, int errorId);
    void sigRtnLoginOMS(int errorId, QString message);
    void sigRtnReLoginOMS(int errorId, QString message);
    // The automatic login again after a reconnect succeeded; the trader is told.
    void sigTradeLoggedInAgain();
    void sigRtnInsertStockLoanOrder(QV::RspInfoField info);
    void sigRtnCancelStockLoanOrder(QV::RspInfoField info);
    void sigRespLoanStockList(QV::RspInfoField info);
    void sigUpdateLoanStockPosition(QString code, int exchange);

private:
    OMSTradeChannel();
    friend struct OMSTradeChannelProbe;

    // What the 3006 text of an order's refusal depends on, kept per request id.
    struct OrderKind {
        int exchange = 0;
        bool marketFlag = false;
        int kind = 0;
    };

    // What a refused order is told with: the order system's text and its error number.
    static QString refusalText(const QString& key, const QV::RspInfoField& info);
    void omsEntrustToTradeData(const QV::OrderField& in, TradeEntrustNodeData& out);
    void omsTradeOverToTradeData(const QV::TradeField& in, TradeOverInfoData& out);
    void omsPositionToTradeData(const QV::PositionField& in, TradePositionNodeData& out);
    void omsConditionToTradeData(const QV::ConditionOrderDetail& in, TradeConditionNodeData& out);
    void omsLoanOrderToTradeData(const QV::StockLoanOrder& in, LoanStockOrder& out);
    void omsLoanPositionToTradeData(const QV::StockLoanPosition& in, LoanStockPosition& out);

    void neatenMarketData(StockMarket key, const QV::AccountField& account);
    void countTotalData(double rate, rtnAssetsdata& total, const QV::AccountField& account);
    void countBuyMaxBuy(StockMarket total, double& marginFunds, double& cashFunds, double marginRatio);
    void modifyMax(StockMarket total, double& marginFunds, double& cashFunds, double marginRatio, double extraFund);
    static qint64 countNum(int unit, int boardSize, double funds, double price);
    rtnAssetsdata& assetsOf(StockMarket key); // under m_assetsMutex
    void fillCondRecord(const reqCondOrderdata& data, QV::ReqCondOrderInsert& rec);

    std::vector<boost::signals2::scoped_connection> m_connections;
    QMutex m_assetsMutex;
    AssetsMap m_assets;
    QMutex m_positionMutex;
    QList<TradePositionNodeData> m_positionList;
    std::atomic<bool> m_positionListAnswered{false};
    std::atomic<bool> m_positionsMoved{true};
    QMutex m_entrustMutex;
    QList<TradeEntrustNodeData> m_entrustList;
    QMutex m_tradeMutex;
    QList<TradeOverInfoData> m_tradeList;
    QMutex m_conditionMutex;
    QList<TradeConditionNodeData> m_conditionList;
    std::atomic<int> m_conditionOrigin{0};
    // Set by a logout until the next login: answers still on their way for the session that
    // ended are dropped, so they cannot fill the caches the logout emptied.
    std::atomic<bool> m_sessionClosed{false};
    std::atomic<bool> m_loginAbandoned{false};
    QMutex m_loanOrderMutex;
    QList<LoanStockOrder> m_loanOrderList;
    QMutex m_loanPositionMutex;
    QMap<QString, LoanStockPosition> m_loanPositionMap;
    std::atomic<int> m_lastOrderExchange{0};
    std::atomic<bool> m_lastOrderMarketFlag{false};
    std::atomic<int> m_lastOrderKind{0};
    QMutex m_orderKindMutex;
    std::map<int, OrderKind> m_orderKinds;
    enum class RequestKind { Order, Condition, ConditionChange, ConditionCancel, Loan, LoanCancel };
    // An order sent and not yet answered or reported, by request id.
    struct AwaitedOrder {
        qint64 sentMs = 0;
        QString code;
        int side = 0; // 1 buy, -1 sell, as the order rows have it
        double volume = 0;
        double price = 0;
        QSet<QString> knownIds; // ids of rows already alike when it left: not its report
        bool overdue = false;
        QString description;
        TradeEntrustNodeData row; // as the orders list shows it until its report comes
        // False for the other requests under the same discipline (condition orders, their
        // changes and cancels, loan orders and cancels): no row of today's orders, and
        // `key` is what a report of theirs carries (condition order id, the order's remark, a
        // loan order's client order id or, for its cancel, its order id).
        bool plain = true;
        RequestKind kind = RequestKind::Order;
        QString key;
        // Unanswered when the link was lost: the lists read at the login again tell its outcome.
        bool cut = false;
    };
    // Awaits a request other than a plain order before it leaves.
    void awaitRequest(int requestId, RequestKind kind, const QString& key, const QString& description);
    // A condition report: ends the wait of the requests it answers. listed: a row of the whole
    // list read after a lost link, which also tells the outcome of a change or cancel it cut.
    void conditionReported(const QV::ConditionOrderDetail& row, bool listed = false);
    // The whole condition list: the requests it settles (above), and the condition orders cut
    // by a lost link that it lacks never reached the order system.
    void conditionsListed(const std::vector<QV::ConditionOrderDetail*>& rows);
    // Loan order reports (wholeList: the whole list) and a loan order refused by its push.
    void loansReported(const std::vector<QV::StockLoanOrder>& rows, bool wholeList);
    void loanRefused(const QV::StockLoanOrderInsertError& push);
    // After the login again: the loan list tells what became of the loan requests the link cut.
    void askLoansCut();
    void requestAnswered(int requestId, const QV::RspInfoField& info);
    // What sending a request awaited under sequence gave; one not sent is not awaited.
    int sendAwaited(int sequence, int result);
    // The locks of the awaited requests are the C library's, which every thread checker sees
    // through, not Qt's futex-based ones.
    std::mutex m_cancelIdsMutex;
    std::map<int, QString> m_conditionCancels; // request id -> condition order id
    void awaitOrder(int requestId, const reqOrderdata& data);
    // Takes the awaited order the answer or the row belongs to and says so.
    // reported: ended by its first report (else by the order system's answer to the request).
    void orderAnswered(int requestId, int errorId, bool reported = false);
    // wholeList: the order system's whole list, asked under the request id listAsked, which ends
    // the wait of the unknown orders sent before it that it lacks.
    void rowsArrived(const QList<TradeEntrustNodeData>& rows, bool wholeList, int listAsked = 0);
    // Changes and cancels sent and not answered yet, by their sequence number: their outcome is
    // the page's to follow; here they only tell a silent link.
    void awaitEntrustRequest(int sequence);
    void entrustRequestAnswered(int sequence);
    void allAwaitedUnknown();
    // Something came from the order system: a silent link is heard again.
    void heard();
    void armAnswerTimer();
    qint64 answerNow() const;
    static bool sameOrder(const AwaitedOrder& awaited, const TradeEntrustNodeData& row);
    mutable std::mutex m_awaitedMutex;
    std::map<int, AwaitedOrder> m_awaited;
    // Under m_awaitedMutex: orders accepted whose report has not come yet (oldest first), and
    // the ids their reports brought.
    std::deque<AwaitedOrder> m_acceptedUnreported;
    QSet<QString> m_ownOrderIds;
    struct AwaitedRequest {
        qint64 sentMs = 0;
        bool overdue = false;
    };
    std::map<int, AwaitedRequest> m_awaitedRequests;
    std::set<int> m_tableRequests; // under m_awaitedMutex, the latest kept
    // Held while it is decided and said what became of an awaited request (sent, unknown,
    // answered), so that each is said once and in that order, whichever threads decide.
    // Taken before m_awaitedMutex, never after; recursive for receivers connected directly.
    mutable std::recursive_mutex m_tellMutex;
    std::function<qint64()> m_answerClock;
    std::atomic<int> m_answerLimitMs{kAnswerLimitMs};
    std::atomic<bool> m_linkSilent{false};
    QTimer* m_answerTimer = nullptr;
    QMutex m_accountMutex;
    QString m_loggedAccount; // the account of the last login, to notice a switch
};
