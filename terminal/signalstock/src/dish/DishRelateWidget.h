#pragma once

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockRelateInfo.h>
#include <SarvikBLL/StockSearch.h>

#include <QWidget>

#include <functional>

class IQuoteDataCenter;
class MiniStockTimerWidget;
class StockDataCenter;
class paintReWidget;
struct DishDispData;
struct DishreInfo;

// The related-instrument strip at the top of the order book's column. GUI thread.
class DishRelateWidget : public QWidget {
    Q_OBJECT
public:
    // The mini charts are built only when `quotes` is given (they feed from it).
    explicit DishRelateWidget(bool withOwnChart, QWidget* parent = nullptr, IQuoteDataCenter* quotes = nullptr,
                              StockDataCenter* centre = nullptr);

    void setData(const StockSearch& stock, const Market::QuoteDef::QuoteInstrumentInfo* info,
                 const StockRelateInfo& relate);
    void refresh();
    void showExtendedQuote(const QString& label, const DishDispData& data);
    void clearExtendedQuote();
    void updateOwnPrice(const QString& lastPriceText);
    void reLoaddpi();
    void slotDishre(const DishreInfo& line);
    void openRelated();

    paintReWidget* painter() const { return rows; }
    MiniStockTimerWidget* ownMiniChart() const { return ownChart; }
    MiniStockTimerWidget* relatedMiniChart() const { return relatedChart; }
    // Quote right of an exchange (default: the user's); and the related name by key.
    void setPowerCheck(std::function<bool(int exchange, bool option)> check) { power = std::move(check); }
    void setNameLookup(std::function<QString(const QString& code, int exchange)> lookup) { nameOf = std::move(lookup); }
    void setStockLookup(std::function<StockSearch(const QString& code, int exchange)> lookup) { find = std::move(lookup); }

signals:
    void sigClickstock(const StockSearch& stock);
    void sigHeightChange();

private:
    void settleHeight(int old);

    paintReWidget* rows = nullptr;
    MiniStockTimerWidget* ownChart = nullptr;
    MiniStockTimerWidget* relatedChart = nullptr;
    StockSearch stock;
    Market::QuoteDef::QuoteInstrumentInfo info;
    StockRelateInfo relate;
    std::function<bool(int, bool)> power;
    std::function<QString(const QString&, int)> nameOf;
    std::function<StockSearch(const QString&, int)> find;
};
