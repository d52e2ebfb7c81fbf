#pragma once

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MiniTickModel.h>
#include <SarvikBLL/SimulationTradeLastPrice.h>
#include <SarvikBLL/StockSearch.h>

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QPen>
#include <QPolygon>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <utility>

class ButtonLine;
class CutormCombox;
class LableButton;
class QComboBox;
class QLabel;
class QThread;
class SellOrBuyWidget;
class TradingDishChannel;

// The mini ticket beside the order ticket: the last price line, the five-level ladder, and in
// condition mode the trigger, side and good-till inputs of condition orders (kinds 15 to 18).
// Quotes arrive only through its own TradingDishChannel on its own thread. GUI thread.
class MiniStockSellOrBuyWidget : public QWidget {
    Q_OBJECT
public:
    explicit MiniStockSellOrBuyWidget(QWidget* parent = nullptr);
    ~MiniStockSellOrBuyWidget() override;

    void setStock(const QString& code, int exchange, const StockSearch* search, bool flag);
    void setFontIndex(int index);
    void setOrderKind(const int& kind, bool fillTrigger);
    void showLadder();
    void refreshTicket(bool includeToday);
    void setFollowType(int type);
    void setFixedSide(int direction);
    void loadCondition(const QString& date, double value, int mode);
    std::pair<QString, QString> getTriggerAndValidity() const;
    QString validityText() const;
    int trailingModeIndex() const;
    void focusTrigger();
    void setTicketHeight(int height);
    void subSnapshot(bool on);
    void fillValidityDates(bool includeToday);

    // The names the order panels call them by.
    void enterConditionMode(int kind, bool fillTrigger) { setOrderKind(kind, fillTrigger); }
    void leaveConditionMode() { showLadder(); }
    void setConditionSide(int direction) { setFixedSide(direction); }
    // The market whose days the validity dates count (0 mainland, 1 Hong Kong, 2 US), set by the
    // condition window before it enters condition mode, as the stock itself reaches the ladder last.
    void setConditionMarket(int kind) { m_marketKind = kind; }
    std::pair<QString, QString> conditionTexts() const { return getTriggerAndValidity(); }
    QString validUntilText() const { return validityText(); }
    int trailKindIndex() const { return trailingModeIndex(); }
    void setPriceKind(int kind)
    {
        m_priceKind = kind;
        update();
    }
    int conditionSide() const { return m_side == 1 ? 1 : 0; }

    // Read by the owner and the tests.
    SellOrBuyWidget* ladder() const { return m_ladder; }
    ButtonLine* triggerEdit() const { return m_triggerEdit; }
    TradingDishChannel* channel() const { return m_channel; }
    QComboBox* validityCombo() const;
    const QList<QDate>& validityDates() const { return m_validityDates; }
    QString lastPriceText() const { return m_lastPriceText; }
    int side() const { return m_side; }
    int orderKind() const { return m_orderKind; }
    bool ticketShown() const { return m_ticketShown; }

    // Clock and US hour offset; tests pin them. The clock is the wall clock of the zone the
    // trader reads the market in (Beijing time, or US Eastern for a US reading), whatever the
    // machine's own zone.
    std::function<QDateTime()> now;
    std::function<int()> usHourOffset;
    bool forceReload = false;

signals:
    void sigFollowPrice(double price);
    void sigForcePrice(double price, bool flag);
    void sigStopLimit(double price, bool buy);
    void sigPriceChanged(double price);
    void sigVolunmChanged(double volume);
    void sigBuy();
    void sigSell();
    void sigMiniTick(QList<MiniTickModel> prices, QList<MiniTickModel> summary);
    void sigSubsnap(bool on);
    void sigStockChanged(Market::Quote::InstrumentKey key, bool subscribe);
    void sigemitPrice();
    // A new last price is shown (the owner's texts that depend on it repaint).
    void sigLastShown();

public slots:
    void slotLastTick(const SimulationTradeLastPrice& line, const Market::Quote::InstrumentKey& key, int state);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initTicketWidgets();
    void emitFollowPrice();
    void applyDefaultTrigger();
    void relayoutTicket();
    double lastPrice() const;
    double conditionRatio(const QString& key) const;
    void chooseSide(int side);

    SellOrBuyWidget* m_ladder;
    TradingDishChannel* m_channel;
    QThread* m_channelThread;
    ButtonLine* m_triggerEdit = nullptr;
    CutormCombox* m_validityCombo = nullptr;
    QComboBox* m_trailingModeCombo = nullptr;
    QLabel* m_hintLabel = nullptr;
    LableButton* m_riskButton = nullptr;

    QPen m_pen;
    QFont m_font;
    QString m_stateText;
    QString m_zoneText;
    QString m_closeText;
    QString m_lastPriceText = QStringLiteral("--");
    QString m_changeText = QStringLiteral("--");
    int m_priceColor = 0;
    QRect m_priceRect;
    QRect m_switchRect;
    QPolygon m_buyPolygon, m_sellPolygon;
    QStringList m_noteLines;
    QList<QDate> m_validityDates;
    QDate m_validityDate;
    // Written on the GUI thread, read by the book handler on the channel's thread.
    std::atomic<int> m_followType{-1};
    int m_marketKind = 0;
    bool m_usExtended = false;
    int m_orderKind = 0;
    int m_side = -1;
    int m_fixedSide = -1;
    bool m_followLast = true;
    bool m_fillTrigger = false;
    bool m_ticketShown = false;
    int m_priceKind = 0;
};
