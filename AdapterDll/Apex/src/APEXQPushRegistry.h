#pragma once

// The kit calls plain functions for pushed messages, passing the connection they came on: the
// registry finds the adapter's order book by that connection handle, so every adapter of a
// process gets the pushes of its own customer only. Any thread.

#include "APEXQOrderBook.h"
#include "APEXQRow.h"

#include <memory>

namespace QV {
namespace Base {
namespace Adapter {

class APEXQPushRegistry {
public:
    static void add(long connHandle, const std::shared_ptr<APEXQOrderBook>& book);
    static void remove(long connHandle);
    static std::shared_ptr<APEXQOrderBook> find(long connHandle);

    // The kit's push callbacks (100065, 100064, 100066).
    static bool callBack_OrderRtn(long connHandle, long msg, long pushCode, void* reserved);
    static bool callBack_TradeRtn(long connHandle, long msg, long pushCode, void* reserved);
    static bool callBack_OrderCancelRtn(long connHandle, long msg, long pushCode, void* reserved);

    // One message of each kind handed to the book (the callbacks', and the fuzz target's).
    static void handleOrderReport(APEXQOrderBook& book, const APEXQRow& msg);
    static void handleFillReport(APEXQOrderBook& book, const APEXQRow& msg);
    static void handleCancelReport(APEXQOrderBook& book, const APEXQRow& msg);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
