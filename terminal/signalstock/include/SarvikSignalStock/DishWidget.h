#pragma once

#include <SarvikSignalStock/Export.h>

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/ShowData.h>
#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QPair>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <functional>

class BuyPowerWidget;
class DealDetailPanel;
class DealWidgets;
class DishChannel;
class DishLevel;
class DishRelateWidget;
class DishSummaryPanel;
class IQuoteDataCenter;
class MentStockWidget;
class QScrollArea;
class QThread;
class QVBoxLayout;
struct StockRelateInfo;
class UsOptionWidget;
struct DishDispData;
struct DishreInfo;
namespace Market { namespace QuoteDef { class QuoteInstrumentInfo; } }

// The order book of one instrument: summary, related strip, price levels, deals, the purchase
// panel without the market's quote right, and an index's constituents. GUI thread; its
// channel runs on a thread of the panel's own.
class SARVIKSIGNALSTOCK_API DishWidget : public QWidget {
    Q_OBJECT
public:
    DishWidget(bool withOwnChart, UsOptionWidget* optionChain, QWidget* parent = nullptr);
    // Tests and hosts that bring their own channel (owned by the panel), rights check and the
    // quotes of the related strip's mini charts (null: no mini charts).
    DishWidget(bool withOwnChart, UsOptionWidget* optionChain, QWidget* parent, DishChannel* channel,
               std::function<bool(int exchange, bool option)> powerCheck, IQuoteDataCenter* chartQuotes = nullptr);
    ~DishWidget() override;

    void setActivate(bool on);
    void customStock(const StockSearch& stock);
    void setStock(const StockSearch& stock);
    int getStock() const;
    void reLoaddpi();

    DishSummaryPanel* summaryPanel() const { return summary; }
    DishLevel* levelsPanel() const { return levels; }
    DealWidgets* dealsPanel() const { return dealStrip; }
    DishRelateWidget* relatePanel() const { return relateStrip; }
    BuyPowerWidget* purchasePanel() const { return quoteRightPanel; }
    MentStockWidget* constituentsPanel() const { return constituents; }
    // The scrolled column under the summary.
    QScrollArea* columnArea() const { return scrollArea; }
    DealDetailPanel* dealDetail() const { return dealWindow; }
    const StockSearch& currentStock() const { return stock; }
    bool levelsFirst() const { return levelsAboveDeals; }
    void powerChanged(int code);
    // How long closing waits for the channel's thread to end; past it the thread and channel
    // end on their own once the web request in flight returns (default 2 s).
    void setCloseWait(int milliseconds);

    // Whether the channel's answers now belong to the shown stock.
    bool acceptsAnswers() const { return answersCurrent(); }

signals:
    void sigSumshow(bool expanded);
    void sigCancel(const Market::Quote::InstrumentKey& key);
    void sigRelate(const QString& code, int exchange, bool isIndex);
    void sigClickstock(const StockSearch& stock);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build(bool withOwnChart, IQuoteDataCenter* chartQuotes);
    void slotStockRelate(const Market::QuoteDef::QuoteInstrumentInfo& info, const StockRelateInfo& relate, bool isIndex,
                         const QList<QPair<QString, QString>>& calendar);
    void slotsnapChanged(const DishDispData& data);
    void slotReAfter(const DishDispData& data);
    void slotBook(double reference, const DishDispData& data);
    void slotDishRel(const DishreInfo& line);
    void showDealDetail(DEAL_TYPE type);
    void slotMoveUi();
    void reCountheight();
    void fitWidth();
    void isShowQr();
    void disposeMessageStock(const StockSearch& s);
    void bindCurrent();
    bool answersCurrent() const { return acceptedBinding == requestedBinding && requestedBinding != 0; }

    DishSummaryPanel* summary = nullptr;
    DealWidgets* dealStrip = nullptr;
    DishLevel* levels = nullptr;
    BuyPowerWidget* quoteRightPanel = nullptr;
    DishRelateWidget* relateStrip = nullptr;
    MentStockWidget* constituents = nullptr;
    QScrollArea* scrollArea = nullptr;
    DealDetailPanel* dealWindow = nullptr;
    UsOptionWidget* optionChain = nullptr;
    QVBoxLayout* columnLayout = nullptr;
    DishChannel* channel = nullptr;
    QThread* channelThread = nullptr;
    DEAL_TYPE dealType{};
    StockSearch stock;
    bool shown = false;
    bool levelsAboveDeals = true;
    bool activated = false;
    bool hasPower = false;
    std::function<bool(int, bool)> power;
    // Every bind is numbered; the channel's answers count only once the marker sent ahead of
    // the bind has come back, so nothing queued for the previous stock is drawn.
    quint64 requestedBinding = 0;
    quint64 acceptedBinding = 0;
    int closeWaitMs = 2000;
    boost::signals2::scoped_connection rightsChange;
};
