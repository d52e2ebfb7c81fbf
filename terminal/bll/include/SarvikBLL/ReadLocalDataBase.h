#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

// The current user's order-prompt flags, rows of the per-user key-value table: a stored 1
// makes the trading page skip that confirmation prompt, 0 or no row makes it ask. Usable
// once the user's tables are open (SettingSingleton::InitializeCurrentUserData); GUI thread.
class SARVIKBLL_API ReadLocalDataBase {
public:
    enum DataName {
        SuFaWindow = 0,
        TradingOrderWindow = 1,
        ModifyOrderWindow = 2,
        CancelOrderWindow = 3,
        AllRepealWindow = 4,
    };

    static ReadLocalDataBase* GetInstance();

    // True when the flag of that prompt is missing, empty or 0 (the prompt is shown).
    bool SearchDataBase(DataName name);
    void WriteLocalData(DataName name, int value);

    // "SuFaWindow", "tradingOrderWindow", "modifyOrderWindow", "CancelOrderWindow",
    // "AllRepealWindow"; empty for any other number.
    static QString keyOf(DataName name);

private:
    ReadLocalDataBase() = default;
};
