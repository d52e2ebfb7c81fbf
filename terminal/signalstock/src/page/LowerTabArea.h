#pragma once

// The lower tab area of the chart area (news, fund flow, correlated stocks, warrants and the
// option chain) and its tab strip; the chart area reaches both only through the two names and
// the factory below.

#include "NewTitleWidget.h"
#include "NewsWidget.h"

class KLineWidget;

using NewsArea = NewsWidget;
using NewsTabs = NewTitleWidget;

struct LowerTabArea {
    NewsArea* area = nullptr;
    NewsTabs* tabs = nullptr;
};

// Both parts without parent: the chart area's splitter adopts them.
LowerTabArea createLowerTabArea(KLineWidget* owner);
