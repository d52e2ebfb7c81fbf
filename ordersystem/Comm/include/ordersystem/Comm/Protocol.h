#pragma once

// The order-system protocol: package codec, records, enumerations and their texts.
#include <ordersystem/Comm/CondOrderRecords.h>
#include <ordersystem/Comm/Encoder.h>
#include <ordersystem/Comm/IpoRecords.h>
#include <ordersystem/Comm/MessageId.h>
#include <ordersystem/Comm/Package.h>
#include <ordersystem/Comm/QuoteRecords.h>
#include <ordersystem/Comm/StockLoanRecords.h>
#include <ordersystem/Comm/TradeEnums.h>
#include <ordersystem/Comm/TradeRecords.h>
