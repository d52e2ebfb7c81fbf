#pragma once

// The order book records: one price level, a whole book, the clickable area of a painted
// level and the title of the price popup. Value types.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

// One price level of an order book; color 1 red price, 2 green, else neutral.
struct KLINEVIEWKIT_API EntrustData {
    int color = 0;
    QString price;
    QString middleText;
    QString rightText;
};

struct KLINEVIEWKIT_API EntrustPriceTitle {
    QString name;
    QString price;
    QString side;
    int color = 0;
};

// Click area of one painted level.
struct KLINEVIEWKIT_API mapEntrust {
    QRect rect;
    QString name;
    QString price;
    QString side;
    int color = 0;
};

// A whole order book.
class KLINEVIEWKIT_API EntrustDataArg {
public:
    EntrustDataArg() = default;
    EntrustDataArg(const EntrustDataArg&) = default;
    EntrustDataArg& operator=(const EntrustDataArg&) = default;
    ~EntrustDataArg() = default;

    void setSell(const QList<EntrustData>& l) { sellList = l; }
    void setBuy(const QList<EntrustData>& l) { buyList = l; }
    const QList<EntrustData>& getSellList() const { return sellList; }
    const QList<EntrustData>& getBuyList() const { return buyList; }
    int getSellCount() const { return sellList.size(); }
    int getBuyCount() const { return buyList.size(); }
    int getMaxCount() const { return qMax(sellList.size(), buyList.size()); }

private:
    QList<EntrustData> sellList;
    QList<EntrustData> buyList;
};
