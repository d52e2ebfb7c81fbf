#pragma once

#include <QString>

#include <cstdint>

// The exchanges' price-step, decimals and typing-pattern rules of one instrument, shared by the
// ticket's price entry and the order table's in-row editor. Prices are stepped and checked in
// whole micro-units (price x 10^6 as a 64-bit integer), never by repeated floating additions,
// so a stepped price always lands on the instrument's grid. GUI thread (plain value type).
class PriceTickRule {
public:
    static constexpr int kScaleDecimals = 6;
    static constexpr std::int64_t kScale = 1000000;

    int stockType = -1;         // 5, 6 mainland; 7 Hong Kong; 9 to 12 US; others keep their values
    int market = 1;             // Hong Kong spread table; the tick class (2, 3) in option mode
    bool optionMode = false;
    bool percentMode = false;
    bool smallPricePrecision = false;

    // Micro-units of a price; NaN, infinities and prices beyond the 64-bit range read as 0.
    static std::int64_t toUnits(double price);
    static double fromUnits(std::int64_t units) { return double(units) / double(kScale); }

    // The step for a price moving in direction (-1 down, 0 none, 1 up); `current` is returned
    // where the rule leaves the step unchanged.
    double step(double price, int direction, double current) const;
    // The decimals shown for a price; `current` where the rule leaves them unchanged.
    int precision(double price, int current, double currentStep) const;
    // The typing pattern for a price; `current` where the rule leaves it unchanged.
    QString pattern(double price, const QString& current) const;

    // Whether the price lies on the grid of its band; at a band bound both neighbouring steps
    // are accepted; a price with no step (beyond the last band, negative) is off the grid.
    bool isOnGrid(double price) const;

    // One step up or down from price to the neighbouring grid point (an off-grid price moves
    // to the next grid point in that direction); never below 0. `spread` receives the step.
    double stepped(double price, int direction, double& spread) const;

    // True for the order types whose price the user may type (1 to 5).
    static bool isEditableOrderType(int orderType) { return orderType >= 1 && orderType <= 5; }

private:
    bool isUs() const { return stockType >= 9 && stockType <= 12; }
    bool isMainland() const { return stockType == 5 || stockType == 6; }
    // Both steps at a bound of the instrument's table: false when the price is no bound.
    bool boundSteps(std::int64_t units, std::int64_t& below, std::int64_t& above) const;
    std::int64_t stepUnits(std::int64_t units, int direction, std::int64_t current) const;
};

// Typing patterns by the price's tier (Hong Kong) and around 1 (US).
QString priceRegExpByTiers(double price);
QString priceRegExpByOne(double price);
