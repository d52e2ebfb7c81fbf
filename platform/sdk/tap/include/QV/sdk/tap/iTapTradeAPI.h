#pragma once

// The TAP trade API's interface as its programs call it: the callback receiver and the API
// object are called through their virtual tables, so the operations stand in the kit's slot
// order (slot numbers noted) and must not be reordered; slots this system never uses keep
// their places.

#include <QV/sdk/tap/iTapTradeAPIDataType.h>

#define TAP_TRADEAPI_EXPORT __attribute__((visibility("default")))

namespace ITapTrade {

// Callbacks come on the API's own threads; the records live only for the call.
class TAP_TRADEAPI_EXPORT ITapTradeAPINotify {
public:
    virtual void OnConnect() {}                                                                    // 0
    virtual void OnRspLogin(TAPIINT32 /*errorCode*/, const TapAPITradeLoginRspInfo* /*loginRspInfo*/) {} // 1
    virtual void OnRtnContactInfo(TAPIINT32, TAPIYNFLAG, const char*) {}                          // 2
    virtual void OnAPIReady() {}                                                                   // 3
    virtual void OnDisconnect(TAPIINT32 /*reasonCode*/) {}                                         // 4
    virtual void OnRspChangePassword(TAPIUINT32 /*sessionID*/, TAPIINT32 /*errorCode*/) {}         // 5
    virtual void OnRspAuthPassword(TAPIUINT32, TAPIINT32) {}                                       // 6
    virtual void OnRspQryTradingDate(TAPIUINT32, TAPIINT32, const void*) {}                        // 7
    virtual void OnRspSetReservedInfo(TAPIUINT32, TAPIINT32, const char*) {}                       // 8
    virtual void OnRspQryFund(TAPIUINT32 /*sessionID*/, TAPIINT32 /*errorCode*/, TAPIYNFLAG /*isLast*/,
                              const TapAPIFundData* /*info*/) {}                                  // 9
    virtual void OnRtnFund(const TapAPIFundData*) {}                                               // 10
    virtual void OnRspQryExchange(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPIExchangeInfo*) {} // 11
    virtual void OnRspQryCommodity(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPICommodityInfo*) {} // 12
    virtual void OnRspQryContract(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPITradeContractInfo*) {} // 13
    virtual void OnRtnContract(const TapAPITradeContractInfo*) {}                                 // 14
    virtual void OnRspOrderAction(TAPIUINT32 /*sessionID*/, TAPIINT32 /*errorCode*/,
                                  const TapAPIOrderActionRsp* /*info*/) {}                        // 15
    virtual void OnRtnOrder(const TapAPIOrderInfoNotice* /*info*/) {}                             // 16
    virtual void OnRspQryOrder(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPIOrderInfo*) {}       // 17
    virtual void OnRspQryOrderProcess(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPIOrderInfo*) {} // 18
    virtual void OnRspQryFill(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPIFillInfo*) {}         // 19
    virtual void OnRtnFill(const TapAPIFillInfo* /*info*/) {}                                     // 20
    virtual void OnRspQryPosition(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPIPositionInfo*) {} // 21
    virtual void OnRtnPosition(const TapAPIPositionInfo*) {}                                      // 22
    virtual void OnRspQryPositionSummary(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}        // 23
    virtual void OnRspQryCurrency(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const TapAPICurrencyInfo*) {} // 24
    virtual void OnRtnPositionSummary(const void*) {}                                              // 25
    virtual void OnRtnPositionProfit(const void*) {}                                               // 26
    virtual void OnRspQryTradeMessage(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}           // 27
    virtual void OnRtnTradeMessage(const void*) {}                                                 // 28
    virtual void OnRspQryHisOrder(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}               // 29
    virtual void OnRspQryHisOrderProcess(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}        // 30
    virtual void OnRspQryHisMatch(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}               // 31
    virtual void OnRspQryHisPosition(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}            // 32
    virtual void OnRspQryHisDelivery(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}            // 33
    virtual void OnRspQryAccountCashAdjust(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}      // 34
    virtual void OnRspQryBill(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}                   // 35
    virtual void OnRspQryAccountFeeRent(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}         // 36
    virtual void OnRspQryAccountMarginRent(TAPIUINT32, TAPIINT32, TAPIYNFLAG, const void*) {}      // 37
    virtual void OnRspHKMarketOrderInsert(TAPIUINT32, TAPIINT32, const void*) {}                   // 38
    virtual void OnRspOrderLocalRemove(TAPIUINT32 /*sessionID*/, TAPIINT32 /*errorCode*/,
                                       const TapAPIOrderLocalRemoveRsp* /*info*/) {}             // 39
    virtual void OnRspOrderLocalInput(TAPIUINT32, TAPIINT32, const TapAPIOrderInfo*) {}            // 40
    virtual void OnRspOrderLocalModify(TAPIUINT32, TAPIINT32, const TapAPIOrderInfo*) {}           // 41
    virtual void OnRspOrderLocalTransfer(TAPIUINT32, TAPIINT32, const TapAPIOrderInfo*) {}         // 42
    virtual void OnRspFillLocalInput(TAPIUINT32, TAPIINT32, const TapAPIFillInfo*) {}              // 43
    virtual void OnRspFillLocalRemove(TAPIUINT32, TAPIINT32, const void*) {}                       // 44

protected:
    ~ITapTradeAPINotify() = default;
};

// Every operation returns 0 when it was accepted and sent; the answer comes through the
// receiver. Any thread; the records are copied before the call returns.
class TAP_TRADEAPI_EXPORT ITapTradeAPI {
public:
    virtual TAPIINT32 SetAPINotify(ITapTradeAPINotify* apiNotify) = 0;                             // 0
    virtual TAPIINT32 SetHostAddress(const char* IP, unsigned short port) = 0;                      // 1
    virtual TAPIINT32 Login(const TapAPITradeLoginAuth* loginAuth) = 0;                             // 2
    virtual TAPIINT32 RequestVertificateCode(TAPIUINT32* sessionID, const void* req) = 0;           // 3
    virtual TAPIINT32 Disconnect() = 0;                                                             // 4
    virtual TAPIINT32 ChangePassword(TAPIUINT32* sessionID, const void* req) = 0;                   // 5
    virtual TAPIINT32 AuthPassword(TAPIUINT32* sessionID, const void* req) = 0;                     // 6
    virtual TAPIINT32 HaveCertainRight(TAPIINT32 rightID) = 0;                                      // 7
    virtual TAPIINT32 QryTradingDate(TAPIUINT32* sessionID) = 0;                                    // 8
    virtual TAPIINT32 SetReservedInfo(TAPIUINT32* sessionID, const char* info) = 0;                 // 9
    virtual TAPIINT32 QryFund(TAPIUINT32* sessionID, const TapAPIFundReq* qryReq) = 0;              // 10
    virtual TAPIINT32 QryExchange(TAPIUINT32* sessionID) = 0;                                       // 11
    virtual TAPIINT32 QryCommodity(TAPIUINT32* sessionID) = 0;                                      // 12
    virtual TAPIINT32 QryContract(TAPIUINT32* sessionID, const TapAPICommodity* qryReq) = 0;        // 13
    virtual TAPIINT32 InsertOrder(TAPIUINT32* sessionID, char* clientOrderNo /*51 bytes*/,
                                  const TapAPINewOrder* order) = 0;                                 // 14
    virtual TAPIINT32 CancelOrder(TAPIUINT32* sessionID, const TapAPIOrderCancelReq* order) = 0;    // 15
    virtual TAPIINT32 AmendOrder(TAPIUINT32* sessionID, const void* req) = 0;                       // 16
    virtual TAPIINT32 ActivateOrder(TAPIUINT32* sessionID, const void* req) = 0;                    // 17
    virtual TAPIINT32 QryOrder(TAPIUINT32* sessionID, const TapAPIOrderQryReq* qryReq) = 0;         // 18
    virtual TAPIINT32 QryOrderProcess(TAPIUINT32* sessionID, const void* req) = 0;                  // 19
    virtual TAPIINT32 QryFill(TAPIUINT32* sessionID, const TapAPIFillQryReq* qryReq) = 0;           // 20
    virtual TAPIINT32 QryPosition(TAPIUINT32* sessionID, const TapAPIPositionQryReq* qryReq) = 0;   // 21
    virtual TAPIINT32 QryCurrency(TAPIUINT32* sessionID) = 0;                                       // 22

protected:
    ~ITapTradeAPI() = default;
};

} // namespace ITapTrade

extern "C" {
// Null when the object cannot be made; the reason is in iResult.
TAP_TRADEAPI_EXPORT ITapTrade::ITapTradeAPI* CreateITapTradeAPI(const ITapTrade::TapAPIApplicationInfo* appInfo,
                                                                 ITapTrade::TAPIINT32& iResult);
// Ends the object's link and threads; no callback comes once it has returned.
TAP_TRADEAPI_EXPORT void FreeITapTradeAPI(ITapTrade::ITapTradeAPI* apiObj);
TAP_TRADEAPI_EXPORT const char* GetITapTradeAPIVersion();
}
