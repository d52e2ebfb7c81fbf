#pragma once

// The stock status record with its metatype, for the channels that queue it. The record
// itself stays free of Qt's object macros, which the quote client's code must not see.
#include <SarvikBLL/communication/StockRelateInfo.h>

#include <QMetaType>

Q_DECLARE_METATYPE(StockRelateInfo)
