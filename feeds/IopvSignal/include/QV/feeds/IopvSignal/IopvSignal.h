#pragma once

/* ETF IOPV and arbitrage signals. The records belong to the caller and are a binary
 * interface shared with outside programs: natural C alignment, every amount a 64-bit
 * double, the caller's own fields kept as opaque reserved bytes. */

#include <QV/feeds/IopvSignal/Export.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IopvComponent {
    struct IopvComponent* next; /* null ends the list */
    unsigned char reserved0[28];
    int32_t kind;               /* 0, 1 stock; 2, 4 cash-like; 3 special; else ignored */
    int32_t mode;               /* stock: 0, 3 fixed; cash-like: 1 uses fixedAmount */
    unsigned char reserved1[8];
    double fixedAmount;
    unsigned char reserved2[40];
    double buyValue1;
    double sellValue1;
    double buyValue2;
    double sellValue2;
} IopvComponent;

typedef struct IopvBasket {
    unsigned char reserved0[4];
    int32_t firstIndex;
    int32_t componentCount;     /* 0: empty basket */
    unsigned char reserved1[8];
    IopvComponent** components; /* walk starts at entry firstIndex */
} IopvBasket;

typedef struct IopvEtfValues {
    unsigned char reserved0[64];
    double etfBuyValue1;
    double etfSellValue1;
    double etfBuyValue2;
    double etfSellValue2;
} IopvEtfValues;

typedef struct IopvFees {
    double tradeRate;
    double sellRate;
    double basketRate;
    double buyFixedFee;
    double sellFixedFee;
    double buySpecialRate;
    double sellSpecialRate;
} IopvFees;

typedef struct IopvThresholds {
    int32_t allowNegative;
    unsigned char reserved0[4];
    double premiumThreshold2;
    double discountThreshold2;
    double premiumThreshold1;
    double discountThreshold1;
} IopvThresholds;

typedef struct EtfIopvRecord {
    int32_t unitShares;
    int32_t feeTradeCount;
    double referenceValue;
    double maxCashRatio;
    unsigned char reserved0[8];
    double cashComponent;
    double cashLikeValue;
    double stockSellValue1;
    double specialSellValue1;
    double stockBuyValue1;
    double fixedStockBuyValue;
    double specialBuyValue1;
    double basketBuyValue1;
    double basketSellValue1;
    double premiumCost1;
    double discountCost1;
    double etfBuyValue1;
    double etfSellValue1;
    double discountRate1;
    double premiumRate1;
    double etfBuyPrice1;
    double etfSellPrice1;
    double buyIopv1;
    double sellIopv1;
    double stockSellValue2;
    double specialSellValue2;
    double stockBuyValue2;
    double specialBuyValue2;
    double basketBuyValue2;
    double basketSellValue2;
    double premiumCost2;
    double discountCost2;
    double etfBuyValue2;
    double etfSellValue2;
    double discountRate2;
    double premiumRate2;
    double etfBuyPrice2;
    double etfSellPrice2;
    double buyIopv2;
    double sellIopv2;
    unsigned char reserved1[72];
    unsigned char discountSignal;
    unsigned char premiumSignal;
} EtfIopvRecord;

/* Computes the basket values, IOPVs, fees, premium and discount rates and the two
 * signals of one ETF; writes every result field of the record. Keeps no state. */
QV_IOPVSIGNAL_API void calcIopvPrecise(const IopvBasket* basket, const IopvEtfValues* etf,
                                       const IopvFees* fees, const IopvThresholds* thresholds,
                                       EtfIopvRecord* record);

#ifdef __cplusplus
}
#endif
