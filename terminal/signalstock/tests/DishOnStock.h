#pragma once

// An order-book panel shown on one instrument the data centre holds, and the values of its
// summary rows by their label text, for the panel's tests against the in-process backend.

#include "DishSummaryPanel.h"
#include "SignalStockFakes.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/StockSearchCache.h>
#include <SharedGlobals/LTranslater.h>

namespace QV::Testing {

class DishOnStock {
public:
    DishOnStock(const char* code, int exchange) : panel(false, nullptr)
    {
        panel.resize(panel.width(), 900);
        panel.setActivate(true);
        StockSearch stock = StockSearchCache::getInstance()->quickGet(QString::fromLatin1(code), exchange);
        found = stock.code == QString::fromLatin1(code);
        stock.kind = 0;
        panel.customStock(stock);
        panel.show();
    }
    ~DishOnStock()
    {
        panel.hide();
        panel.setActivate(false);
        drainEvents();
    }
    DishOnStock(const DishOnStock&) = delete;
    DishOnStock& operator=(const DishOnStock&) = delete;

    // The shown value of the summary row labelled with text number `text`; empty when not shown.
    QString row(int text) const
    {
        for (const SummaryItem& i : panel.summaryPanel()->shownItems())
            if (i.label == LTranslater::getTranstext(text)) return i.value;
        return QString();
    }

    DishWidget panel;
    bool found = false; // the centre holds the instrument
};

} // namespace QV::Testing
