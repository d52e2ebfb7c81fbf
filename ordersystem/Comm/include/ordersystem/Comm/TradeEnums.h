#pragma once

#include <cstdint>
#include <string>

// Coded values of the order-system records. The client carries them unchanged; only the
// log texts depend on them. Every one travels as a little-endian int32.
namespace QV {

enum ExchangeIDType : int32_t {
    EXCHANGE_HKEX = 1,
    EXCHANGE_US = 2,
    EXCHANGE_SSE = 3,
    EXCHANGE_SZSE = 4,
    EXCHANGE_SGX = 5,
    EXCHANGE_USOTC = 6,
};

enum CurrencyType : int32_t {
    CURRENCY_CNY = 1,
    CURRENCY_HKD = 2,
    CURRENCY_USD = 3,
};

enum DirectionType : int32_t {
    DIRECTION_BUY = 1,
    DIRECTION_SELL = 2,
};

enum OffsetFlagType : int32_t {
    OFFSET_NA = 0,
    OFFSET_OPEN = 1,
    OFFSET_CLOSE = 2,
};

enum OrderTypeType : int32_t {
    ORDER_TYPE_MARKET = 1,
    ORDER_TYPE_LIMIT = 2,
    ORDER_TYPE_E_LIMIT = 3,
    ORDER_TYPE_ODD_LIMIT = 4,
};

enum TimeInForceType : int32_t {
    TIF_DAY = 1,
    TIF_IOC = 2,
    TIF_FOK = 3,
    TIF_AT_CROSSING = 4,
};

enum OrderStatusType : int32_t {
    ORDER_STATUS_PENDING = 1,
    ORDER_STATUS_NEW = 2,
    ORDER_STATUS_PARTIALLY_FILLED = 3,
    ORDER_STATUS_FILLED = 4,
    ORDER_STATUS_CANCELED = 5,
    ORDER_STATUS_REJECTED = 6,
    ORDER_STATUS_EXPIRED = 7,
    ORDER_STATUS_PENDING_REPLACE = 8,
    ORDER_STATUS_PENDING_CANCEL = 9,
};

enum ExecTypeType : int32_t {
    EXEC_LOCAL_INSERT_REJECT = 1,
    EXEC_LOCAL_INSERT = 2,
    EXEC_INSERT_REJECT = 3,
    EXEC_CANCEL_REJECT = 4,
    EXEC_UPDATE_REJECT = 5,
    EXEC_REJECT = 6,
    EXEC_NEW = 7,
    EXEC_CANCELED = 8,
    EXEC_EXPIRED = 9,
    EXEC_REPLACED = 10,
    EXEC_TRADE = 11,
    EXEC_QUEUING = 12,
    EXEC_SUBMITTING = 13,
    EXEC_TRADE_CANCEL = 14,
    EXEC_TRADE_CORRECT = 15,
};

enum DestIDType : int32_t {
    DEST_SMART = 0,
    DEST_NYSE = 1,
};

enum InputWayType : int32_t {
    INPUT_WAY_NA = 0,
};

enum CondOrderTypeType : int32_t {
    COND_ORDER_STOP = 1,
    COND_ORDER_STOP_LIMIT = 2,
    COND_ORDER_TRAILING_STOP_ABS = 3,
    COND_ORDER_TRAILING_STOP_PCT = 4,
    COND_ORDER_PRICE_TRIGGER = 5,
};

// The next three hold character codes ('0' to '5') in their 4 bytes.
enum CondOrderStatusType : int32_t {
    COND_STATUS_WAITING = '0',
    COND_STATUS_PENDING = '1',
    COND_STATUS_FILLED = '2',
    COND_STATUS_REJECTED = '3',
    COND_STATUS_CANCELED = '4',
    COND_STATUS_EXPIRED = '5',
};

enum CondPriceType : int32_t {
    COND_PRICE_LAST = '0',
    COND_PRICE_BUY1 = '1',
    COND_PRICE_SELL1 = '2',
};

enum CompareOperatorType : int32_t {
    COMPARE_EQ = '0',
    COMPARE_NE = '1',
    COMPARE_LT = '2',
    COMPARE_LE = '3',
    COMPARE_GT = '4',
    COMPARE_GE = '5',
};

// No texts: carried as numbers.
enum PriceLevelType : int32_t {};
enum BoolType : int32_t {
    BOOL_FALSE = 0,
    BOOL_TRUE = 1,
};

} // namespace QV
