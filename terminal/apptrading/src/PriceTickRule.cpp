#include "PriceTickRule.h"

#include <cmath>
#include <iterator>

namespace {

using Units = std::int64_t;
constexpr Units U(double v) { return Units(v * 1000000.0 + (v >= 0 ? 0.5 : -0.5)); }

struct Bound {
    Units at;
    Units below;
    Units above;
};

// Hong Kong table A (most securities) and table B; both steps at every bound.
constexpr Bound kTableA[] = {{U(0.25), U(0.001), U(0.005)}, {U(0.5), U(0.005), U(0.01)}, {U(10), U(0.01), U(0.02)},
                             {U(20), U(0.02), U(0.05)},     {U(100), U(0.05), U(0.1)},   {U(200), U(0.1), U(0.2)},
                             {U(500), U(0.2), U(0.5)},      {U(1000), U(0.5), U(1)},     {U(2000), U(1), U(2)},
                             {U(5000), U(2), U(5)}};
constexpr Bound kTableB[] = {{U(1), U(0.001), U(0.002)},  {U(5), U(0.002), U(0.005)}, {U(10), U(0.005), U(0.01)},
                             {U(20), U(0.01), U(0.02)},   {U(100), U(0.02), U(0.05)}, {U(200), U(0.05), U(0.1)},
                             {U(500), U(0.1), U(0.2)},    {U(1000), U(0.2), U(0.5)},  {U(2000), U(0.5), U(1)},
                             {U(9999), U(1), U(2)}};

// The fixed band ladder of table A, lower bound included; 9995 is the last price with a step.
Units ladderA(Units v)
{
    if (v < 0) return 0;
    if (v < U(0.25)) return U(0.001);
    if (v < U(0.5)) return U(0.005);
    if (v < U(10)) return U(0.01);
    if (v < U(20)) return U(0.02);
    if (v < U(100)) return U(0.05);
    if (v < U(200)) return U(0.1);
    if (v < U(500)) return U(0.2);
    if (v < U(1000)) return U(0.5);
    if (v < U(2000)) return U(1);
    if (v < U(5000)) return U(2);
    if (v <= U(9995)) return U(5);
    return 0;
}

Units ladderB(Units v)
{
    if (v >= U(9999)) return U(2);
    if (v > U(2000)) return U(1);
    if (v > U(1000)) return U(0.5);
    if (v > U(500)) return U(0.2);
    if (v > U(200)) return U(0.1);
    if (v > U(100)) return U(0.05);
    if (v > U(20)) return U(0.02);
    if (v > U(10)) return U(0.01);
    if (v > U(5)) return U(0.005);
    if (v > U(1)) return U(0.002);
    return U(0.001);
}

// A rule with one bound: `low` below it, `high` above it, the direction's step at it.
Units split(Units v, Units at, Units low, Units high, int direction, Units current)
{
    if (v > at) return high;
    if (v < at) return low;
    if (direction < 0) return low;
    if (direction > 0) return high;
    return current;
}

template <size_t N>
const Bound* findBound(const Bound (&table)[N], Units v)
{
    for (const Bound& b : table)
        if (b.at == v) return &b;
    return nullptr;
}

} // namespace

std::int64_t PriceTickRule::toUnits(double price)
{
    if (!std::isfinite(price) || std::fabs(price) > 9.0e12) return 0;
    return std::llround(price * double(kScale));
}

bool PriceTickRule::boundSteps(Units v, Units& below, Units& above) const
{
    const Bound* b = nullptr;
    if (stockType == 7) {
        if (market == 1 || market == 4) b = findBound(kTableA, v);
        else if (market == 3) {
            if (v == U(0.5)) { below = U(0.001); above = U(0.01); return true; }
        } else b = findBound(kTableB, v);
    } else if (isUs()) {
        if (optionMode) {
            if (v == U(3) && market == 2) { below = U(0.01); above = U(0.05); return true; }
            if (v == U(3) && market == 3) { below = U(0.05); above = U(0.1); return true; }
        } else if (!percentMode && v == U(1)) { below = U(0.001); above = U(0.01); return true; }
    }
    if (!b) return false;
    below = b->below;
    above = b->above;
    return true;
}

Units PriceTickRule::stepUnits(Units v, int direction, Units current) const
{
    if (isMainland()) return U(0.01);
    if (stockType == 7) {
        if (market == 1 || market == 4) {
            Units lo = 0, hi = 0;
            if (direction != 0 && boundSteps(v, lo, hi)) return direction < 0 ? lo : hi;
            return ladderA(v);
        }
        if (market == 3) return split(v, U(0.5), U(0.001), U(0.01), direction, current);
        Units lo = 0, hi = 0;
        if (boundSteps(v, lo, hi)) return direction < 0 ? lo : direction > 0 ? hi : current;
        return ladderB(v);
    }
    if (isUs()) {
        if (optionMode) {
            if (market == 2) return split(v, U(3), U(0.01), U(0.05), direction, current);
            if (market == 3) return split(v, U(3), U(0.05), U(0.1), direction, current);
            return U(0.01);
        }
        if (percentMode) return U(0.01);
        // Exactly 1 takes the finer step only going down.
        if (v == U(1)) return direction < 0 ? U(0.001) : U(0.01);
        return v < U(1) ? U(0.001) : U(0.01);
    }
    return current;
}

double PriceTickRule::step(double price, int direction, double current) const
{
    return fromUnits(stepUnits(toUnits(price), direction, toUnits(current)));
}

int PriceTickRule::precision(double price, int current, double currentStep) const
{
    const Units v = toUnits(price);
    if (stockType == 7) {
        if (market == 1 || market == 4) return v < U(0.5) ? 3 : v < U(100) ? 2 : v < U(1000) ? 1 : 0;
        if (market == 3) return v < U(0.5) ? 3 : 2;
        return v >= U(2000) ? 0 : v >= U(200) ? 1 : v < U(10) ? 3 : 2;
    }
    if (isUs()) {
        if (percentMode) return 2;
        if (smallPricePrecision && v < U(1)) {
            const QString text = QString::number(price, 'g', 6);
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) != QLatin1Char('0') && text.at(i) != QLatin1Char('.'))
                    return qMin(kScaleDecimals, qMax(i - 1, 3));
            }
            return 3;
        }
        if (optionMode) return toUnits(currentStep) == U(0.1) ? 1 : 2;
        return v < U(1) ? 3 : 2;
    }
    if (isMainland()) return 2;
    return current;
}

QString priceRegExpByTiers(double price)
{
    if (price < 0.5) return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,3})$");
    if (price < 100) return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,2})$");
    if (price < 1000) return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,1})$");
    return QStringLiteral("^[0-9]{0,9}$");
}

QString priceRegExpByOne(double price)
{
    if (price <= 1) return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,3})$");
    return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,2})$");
}

QString PriceTickRule::pattern(double price, const QString& current) const
{
    if (isMainland()) return QStringLiteral("^[0-9]{0,9}(\\.\\d{0,2})$");
    if (stockType == 7) return priceRegExpByTiers(price);
    if (isUs()) return priceRegExpByOne(price);
    return current;
}

bool PriceTickRule::isOnGrid(double price) const
{
    if (!std::isfinite(price) || price < 0) return false;
    const Units v = toUnits(price);
    // A price finer than a micro-unit is off every grid.
    if (std::fabs(price * double(kScale) - double(v)) > 1e-3 * std::fmax(1.0, std::fabs(price))) return false;
    Units lo = 0, hi = 0;
    if (boundSteps(v, lo, hi)) return (lo > 0 && v % lo == 0) || (hi > 0 && v % hi == 0);
    const Units s = stepUnits(v, 0, 0);
    return s > 0 && v % s == 0;
}

double PriceTickRule::stepped(double price, int direction, double& spread) const
{
    const Units v = qMax<Units>(0, toUnits(price));
    const Units s = stepUnits(v, direction, toUnits(spread));
    spread = fromUnits(s);
    if (s <= 0 || direction == 0) return fromUnits(v);
    const Units rest = v % s;
    Units next;
    if (direction > 0) next = v - rest + s;
    else next = rest ? v - rest : v - s;
    // Table A's last step goes from 9995 to 10000, where the table ends: no step leads on.
    return fromUnits(qMax<Units>(0, next));
}
