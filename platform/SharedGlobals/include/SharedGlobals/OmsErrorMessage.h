#pragma once

#include <SharedGlobals/Export.h>

#include <QString>

// The order system's error texts by key, filled from the downloaded error-text list.
// Any thread.
class SHAREDGLOBALS_API OmsErrorMessage {
public:
    static void loadData(const QString& key, const QString& text);
    // The stored text, or an empty text for a key never stored.
    static QString errorMsg(const QString& key);
    // True while no text was ever loaded (the trading page loads the list then).
    static bool getIsempty();
};
