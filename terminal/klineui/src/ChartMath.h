#pragma once

// Guards shared by the painted panels: every computed coordinate goes through these so that
// a flat range, an empty series or an invalid value never divides by zero or overflows int.

#include <QtGlobal>

#include <cmath>

namespace ChartMath {

// Values beyond this are treated as the producers' "no value" markers.
constexpr double kInvalidLimit = 1e300;

inline bool isValid(double v)
{
    return std::isfinite(v) && std::fabs(v) < kInvalidLimit;
}

// A pixel coordinate from a real, truncated towards zero and kept inside a range that
// QPainter handles; NaN becomes 0.
inline int px(double v)
{
    if (!(v == v)) return 0;
    if (v > 1e6) return 1000000;
    if (v < -1e6) return -1000000;
    return static_cast<int>(v);
}

// A real coordinate kept in the same range, for paths.
inline double clampCoord(double v)
{
    if (!(v == v)) return 0;
    return qBound(-1e6, v, 1e6);
}

// Whether two values draw alike: equal, or both NaN.
inline bool sameValue(double a, double b)
{
    return a == b || (a != a && b != b);
}

// A divisor that is never zero or negative.
inline double safeDivisor(double d)
{
    return d > 0 ? d : 1.0;
}

} // namespace ChartMath
