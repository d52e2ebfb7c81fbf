#pragma once

// The plain records through which the terminal hands chart data to the chart widgets and
// the widgets hand windows, tooltips and clicks back. All are value types.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QRect>
#include <QString>

#include <map>
#include <vector>

// The K-line period.
enum StockType : int {
    StockMinute1 = 0,
    StockMinute5 = 1,
    StockMinute10 = 2,
    StockMinute15 = 3,
    StockMinute30 = 4,
    StockMinute60 = 5,
    StockDay = 6,
    StockWeek = 7,
    StockMonth = 8,
};

// One labelled value of a tooltip; color 0 neutral, 1 red, 2 green.
struct KLINEVIEWKIT_API KLineTooltipValue {
    int color = 0;
    QString name;
    QString value;
};

struct KLINEVIEWKIT_API KLineTooltip {
    QString title;
    QList<KLineTooltipValue> values;
};

// One candlestick bar. The field order open, low, high, close is the declared one.
struct KLINEVIEWKIT_API KLineData {
    QDateTime time;
    KLineTooltip tooltip;
    bool isMax = false;
    bool isMin = false;
    double open = 0;
    double low = 0;
    double high = 0;
    double close = 0;
    int decimals = 2;
    QString rateText;
    double rate = 0;
};

// One point of a time-share series.
struct KLINEVIEWKIT_API TimerData {
    QDateTime time;
    KLineTooltip tooltip;
    double price = 0;
    double rate = 0;
};

// Identifies one time-share series; only the name orders keys.
struct KLINEVIEWKIT_API TimerDataKey {
    QColor color;
    QString name;
    int decimals = 2;
    bool isMain = false;
    double preClose = 0;
    double max = 0;
    double min = 10000000;
};

inline bool operator<(const TimerDataKey& a, const TimerDataKey& b)
{
    return a.name < b.name;
}

struct KLINEVIEWKIT_API TargetData {
    double value = 0;
    int colorType = 0;
};

enum TargetDataTypeEnum {
    TargetDataRect = 0, // bars standing on the bottom
    TargetDataPath = 1, // polyline
    TargetDataLine = 2, // histogram around zero
};

// One indicator series with its display attributes.
class KLINEVIEWKIT_API MapTargetData {
public:
    MapTargetData() = default;
    MapTargetData(const MapTargetData&) = default;
    MapTargetData& operator=(const MapTargetData&) = default;
    ~MapTargetData() = default;

    const QMap<QDateTime, TargetData>& getlistData() const { return listData; }
    const QColor& getColor() const { return color; }
    const TargetDataTypeEnum& getType() const { return type; }
    const QString& getDisplyName() const { return displyName; }
    const QString& getTargetDataName() const { return targetDataName; }
    int getFomart() const { return fomart; }

    void setListData(const QMap<QDateTime, TargetData>& d) { listData = d; }
    void setColor(const QColor& c) { color = c; }
    void setType(TargetDataTypeEnum t) { type = t; }
    void setDispplayName(const QString& n) { displyName = n; }
    void setTargetDataName(const QString& n) { targetDataName = n; }
    void setFomart(int f) { fomart = f; }

    bool isMain = false; // scaled on the main axis of the time-share indicator panel

private:
    QMap<QDateTime, TargetData> listData;
    QColor color;
    TargetDataTypeEnum type = TargetDataPath;
    QString displyName;
    QString targetDataName;
    int fomart = 2;
};

struct KLINEVIEWKIT_API TargetDataTooltip {
    QString text;
    QColor color;
};

struct KLINEVIEWKIT_API TargetDataTooltipArg {
    QString title;
    QList<TargetDataTooltip> items;
};

// The visible window of the K-line chart, computed by the navigator.
struct KLINEVIEWKIT_API ThreadDrawCompalteArge {
    int curX = -1;
    QDateTime curTime;
    QDateTime startTime;
    bool keyStep = false;
    int count = 0;
    std::vector<int> barX;
    std::vector<int> gridX;
    int grade = 0;
    int stockType = 6;
    std::map<QDateTime, int> timeX;
};

// The state of the time-share time axis.
struct KLINEVIEWKIT_API TimerThumbArg {
    int keyStep = 0;
    bool isCross = false;
    std::map<QDateTime, int> timeX;
    QDateTime curTime;
    int curX = -1;
    std::vector<int> gridX;
};

// Input of one navigator drawing step.
struct KLINEVIEWKIT_API DrawingStuct {
    int height = 0;
    int width = 0;
    bool isHover = false;
    bool isDrag = false;
    int pressX = 0;
    int pressY = 0;
    int curX = 0;
    int curY = 0;
    int stockType = 6;
    int grade = 7;
    bool isZoom = false;
    bool isThreadDy = false;
    bool showFill = false;
    int moveStep = 0;
    bool isResize = false;
};

struct KLINEVIEWKIT_API InformationNewsData {
    QString text;
    QString link;
};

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

Q_DECLARE_METATYPE(ThreadDrawCompalteArge)
Q_DECLARE_METATYPE(TimerThumbArg)
Q_DECLARE_METATYPE(TargetDataTooltipArg)
Q_DECLARE_METATYPE(InformationNewsData)
Q_DECLARE_METATYPE(QList<InformationNewsData>)
