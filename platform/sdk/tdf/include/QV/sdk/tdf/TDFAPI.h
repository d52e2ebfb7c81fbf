#pragma once

// The TDF market-data kit's C interface as our plug-in calls it: one open call that hands the
// kit two callbacks, one close call, the message header and the item layouts. The records are
// byte-packed; the items hold no pointers and keep the kit's offsets, while the settings and
// the message header carry native pointers (the kit's own header is written for 4-byte ones).

#include <cstddef>
#include <cstdint>

extern "C" {

#pragma pack(push, 1)

typedef void* THANDLE;

// Message kinds: system messages, then data messages.
enum TDF_MSG_KIND : int32_t {
    TDF_MSG_SYS_CONNECT_RESULT = -98,
    TDF_MSG_SYS_LOGIN_RESULT = -97,
    TDF_MSG_SYS_MARKET_CLOSE = -94,
    TDF_MSG_DATA_INDEX = -92,
    TDF_MSG_DATA_MARKET = -91,
    TDF_MSG_DATA_TRANSACTION = -89,
    TDF_MSG_DATA_ORDER = -87,
};

struct TDF_APP_HEAD {
    int32_t nHeadSize;
    int32_t nItemCount;
    int32_t nItemSize; // bytes from one item to the next
};

struct TDF_MSG {
    uint16_t sFlags;
    int32_t nDataType; // a TDF_MSG_KIND
    int32_t nDataLen;
    int32_t nServerTime;
    int32_t nOrder;
    int32_t nConnectId; // the connection id of the open settings
    TDF_APP_HEAD* pAppHead;
    void* pData; // item i at pData + i * nItemSize
};

typedef void (*TDF_DataMsgHandler)(THANDLE handle, TDF_MSG* msg);
typedef void (*TDF_SystemMsgHandler)(THANDLE handle, TDF_MSG* msg);

struct TDF_OPEN_SETTING {
    char szIp[32];
    char szPort[8];
    char szUser[32];
    char szPwd[32];
    int32_t nReconnectCount; // -1: without limit
    int32_t nReconnectGap;   // seconds
    TDF_DataMsgHandler pfnMsgHandler;
    TDF_SystemMsgHandler pfnSysMsgNotify;
    int32_t nProtocol;
    const char* szMarkets; // "SH;SZ"; must stay valid while the connection is open
    const char* szResvMarkets;
    int32_t nOutputDevice;
    int32_t nOutputCodeTable;
    uint32_t nTypeFlags; // data kinds wanted, a bit per kind
    int32_t nConnectionID;
    int32_t nReserved;
};

struct TDF_CONNECT_RESULT {
    char szIp[32];
    char szPort[8];
    char szUser[32];
    char szPwd[32];
    int32_t nConnResult; // non-zero: connected
    int32_t nConnectionID;
};

struct TDF_LOGIN_RESULT {
    int32_t nLoginResult; // non-zero: logged in
    char szInfo[64];
    int32_t nMarkets;
    char szMarket[8][8];
    int32_t nDynDate[8];
};

struct TDF_MARKET_CLOSE {
    char szMarket[8];
    int32_t nTime;
    char chInfo[64];
};

struct TDF_MARKET_DATA {
    char szWindCode[32]; // 600000.SH
    char szCode[32];     // 600000
    int32_t nActionDay;
    int32_t nTradingDay;
    int32_t nTime; // HHMMSSmmm
    uint32_t nStatus;
    uint32_t nPreClose; // prices in 1/10000
    uint32_t nOpen;
    uint32_t nHigh;
    uint32_t nLow;
    uint32_t nMatch;
    uint32_t nAskPrice[10];
    uint32_t nAskVol[10];
    uint32_t nBidPrice[10];
    uint32_t nBidVol[10];
    uint32_t nNumTrades;
    int64_t iVolume;
    int64_t iTurnover;
    int64_t nTotalBidVol;
    int64_t nTotalAskVol;
    uint32_t nWeightedAvgBidPrice;
    uint32_t nWeightedAvgAskPrice;
    int32_t nIOPV;
    int32_t nYieldToMaturity;
    uint32_t nHighLimited;
    uint32_t nLowLimited;
};

struct TDF_INDEX_DATA {
    char szWindCode[32];
    char szCode[32];
    int32_t nActionDay;
    int32_t nTradingDay;
    int32_t nTime;
    int32_t nOpenIndex;
    int32_t nHighIndex;
    int32_t nLowIndex;
    int32_t nLastIndex;
    int64_t iTotalVolume;
    int64_t iTurnover; // in units of 100
    int32_t nPreCloseIndex;
};

struct TDF_TRANSACTION {
    char szWindCode[32];
    char szCode[32];
    int32_t nActionDay;
    int32_t nTime;
    int32_t nIndex;
    int32_t nPrice;
    int32_t nVolume;
    int32_t nTurnover;
    int32_t nBSFlag; // ' ', 'A' or 'B'
    char chOrderKind;
    char chFunctionCode; // '0' or 'C'
    int32_t nAskOrder;
    int32_t nBidOrder;
};

struct TDF_ORDER {
    char szWindCode[32];
    char szCode[32];
    int32_t nActionDay;
    int32_t nTime;
    int32_t nOrder;
    int32_t nPrice;
    int32_t nVolume;
    char chOrderKind;
    char chFunctionCode; // 'B' or 'S'
    char chReserved[2];
};

#pragma pack(pop)

// Opens a connection that delivers the wanted data through the settings' callbacks on the
// kit's own thread. Null with *err set on failure (0 on success).
__attribute__((visibility("default"))) THANDLE TDF_Open(TDF_OPEN_SETTING* settings, int32_t* err);
// Closes the connection; returns once no callback of this handle runs any more.
__attribute__((visibility("default"))) int32_t TDF_Close(THANDLE handle);

} // extern "C"

static_assert(sizeof(TDF_APP_HEAD) == 12, "TDF_APP_HEAD");
static_assert(offsetof(TDF_MSG, nDataType) == 2 && offsetof(TDF_MSG, pAppHead) == 22, "TDF_MSG");
static_assert(offsetof(TDF_MSG, pData) == 22 + sizeof(void*), "TDF_MSG data");
static_assert(offsetof(TDF_OPEN_SETTING, nReconnectCount) == 104 && offsetof(TDF_OPEN_SETTING, pfnMsgHandler) == 112,
              "TDF_OPEN_SETTING");
static_assert(offsetof(TDF_CONNECT_RESULT, nConnResult) == 104, "TDF_CONNECT_RESULT");
static_assert(offsetof(TDF_LOGIN_RESULT, szInfo) == 4, "TDF_LOGIN_RESULT");
static_assert(offsetof(TDF_MARKET_CLOSE, chInfo) == 12, "TDF_MARKET_CLOSE");
static_assert(offsetof(TDF_MARKET_DATA, nTradingDay) == 68 && offsetof(TDF_MARKET_DATA, nAskPrice) == 100 &&
                  offsetof(TDF_MARKET_DATA, nNumTrades) == 260 && offsetof(TDF_MARKET_DATA, iVolume) == 264 &&
                  offsetof(TDF_MARKET_DATA, nWeightedAvgBidPrice) == 296 && offsetof(TDF_MARKET_DATA, nYieldToMaturity) == 308 &&
                  sizeof(TDF_MARKET_DATA) == 320,
              "TDF_MARKET_DATA");
static_assert(offsetof(TDF_INDEX_DATA, iTotalVolume) == 92 && offsetof(TDF_INDEX_DATA, nPreCloseIndex) == 108 &&
                  sizeof(TDF_INDEX_DATA) == 112,
              "TDF_INDEX_DATA");
static_assert(offsetof(TDF_TRANSACTION, nBSFlag) == 88 && offsetof(TDF_TRANSACTION, chFunctionCode) == 93 &&
                  offsetof(TDF_TRANSACTION, nBidOrder) == 98 && sizeof(TDF_TRANSACTION) == 102,
              "TDF_TRANSACTION");
static_assert(offsetof(TDF_ORDER, chOrderKind) == 84 && sizeof(TDF_ORDER) == 88, "TDF_ORDER");
