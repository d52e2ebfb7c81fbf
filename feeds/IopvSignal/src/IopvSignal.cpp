#include <QV/feeds/IopvSignal/IopvSignal.h>

#include <cstddef>

// Outside programs build these records themselves; the offsets are part of the interface.
static_assert(offsetof(IopvComponent, kind) == 36 && offsetof(IopvComponent, mode) == 40, "component layout");
static_assert(offsetof(IopvComponent, fixedAmount) == 56 && offsetof(IopvComponent, buyValue1) == 104, "component layout");
static_assert(sizeof(IopvComponent) == 136, "component layout");
static_assert(offsetof(IopvBasket, firstIndex) == 4 && offsetof(IopvBasket, componentCount) == 8, "basket layout");
static_assert(offsetof(IopvBasket, components) == 24, "basket layout");
static_assert(offsetof(IopvEtfValues, etfBuyValue1) == 64 && sizeof(IopvEtfValues) == 96, "ETF values layout");
static_assert(sizeof(IopvFees) == 56, "fees layout");
static_assert(offsetof(IopvThresholds, premiumThreshold2) == 8 && sizeof(IopvThresholds) == 40, "thresholds layout");
static_assert(offsetof(EtfIopvRecord, cashComponent) == 32 && offsetof(EtfIopvRecord, cashLikeValue) == 40, "record layout");
static_assert(offsetof(EtfIopvRecord, sellIopv2) == 40 + 33 * 8, "record layout");
static_assert(offsetof(EtfIopvRecord, discountSignal) == 40 + 34 * 8 + 72, "record layout");
static_assert(offsetof(EtfIopvRecord, premiumSignal) == 40 + 34 * 8 + 73, "record layout");

namespace {

struct Sums {
    double cashLike = 0, fixedStockBuy = 0;
    double stockBuy1 = 0, stockSell1 = 0, stockBuy2 = 0, stockSell2 = 0;
    double specialBuy1 = 0, specialSell1 = 0, specialBuy2 = 0, specialSell2 = 0;
};

Sums sumComponents(const IopvBasket* basket)
{
    Sums s;
    if (basket == nullptr || basket->componentCount == 0 || basket->components == nullptr || basket->firstIndex < 0)
        return s;
    for (const IopvComponent* c = basket->components[basket->firstIndex]; c != nullptr; c = c->next) {
        switch (c->kind) {
        case 0:
        case 1:
            s.stockBuy1 += c->buyValue1;
            s.stockSell1 += c->sellValue1;
            s.stockBuy2 += c->buyValue2;
            s.stockSell2 += c->sellValue2;
            if (c->mode == 0 || c->mode == 3)
                s.fixedStockBuy += c->buyValue1;
            break;
        case 3:
            s.specialBuy1 += c->buyValue1;
            s.specialSell1 += c->sellValue1;
            s.specialBuy2 += c->buyValue2;
            s.specialSell2 += c->sellValue2;
            break;
        case 2:
        case 4:
            s.cashLike += c->mode == 1 ? c->fixedAmount : (c->sellValue2 + c->buyValue2) * 0.5;
            break;
        default:
            break;
        }
    }
    return s;
}

} // namespace

extern "C" void calcIopvPrecise(const IopvBasket* basket, const IopvEtfValues* etf, const IopvFees* fees,
                                const IopvThresholds* thresholds, EtfIopvRecord* r)
{
    if (etf == nullptr || fees == nullptr || thresholds == nullptr || r == nullptr)
        return;
    const Sums s = sumComponents(basket);

    r->cashLikeValue = s.cashLike;
    r->stockSellValue1 = s.stockSell1;
    r->specialSellValue1 = s.specialSell1;
    r->stockBuyValue1 = s.stockBuy1;
    r->fixedStockBuyValue = s.fixedStockBuy;
    r->specialBuyValue1 = s.specialBuy1;
    r->stockSellValue2 = s.stockSell2;
    r->specialSellValue2 = s.specialSell2;
    r->stockBuyValue2 = s.stockBuy2;
    r->specialBuyValue2 = s.specialBuy2;

    const double C = s.cashLike;
    const double K = r->cashComponent;
    r->basketSellValue1 = s.specialSell1 + s.stockSell1 + C + K;
    r->basketBuyValue1 = s.specialBuy1 + s.stockBuy1 + C + K;
    r->basketSellValue2 = s.specialSell2 + s.stockSell2 + C + K;
    r->basketBuyValue2 = s.specialBuy2 + s.stockBuy2 + C + K;

    const double n = static_cast<double>(r->feeTradeCount);
    const double eb1 = etf->etfBuyValue1, es1 = etf->etfSellValue1;
    const double eb2 = etf->etfBuyValue2, es2 = etf->etfSellValue2;
    const IopvFees& f = *fees;
    r->discountCost1 = n * f.sellFixedFee + f.tradeRate * eb1 + f.tradeRate * s.stockSell1 + f.sellRate * s.stockSell1
        + f.basketRate * s.stockSell1 + s.specialSell1 * f.sellSpecialRate;
    r->premiumCost1 = f.tradeRate * s.stockBuy1 + es1 * f.tradeRate + f.buySpecialRate * s.specialBuy1
        + f.basketRate * s.stockBuy1 + n * f.buyFixedFee;
    r->discountCost2 = n * f.sellFixedFee + f.tradeRate * eb2 + f.tradeRate * s.stockSell2 + f.sellRate * s.stockSell2
        + f.basketRate * s.stockSell2 + s.specialSell2 * f.sellSpecialRate;
    r->premiumCost2 = f.tradeRate * s.stockBuy2 + es2 * f.tradeRate + f.buySpecialRate * s.specialBuy2
        + f.basketRate * s.stockBuy2 + n * f.buyFixedFee;

    r->discountRate1 = (r->basketSellValue1 - eb1 - r->discountCost1) / r->basketSellValue1;
    r->premiumRate1 = (es1 - r->premiumCost1 - r->basketBuyValue1) / r->basketBuyValue1;
    r->discountRate2 = (r->basketSellValue2 - eb2 - r->discountCost2) / r->basketSellValue2;
    r->premiumRate2 = (es2 - r->premiumCost2 - r->basketBuyValue2) / r->basketBuyValue2;

    // Every comparison with NaN is false, so an undefined rate leaves its signal at 0.
    const IopvThresholds& t = *thresholds;
    const bool negativeAllowed = t.allowNegative == 1;
    r->discountSignal = (r->discountRate1 > t.discountThreshold1 && r->discountRate2 > t.discountThreshold2
                         && (r->discountRate1 >= 0 || negativeAllowed)) ? 1 : 0;
    r->premiumSignal = (r->premiumRate1 > t.premiumThreshold1 && r->premiumRate2 > t.premiumThreshold2
                        && s.fixedStockBuy > (1 - r->maxCashRatio) * r->referenceValue
                        && (r->premiumRate1 >= 0 || negativeAllowed)) ? 1 : 0;

    const double U = static_cast<double>(r->unitShares);
    r->buyIopv1 = r->basketBuyValue1 / U;
    r->sellIopv1 = r->basketSellValue1 / U;
    r->buyIopv2 = r->basketBuyValue2 / U;
    r->sellIopv2 = r->basketSellValue2 / U;
    r->etfBuyValue1 = eb1;
    r->etfSellValue1 = es1;
    r->etfBuyValue2 = eb2;
    r->etfSellValue2 = es2;
    r->etfBuyPrice1 = eb1 / U;
    r->etfSellPrice1 = es1 / U;
    r->etfBuyPrice2 = eb2 / U;
    r->etfSellPrice2 = es2 / U;
}
