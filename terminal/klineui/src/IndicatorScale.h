#pragma once

// The indicator scale shared by the K-line indicator sub-chart and the time-share indicator
// panel: range over the chosen series, margins by the first series' kind, value per pixel and
// unit grade.

#include <KLineViewKit/TargetRecords.h>

#include <QList>

#include <functional>

struct IndicatorScale {
    double maxValue = 0;
    double minValue = 0;
    double unitValue = 0;
    double topValue = 0;
    int unitGrade = 0;

    // take: which series belong to this scale. Margins are in-out: a list in which no series
    // sets them keeps the previous values.
    void compute(const QList<MapTargetData>& list, const std::function<bool(const MapTargetData&)>& take,
                 int height, int& topMargin, int& bottomMargin);
};
