#pragma once

#include <SarvikBLL/Export.h>

#include <QMap>
#include <QMetaType>

// Keys of the funds model: one record per currency and one account total per market.
enum StockMarket : int {
    StockMarketHKD = 0,
    StockMarketUSD = 1,
    StockMarketCNY = 2,
    StockMarketHKTotal = 3,
    StockMarketUSTotal = 4,
    StockMarketCNTotal = 5,
};

// The funds of one key.
struct SARVIKBLL_API rtnAssetsdata {
    double totalAssets = 0;
    double holdingValue = 0;
    double withdrawable = 0;
    double frozenMarginFee = 0;
    double ipoAmount = 0;
    double cash = 0;
    double credit = 0;
    double netAssets = 0;
    double owed = 0;
    double availableFund = 0;
    double marginPower = 0;
    double currencyExchangeRate = 0;
    double frozenMargin = 0;
    double frozenOther = 0;
    double frozenFee = 0;
    double totalValue = 0;
    double positionProfit = 0;
    double riskRatio = 0;
    double accountIndicator = 0;
    double netProfit = 0;
    double accountValue = 0;
    double purchaseFund = 0;
    double grossFund = 0;
    double debt = 0;
    int t0Count = 0;
    double rate = 0;
    double frozen = 0;
};

using AssetsMap = QMap<StockMarket, rtnAssetsdata>;

Q_DECLARE_METATYPE(rtnAssetsdata)
Q_DECLARE_METATYPE(AssetsMap)
