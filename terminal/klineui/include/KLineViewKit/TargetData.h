#pragma once

#include <KLineViewKit/KLineViewKitExport.h>

// One indicator value and its colour code.
struct KLINEVIEWKIT_API TargetData {
    double value = 0;
    int colorType = 0;
};
