#pragma once

#include <KLineViewKit/KLineViewKitExport.h>

#include <QMap>

// Geometry of one zoom grade; the bar pitch is barWidth + gap.
struct KLINEVIEWKIT_API KLineAttr {
    KLineAttr(int w, int g) : barWidth(w), gap(g) {}
    int barWidth;
    int gap;
};

// The zoom grades of the K-line chart.
class KLINEVIEWKIT_API KLineGrade {
public:
    static const int minGrad = 0;
    static const int normalGrad = 3;
    static const int maxGrad = 13;
    static const QMap<int, KLineAttr> gradMap;

    // gradMap's value for the grade; width 0 and gap 0 for a grade it lacks.
    static KLineAttr attr(int grade) { return gradMap.value(grade, KLineAttr(0, 0)); }
};
