#pragma once

#include <SarvikSignalStock/Export.h>

#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/StockSearch.h>

#include <QUrl>

#include <functional>

class DishWidget;
class KLineWidget;
class SelfStockList;

// The single-stock page: the watch list, the chart area and the order book side by side. It
// keeps the page's stock, follows the selections that reach it, remembers the last stock and
// opens the stock's company profile. GUI thread.
class SARVIKSIGNALSTOCK_API SarvikSignalStock : public FrameContainerBase {
    Q_OBJECT
public:
    SarvikSignalStock(QWidget* parent, bool active);
    // What the navigation menu shows for the page (the constructor's model): the shell lists
    // the page before it builds it.
    static NavigationStruct navigationModel();
    ~SarvikSignalStock() override;

    void SetActivate(bool active) override;

    KLineWidget* chartArea() const { return klineWidget; }
    DishWidget* orderBook() const { return dishWidget; }
    SelfStockList* watchList() const { return selfStock; }
    const StockSearch& currentStock() const { return stock; }

    // The company-profile address of a stock on its exchange's base; empty when there is no
    // stock, or the base is not an http or https address.
    static QUrl f10Address(const StockSearch& stock);
    // What opens the company profile in a browser; true when one started (default: the
    // desktop's handler). GUI thread; tests set their own.
    void setUrlOpener(std::function<bool(const QUrl&)> opener);

public slots:
    void slotUsTradeStateChange();

protected:
    void CustomEvent(StockSearch e) override;
    void ReceiveSimpleMessage(const QVariant& v) override;

private:
    void setWidgetStock(const StockSearch& s);
    void slotReceiveSelfClicked(const StockSearch& s);
    void slotTradeStock(QString& code, int& exchange);
    void getShowOrHide(bool hide);
    void slotLeftShowOrHide(bool hide);
    void openF10();
    void reSetdpi();
    void loadData();
    void saveData(const StockSearch& s);
    void toWatchList(StockSearch s);

    KLineWidget* klineWidget = nullptr;
    DishWidget* dishWidget = nullptr;
    SelfStockList* selfStock = nullptr;
    StockSearch stock;
    std::function<bool(const QUrl&)> urlOpener;
};
