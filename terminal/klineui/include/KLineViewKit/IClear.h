#pragma once

#include <KLineViewKit/KLineViewKitExport.h>

// Lets a page clear all its chart widgets through one list of pointers.
class KLINEVIEWKIT_API IClear {
public:
    virtual void clearUI() = 0;

protected:
    ~IClear() = default; // never deleted through this interface
};
