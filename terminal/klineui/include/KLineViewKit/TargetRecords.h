#pragma once

// The indicator records: one value, a whole series with its display attributes, and the
// values at the cursor that the panels report. Value types.

#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TargetData.h>
#include <KLineViewKit/TargetSeries.h>

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

#include <utility>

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

    const TargetSeries& getlistData() const { return listData; }
    const QColor& getColor() const { return color; }
    const TargetDataTypeEnum& getType() const { return type; }
    const QString& getDisplyName() const { return displyName; }
    const QString& getTargetDataName() const { return targetDataName; }
    int getFomart() const { return fomart; }
    // The unit the values count in, written after a value in the legends (empty: none).
    const QString& getValueUnit() const { return valueUnit; }

    void setListData(const TargetSeries& d) { listData = d; }
    void setListData(TargetSeries&& d) { listData = std::move(d); }
    void setColor(const QColor& c) { color = c; }
    void setType(TargetDataTypeEnum t) { type = t; }
    void setDispplayName(const QString& n) { displyName = n; }
    void setTargetDataName(const QString& n) { targetDataName = n; }
    void setFomart(int f) { fomart = f; }
    void setValueUnit(const QString& u) { valueUnit = u; }

    bool isMain = false; // scaled on the main axis of the time-share indicator panel

private:
    TargetSeries listData;
    QColor color;
    TargetDataTypeEnum type = TargetDataPath;
    QString displyName;
    QString targetDataName;
    int fomart = 2;
    QString valueUnit;
};

struct KLINEVIEWKIT_API TargetDataTooltip {
    QString text;
    QColor color;
};

struct KLINEVIEWKIT_API TargetDataTooltipArg {
    QString title;
    QList<TargetDataTooltip> items;
};

Q_DECLARE_METATYPE(TargetDataTooltipArg)
