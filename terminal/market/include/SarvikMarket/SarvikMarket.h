#pragma once

#include <SarvikMarket/Export.h>

#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/StockSearch.h>

#include <boost/signals2/connection.hpp>

#include <QString>
#include <QVector>

#include <memory>

class DishWidget;
class HandlerGate;
class LableButton;
class MarketChannel;
class QLabel;
class QThread;
class SarvikQuoteMenu;
class SarvikQuoteTable;
class OptionStockCache;
class IQuoteDataCenter;

// The market overview page: the market and block menu, the delayed-quote notice bar and the
// quote table on the left, the folding order book on the right. GUI thread; its market-list
// channel runs on a thread of the page's own.
class SARVIKMARKET_API SarvikMarket : public FrameContainerBase {
    Q_OBJECT
public:
    SarvikMarket(QWidget* parent, bool active);
    // What the navigation menu shows for the page (the constructor's model): the shell lists
    // the page before it builds it.
    static NavigationStruct navigationModel();
    ~SarvikMarket() override;

    void SetActivate(bool active) override;

    // The parts, for the tests.
    SarvikQuoteMenu* quoteMenu() const { return menu; }
    SarvikQuoteTable* quoteTable() const { return table; }
    DishWidget* orderBook() const { return dish; }
    QWidget* noticeBar() const { return bar; }
    QLabel* noticeLabel() const { return label; }
    LableButton* purchaseButton() const { return buyButton; }
    int purchaseKind() const { return buyKind; }
    bool secondRight() const { return secondPower; }
    MarketChannel* marketChannel() const { return channel; }
    // How long closing waits for the channel's thread (default 2 s); past it the thread and
    // channel end on their own once the web sort in flight returns. The order book takes it too.
    void setCloseWait(int milliseconds);

signals:
    void sigActive(bool active, bool watchMode);
    void sigClicked(bool marketMode, bool watchMode);
    void sigSelfupdated();

protected:
    void CustomEvent(StockSearch e) override;
    void ReceiveSimpleMessage(const QVariant& v) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void slotClicked(bool show);
    void slotRelease(const StockSearch& stock);
    void isHideBuyWidget(const QString& path);
    void setLabelstates(bool hasRight, const QString& notice);
    void powerChanged(int reason);
    void slotchaOptionStock(int kind, const QVector<StockSearch>& stocks);
    void onDishClick(const StockSearch& stock);
    void openPurchase();
    void distributeWidth(int width);
    void fitTableHeight();
    void wireChannel();

    QThread* worker = nullptr;
    MarketChannel* channel = nullptr;
    SarvikQuoteMenu* menu = nullptr;
    SarvikQuoteTable* table = nullptr;
    QWidget* bar = nullptr;
    DishWidget* dish = nullptr;
    QLabel* label = nullptr;
    LableButton* buyButton = nullptr;
    bool secondPower = false;
    int buyKind = 0;
    IQuoteDataCenter* centre = nullptr;
    OptionStockCache* cache = nullptr;
    boost::signals2::scoped_connection powerConnection;
    int closeWaitMs = 2000;
    // Passes the channel's answers on to the table until the page closes.
    std::shared_ptr<HandlerGate> relays;
};
