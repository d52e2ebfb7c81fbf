#include "IndicatorScale.h"

#include <KLineViewKit/Utility.h>

#include "ChartMath.h"

#include <cmath>

void IndicatorScale::compute(const QList<MapTargetData>& list, const std::function<bool(const MapTargetData&)>& take,
                             int height, int& topMargin, int& bottomMargin)
{
    maxValue = 0;
    minValue = 0;
    if (!list.isEmpty()) {
        bool first = true;
        for (const MapTargetData& s : list) {
            if (!take(s)) continue;
            const auto& values = s.getlistData();
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                const double v = it.value().value;
                if (!ChartMath::isValid(v)) continue;
                if (first) {
                    maxValue = minValue = v;
                    first = false;
                } else if (v > maxValue) {
                    maxValue = v;
                } else if (v < minValue) {
                    minValue = v;
                }
            }
        }
        if (maxValue == minValue) {
            maxValue += 1;
            minValue -= 1;
        }
        for (const MapTargetData& s : list) {
            if (!take(s)) continue;
            const int type = s.getType();
            if (type == TargetDataPath) {
                topMargin = 5;
                bottomMargin = 5;
                const double hi = qMax(maxValue, minValue);
                const double lo = qMin(maxValue, minValue);
                maxValue = hi;
                minValue = lo;
            } else if (type == TargetDataLine) {
                topMargin = 5;
                bottomMargin = 5;
                const double m = std::fabs(maxValue) > std::fabs(minValue) ? maxValue : minValue;
                maxValue = std::fabs(m);
                minValue = -std::fabs(m);
                break;
            } else if (type == TargetDataRect) {
                topMargin = 5;
                bottomMargin = 0;
                if (maxValue < 0) maxValue = 1;
                minValue = 0;
                break;
            }
        }
    }
    // A panel too small for its margins gets divisor 1 instead of an infinite or negative scale.
    unitValue = (maxValue - minValue) / ChartMath::safeDivisor(height - bottomMargin - topMargin);
    topValue = minValue + height * unitValue - bottomMargin * unitValue;
    unitGrade = Utility::getRMBGrade(topValue);
}
