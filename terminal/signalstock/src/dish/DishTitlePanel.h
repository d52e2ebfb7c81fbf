#pragma once

#include <SarvikBLL/StockSearch.h>

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QRect>
#include <QString>

class OptionStockCache;
class QLabel;
class QPushButton;
class StockDataCenter;
struct DishDispData;

// The heading of the order book: code, name, last price, change and quote time, the icons of
// the instrument, the watch-list toggle and the trade and lending buttons. GUI thread.
class DishTitlePanel : public BaseStyleWidget {
    Q_OBJECT
public:
    // Null arguments: the process's watch list and market data centre.
    explicit DishTitlePanel(OptionStockCache* watchList = nullptr, StockDataCenter* centre = nullptr);

    void setStock(const StockSearch& stock, bool hasPower, bool lendingAllowed);
    void setData(const DishDispData& data);
    void reLoaddpi();

    QPushButton* watchButton() const { return watch; }
    QPushButton* tradeButton() const { return trade; }
    QPushButton* lendingButton() const { return lending; }
    QLabel* levelIcon() const { return levelLabel; }
    QLabel* iconNamed(const QString& name) const;
    QString timeText() const { return time; }
    QString lastText() const { return last; }
    int colourCode() const { return colour; }
    bool isInWatchList() const { return inWatchList; }

    void toggleWatch();
    void onWatchAdded(const QString& code, int exchange);
    void onWatchRemoved(const QString& code, int exchange);
    void requestTrade();
    void requestLending();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void updateIcons();
    void showWatchState(bool inList);

    QString last, change, code, name, time;
    int colour = 0;
    double rate = 1.0;
    StockSearch stock;
    QRect nameRect;
    bool inWatchList = false, timeOverridden = false, hasPower = false, nameElided = false, lendingAllowed = false;
    OptionStockCache* watchList = nullptr;
    StockDataCenter* centre = nullptr;
    QPushButton* trade = nullptr;
    QPushButton* watch = nullptr;
    QPushButton* lending = nullptr;
    QLabel* exchangeLabel = nullptr;
    QLabel* levelLabel = nullptr;
    QLabel* chinaConnect = nullptr;
    QLabel* finance = nullptr;
    QLabel* derivatives = nullptr;
    QLabel* shortSell = nullptr;
};
