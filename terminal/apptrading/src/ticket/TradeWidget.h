#pragma once

#include "TradingBaseWidget.h"

#include <SarvikBLL/OmsTradeRequests.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/TradeEntrustNodeData.h>

#include <boost/signals2/connection.hpp>

#include <QFont>
#include <QFutureWatcher>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ButtonLine;
class HandlerGate;
class CompleterLine;
class LableButton;
class MaxBuySellView;
class MiniStockSellOrBuyWidget;
class QHBoxLayout;
class QLabel;
class QPainter;
class QPushButton;
class QTimer;
class StockNumWidget;
class StorageWidget;
class TotalMoneyWidget;
class TypeCombox;
struct CompleterStock;

enum TradeDirection { TradeBuy = 1, TradeSell = -1 };

// The order ticket: stock, order kind, price and quantity with the exchange's steps and lots,
// the maximum quantities, and the road of an order from a press through its checks and the
// confirmation to the order-system channel. The docked panel, the modify window and the extra
// windows derive from it. GUI thread.
//
// One press is one order: while a press is handled (a confirmation is open) further presses,
// order keys and auto-repeated keys are ignored, and an identical order inside the duplicate
// window (the larger of the configured time-out and the double-click interval, on a steady
// clock) is dropped and logged. The request is built before the confirmation, the
// confirmation shows that request, and exactly that request is sent.
class TradeWidget : public TradingBaseWidget {
    Q_OBJECT
public:
    TradeWidget(int number, QWidget* parent = nullptr);
    ~TradeWidget() override;

    static constexpr int kRegistrySize = 33;
    static QVector<TradeWidget*> s_tradeWidgets;
    static int s_focusedNumber;
    // The last stock basic-info answer of any ticket; each ticket keeps and uses its own.
    static ServiceStockInfo s_stockInfo;
    static QString s_usPreMarketText;
    // The web's pre-market text, asked once per process on the pool; tests give their own
    // source and forget the text between cases.
    static std::function<QString()> preMarketSource;
    static void forgetPreMarketText();
    static QString s_dayTradeText;

    static bool raiseAndFocus(QWidget* widget);
    static bool raiseTicket(int number);
    static void shortcutOrder(int direction);
    static void focusEntry(int number);
    static bool focusAnyTicket();
    // Clears every registered ticket's account figures (logout, lock, account switch).
    static void clearAllAccountData();

    bool stepEntryFocus();
    bool stepFocus();
    void showPresets();
    void setButtonsEnabledState(bool loggedIn, bool clear);
    void setRefreshing();

    // --- Stock, kinds and quantities --------------------------------------------------------
    void changeStock(StockSearch& stock);
    void onStockChanged(const StockSearch& stock);
    void fillHkKinds();
    void fillUsKinds();
    void fillCnKinds();
    void onBasicDataChanged();
    void applySavedQuantity(const QString& text);
    void saveQuantity();
    void onStockInfoReady();
    // Asks the shown stock's information again (its lending line and lending figures), which a
    // login's clearing of the account's figures took away.
    void requestStockInfo();
    void refreshMaxBuy();
    void refreshMaxSell();
    void refreshQuantities(bool withBuy);
    void refreshLoanSell(double price);
    void onLoanPositionChanged(const QString& code, int exchange);
    void updateAmountTip(bool edited);
    void onPriceDataChanged(double value, int precision);
    void onPriceKindChanged(int kind);
    void resetPriceKind();
    void onPresetChosen(const QString& text);
    // Forgets the account's maxima, position, amount, last order and loan figures.
    void clearAccountData();

    // --- Order placement ----------------------------------------------------------------------
    void slotBuy();
    void slotSell();
    bool checkPriceStep();
    bool checkRiskAndEntries();
    bool checkEntries();
    // Builds the order the entries describe; false (with the refusal shown) when it may not go.
    bool buildOrderRequest(int direction, reqOrderdata& request);
    bool buildConditionRequest(int direction, reqCondOrderdata& request, int& op, bool& met);
    QList<QString> confirmLinesFor(const reqOrderdata& request) const;
    // The confirmation's first line: name and code of the instrument the order goes to.
    QString orderStockText() const;
    // True (and logged) when the trade account was locked while a question was open.
    bool lockedSinceQuestion() const;
    QList<QString> conditionLinesFor(const reqCondOrderdata& request, bool met) const;
    void buildConfirmLines(double& price, QList<QString>& lines, int direction, int& op, bool conditional);
    bool confirmAndSend(int direction, int x = 0, int y = 0, bool usePosition = false);
    bool confirmChange(int direction);
    bool confirmConditionOrder(int direction);
    bool confirmConditionChange(int direction);
    // Sends exactly `request`; false when it was not handed to the order system.
    bool BuySell(const reqOrderdata& request);
    bool isSameAsLastOrder(const reqOrderdata& request) const;
    bool sendConditionOrder(const reqCondOrderdata& request);
    bool sendConditionChange(const reqCondOrderdata& request);
    // The identical-order window in milliseconds.
    int duplicateWindowMs() const;
    bool isHandlingPress() const { return m_handlingPress; }
    // The condition order's order date and time for `now` shifted by `hourOffset` hours.
    static QPair<int, int> conditionStart(const QDateTime& now, int hourOffset);
    // The US pre-market hours from the web's "…hh:mm~hh:mm…" text; empty when it has no such form.
    static QString preMarketTime(const QString& text, bool english);

    // --- Painting and layout for the subclasses ------------------------------------------------
    void paintFields(QPainter* painter, bool full);
    void layoutFields(int top, double scale);
    void computeSize(double scale, int top, int* width, int* height);
    void applyFontSize(const QString& buttonStyle, int fontSize, double scale);
    // Width of the caption column for a font (the widest caption, at least two wide characters).
    static int captionColumnWidth(const QFont& font);

    // Read by the owners and tests.
    int number() const { return m_number; }
    const StockSearch& stock() const { return m_stock; }
    const ServiceStockInfo& stockInfo() const { return m_stockInfo; }
    qint64 position() const { return m_position; }
    bool positionKnown() const { return m_positionKnown; }
    const reqOrderdata& lastOrder() const { return m_lastOrder; }
    // The price step as the ticket shows it ("--" without one): the instrument's tick rule at
    // the price being entered, or at the last price while none is (a market order, a price not
    // typed yet), so the ticket, the condition window and the change window of one stock agree.
    QString spreadText() const;
    // Orders this ticket sent that the order system has not reported yet.
    int unansweredOrders() const { return m_unanswered.size(); }
    // The line under the order buttons: this ticket's orders still awaiting the order system's
    // answer (sending, or of unknown outcome past the limit) and a silent trade link. Hidden
    // when there is nothing to say; its tool tip holds the whole text.
    QLabel* orderStateLine() const { return m_orderStateLine; }
    QString orderStateText() const;
    CompleterLine* stockEdit() const { return m_stockEdit; }
    TypeCombox* typeCombox() const { return m_typeCombox; }
    ButtonLine* priceLine() const { return m_priceLine; }
    StockNumWidget* numWidget() const { return m_numWidget; }
    MaxBuySellView* maxView() const { return m_maxView; }
    MiniStockSellOrBuyWidget* ladder() const { return m_ladder; }
    QPushButton* buyButton() const { return m_buyButton; }
    QPushButton* sellButton() const { return m_sellButton; }
    QPushButton* submitButton() const { return m_submitButton; }
    QPushButton* unlockButton() const { return m_unlockButton; }
    QLabel* titleLabel() const { return m_titleLabel; }
    StorageWidget* storageWidget() const { return m_storageWidget; }
    LableButton* presetButton() const { return m_presetButton; }
    TotalMoneyWidget* amountTip() const { return m_amountTip; }

    // Seams. The confirmation (1 to send), the refusal box and the steady clock; the order
    // system's calls. Defaults are the terminal's own.
    std::function<int(ReadLocalDataBase::DataName, const QString& title, const QPoint&, QList<QString>& lines)> confirm;
    std::function<void(const QString& text)> notify;
    // The default notify: the ticket's one notice, not modal (the ticket stays usable). A newer
    // notice replaces the one still shown; the not-connected notice closes by itself once the
    // link is up again (linkUp, checked every noticeWatchMs).
    void showNotice(const QString& text);
    QWidget* notice() const { return m_notice.data(); }
    std::function<bool()> linkUp;
    void setNoticeWatch(int milliseconds);
    static constexpr int kNoticeWatchMs = 1000;
    // A modal message with its own title (order-system notices, forced logout).
    std::function<void(const QString& title, const QString& text)> inform;
    std::function<qint64()> steadyMs;
    // The question for a price off the step (continue / cancel): true to send it anyway.
    std::function<bool(const QString& text)> askPriceStep;
    // The question before an order identical to one sent whose first report has not come:
    // true to send it again.
    std::function<bool(const QString& text)> askRepeatOrder;
    // The one-time risk warnings ("HK", "US", "AP"): true when accepted now or before.
    std::function<bool(const QString& kind)> riskCue;
    std::function<ServiceStockInfo(const QString& code, const QString& exchange)> stockInfoSource;
    std::function<QString(const QString& code, int exchange)> savedNumSource;
    // The sellable quantity and the signed position of a stock (the channel's cache).
    std::function<QPair<qint64, double>(const QString& code, int exchange, qint64& position)> positionSource;
    // Whether that cache holds the order system's answer for this session (right after a
    // login it may not yet, and an empty cache then says nothing about the position).
    std::function<bool()> positionReady;
    // The text for an order-system error id; a safe text for an id without one.
    static QString orderSystemErrorText(int errorId);

signals:
    void sigLogin();
    void SigSet();
    void sigBasic();
    void sigShowStockLoan(StockSearch stock, bool b = false);
    void sigModifyShow();

public slots:
    virtual void setStock(StockSearch& stock, bool active);
    virtual void startRefresh();
    virtual void typeChanged(QString text);
    virtual void priceChanged();
    virtual void placeOrder(int direction);
    virtual void LastPriceChanged(double price);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void initConnections();
    void onRefreshTimer();
    void hideAmountTip();
    void onCompleterStock(const CompleterStock& stock);
    QString t(int n) const;
    bool showsMarketPrice() const;
    double enteredPrice() const;
    QPoint confirmPoint(int dx) const;
    QString priceText(double price) const;
    bool isConditionKind(int kind) const { return kind >= 15 && kind <= 18; }
    // A new order whose sides depend on a position not answered yet is refused.
    bool refuseUnknownPosition();
    // The first report of an order the channel did not name answers the oldest such order it
    // can be; a named order is answered only by the channel's answer to its own request.
    void onOrderReport(const TradeEntrustNodeData& row);
    bool isUnanswered(const reqOrderdata& request) const;
    // The channel's news of the orders it awaits, for the ones this ticket sent.
    void onOrderAwaiting(int requestId, const QString& description);
    void onOrderOutcomeUnknown(int requestId);
    void onOrderAnswered(int requestId);
    void onOrderListAnswered();
    void onTradeLinkSilent(bool silent);
    void updateOrderStateLine();

    CompleterLine* m_stockEdit;
    TypeCombox* m_typeCombox;
    ButtonLine* m_priceLine;
    StockNumWidget* m_numWidget;
    LableButton* m_presetButton;
    StorageWidget* m_storageWidget;
    QLabel* m_loanLabel;
    LableButton* m_loanButton;
    MiniStockSellOrBuyWidget* m_ladder;
    TotalMoneyWidget* m_amountTip;
    MaxBuySellView* m_maxView;
    QPushButton* m_buyButton;
    QPushButton* m_sellButton;
    QPushButton* m_downButton;
    QPushButton* m_closeButton;
    QPushButton* m_unlockButton;
    QPushButton* m_submitButton;
    QLabel* m_titleLabel;
    StockSearch m_stock;
    QTimer* m_refreshTimer;
    QTimer* m_tipTimer;
    QFont m_font;
    QFont m_smallFont;
    QHBoxLayout* m_titleLeftLayout;
    QHBoxLayout* m_titleRightLayout;
    QFutureWatcher<QString>* m_savedNumWatcher;
    QFutureWatcher<ServiceStockInfo>* m_stockInfoWatcher;
    QFutureWatcher<QString>* m_preTradeWatcher;
    bool m_preTradeWatched = false;
    bool m_marginAccount = false;
    int m_loanKind = 1;
    QString m_currencyName;
    QString m_conditionOrderId;
    QString m_typeText;
    int m_number;
    int m_modifyDirection = 0;
    int m_modifyOffset = 0;
    int m_modifyQuantity = 0;
    int m_modifyRemaining = 0;
    double m_lastPrice = 0;
    double m_enteredPrice = 0;
    double m_lombardRate = 0;
    double m_modifyAmount = 0;
    bool m_refreshing = false;
    bool m_quantityEdited = false;
    bool m_includeModified = false;
    bool m_followPrice = true;
    bool m_acceptPriceKind = true;
    qint64 m_lastOrderTime = 0;
    reqOrderdata m_lastOrder;
    int m_orderTimeWindow = 100;
    int m_simpleMode = 0;
    qint64 m_position = 0;

    // This ticket's own stock answer, for the stock it was asked for.
    ServiceStockInfo m_stockInfo;
    QString m_stockInfoCode;
    int m_stockInfoExchange = -1;
    bool m_positionKnown = false;
    // The stock (code@exchange) whose sellable figure the ticket shows from an answer.
    QString m_sellShownFor;
    bool m_handlingPress = false;
    // The quantity text when the remembered quantity was asked; typing since then wins.
    QString m_quantityAtSwitch;
    // A sent order without a report yet, the channel's request id for it (0 when it named
    // none), and the ids of the account's orders that looked the same when it left (their
    // reports answer nothing).
    struct UnansweredOrder {
        reqOrderdata request;
        QSet<QString> earlierIds;
        int requestId = 0;
    };
    QList<UnansweredOrder> m_unanswered;
    // This ticket's orders the channel awaits the answer of, by request id, oldest first.
    struct AwaitedOrder {
        int requestId = 0;
        QString description;
        reqOrderdata request;
        bool unknown = false;
        // A condition order or change instead of a plain order.
        bool isCondition = false;
        reqCondOrderdata condition;
    };
    QList<AwaitedOrder> m_awaited;
    QLabel* m_orderStateLine = nullptr;
    // Set while the ticket notes the order it has just handed to the channel (GUI thread).
    const reqOrderdata* m_sending = nullptr;
    const reqCondOrderdata* m_sendingCondition = nullptr;
    bool isConditionUnanswered(const reqCondOrderdata& request) const;
    // Hands a condition order or change over under the plain orders' discipline.
    bool sendCondition(const reqCondOrderdata& request, bool change);
    bool m_linkSilent = false;

private:
    // Lets the data centre's handler in until the ticket is destroyed.
    std::shared_ptr<HandlerGate> m_gate;
    QPointer<QWidget> m_notice;
    QTimer* m_noticeWatch = nullptr;
    bool m_noticeWantsLink = false;
    boost::signals2::scoped_connection m_basicConnection;
};
