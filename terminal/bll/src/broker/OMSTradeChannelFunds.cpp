// The funds model and the order ticket's buying-power and sellable quantities.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/SystemSingleton.h>

#include <QV/Base/Common/LogFew.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kLog = "";

double cut(double v) { return v > 0 ? v : 0; }

// A value divided by a rate; 0 while the rate is not known (0), never a division by zero.
double per(double v, double rate) { return rate != 0 ? v / rate : 0; }

// Doubles of the account record the terminal reads by place (no name in the record).
double at(const QV::AccountField& a, size_t offset)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&a) + offset, sizeof v);
    return v;
}

bool isUs(int exchange) { return exchange >= Market::Quote::NASDAQ && exchange <= Market::Quote::FX; }

// The funds are asked again after order events all day; a few lines a minute of each are kept.
void logCurrency(const char* currency, const QV::AccountField& a)
{
    QV_LOG_INFO_FEW(kLog, 2,
        "%s-OMSTradeChannel::rtnAssetsInfo m_withdraw = %f,m_withdrawQuota = %f,m_positionProfit = %f,m_margin = "
        "%f,m_fund = %f,m_ipo = %f,m_frozenMargin = %f\xEF\xBC\x8Cm_frozenFee = %f",
        currency, a.AvailableFund, a.WithdrawQuota, a.PositionProfit, a.Margin, a.Fund, a.Ipo, a.FrozenMargin,
        a.FrozenFee);
}

} // namespace

rtnAssetsdata& OMSTradeChannel::assetsOf(StockMarket key)
{
    auto it = m_assets.find(key);
    if (it == m_assets.end()) it = m_assets.insert(key, rtnAssetsdata());
    return it.value();
}

void OMSTradeChannel::neatenMarketData(StockMarket key, const QV::AccountField& a)
{
    rtnAssetsdata d;
    d.holdingValue = a.Margin + a.PositionProfit;
    d.withdrawable = cut(a.WithdrawQuota);
    d.cash = cut(a.AvailableFund);
    d.netAssets = a.Fund + a.Margin + a.PositionProfit + a.Ipo;
    const double owed = at(a, 304);
    d.owed = owed > 0 ? 0 : std::abs(owed);
    d.availableFund = a.AvailableFund;
    d.currencyExchangeRate = a.CurrencyExchangeRate;
    d.frozenMargin = a.FrozenMargin;
    d.frozenFee = cut(a.FrozenFee);
    d.netProfit = a.CloseProfit - a.Fee;
    d.accountValue = a.AmountB; // byte 120
    assetsOf(key) = d;
}

void OMSTradeChannel::countTotalData(double rate, rtnAssetsdata& t, const QV::AccountField& a)
{
    t = rtnAssetsdata();
    t.totalAssets = per(a.Fund + a.Margin + a.PositionProfit + a.Ipo, rate);
    t.holdingValue = per(a.AmountC - a.Fund - a.Ipo, rate); // byte 152
    t.withdrawable = cut(per(a.WithdrawQuota, rate));
    t.frozenMarginFee = cut(per(a.FrozenMargin + a.FrozenFee, rate));
    t.ipoAmount = cut(per(a.FrozenIPO + a.Ipo, rate));
    t.cash = cut(per(a.AvailableFund, rate));
    t.credit = per(a.Credit, rate);
    t.availableFund = per(a.AvailableFund, rate);
    t.marginPower = cut(per(a.AmountE, rate)); // byte 232
    t.frozenMargin = a.FrozenMargin;
    t.frozenOther = cut(per(a.Frozen + a.Ipo, rate));
    t.frozenFee = a.FrozenFee;
    t.totalValue = per(a.AmountG, rate); // byte 288
    t.accountIndicator = a.AmountH;      // byte 312
    t.netProfit = a.CloseProfit - a.Fee;
    t.accountValue = a.AmountB;
    t.purchaseFund = a.AvailableFund + a.Credit;
    t.grossFund = a.AmountF + a.AvailableFund + a.AmountA; // bytes 248 and 64
    t.debt = a.AvailableFund > 0 ? 0 : std::abs(a.AvailableFund);
    t.t0Count = a.T0Count;
    t.rate = rate;
    t.frozen = a.Frozen;
    const double base = a.AmountD; // byte 224
    if (QV::Base::Common::Utils::equals(base, 0.0)) {
        t.riskRatio = QV::Base::Common::Utils::equals(t.debt, 0.0) ? 0 : 99999;
    } else {
        t.riskRatio = per(t.debt / base, rate);
    }
}

void OMSTradeChannel::rtnAssetsInfo(const QV::RspInfoField& info, const std::vector<QV::AccountField>& rows)
{
    heard();
    if (m_sessionClosed) return; // an answer for the session a logout ended
    if (info.ErrorID != 0 || rows.empty()) return;
    // The whole account comes first; the currency records are matched by their currency, not
    // by their place, and a currency the reply lacks counts as zero.
    const QV::AccountField& whole = rows.front();
    const QV::AccountField* cny = nullptr;
    const QV::AccountField* hkd = nullptr;
    const QV::AccountField* usd = nullptr;
    for (size_t i = 1; i < rows.size(); ++i) {
        switch (rows[i].CurrencyID) {
        case QV::CURRENCY_CNY: cny = cny ? cny : &rows[i]; break;
        case QV::CURRENCY_HKD: hkd = hkd ? hkd : &rows[i]; break;
        case QV::CURRENCY_USD: usd = usd ? usd : &rows[i]; break;
        default: break;
        }
    }
    if (rows.size() != 4 || !cny || !hkd || !usd) {
        QV_LOG_WARN(kLog, "OMSTradeChannel::rtnAssetsInfo %d records, currencies found: CNY %d HKD %d USD %d",
            static_cast<int>(rows.size()), cny != nullptr, hkd != nullptr, usd != nullptr);
    }
    QV::AccountField none;
    std::memset(&none, 0, sizeof none);
    {
        QMutexLocker lock(&m_assetsMutex);
        neatenMarketData(StockMarketCNY, cny ? *cny : none);
        logCurrency("CNY", cny ? *cny : none);
        neatenMarketData(StockMarketHKD, hkd ? *hkd : none);
        logCurrency("HKD", hkd ? *hkd : none);
        neatenMarketData(StockMarketUSD, usd ? *usd : none);
        logCurrency("USD", usd ? *usd : none);
        QV_LOG_INFO_FEW(kLog, 2,
            "T_HKD-OMSTradeChannel::rtnAssetsInfo m_fund = %f,m_frozenIPO = %f, m_ipo = %f,m_credit = %f,m_entrust = "
            "%f,m_positionProfit = %f,m_margin = %f,m_closeProfit = %f,m_fee = %f,m_t0Count = %d",
            whole.Fund, whole.FrozenIPO, whole.Ipo, whole.Credit, whole.FrozenMargin + whole.FrozenFee,
            whole.PositionProfit, whole.Margin, whole.CloseProfit, whole.Fee, whole.T0Count);
        // The position totals of the last position reply stay with the new totals.
        const double hkProfit = assetsOf(StockMarketHKTotal).positionProfit;
        const double usProfit = assetsOf(StockMarketUSTotal).positionProfit;
        const double cnProfit = assetsOf(StockMarketCNTotal).positionProfit;
        countTotalData(assetsOf(StockMarketHKD).currencyExchangeRate, assetsOf(StockMarketHKTotal), whole);
        countTotalData(assetsOf(StockMarketUSD).currencyExchangeRate, assetsOf(StockMarketUSTotal), whole);
        countTotalData(assetsOf(StockMarketCNY).currencyExchangeRate, assetsOf(StockMarketCNTotal), whole);
        assetsOf(StockMarketHKTotal).positionProfit = hkProfit;
        assetsOf(StockMarketUSTotal).positionProfit = usProfit;
        assetsOf(StockMarketCNTotal).positionProfit = cnProfit;
    }
    emit sigAssetsUpdated();
}

void OMSTradeChannel::countBuyMaxBuy(StockMarket total, double& marginFunds, double& cashFunds, double marginRatio)
{
    const rtnAssetsdata& c = assetsOf(static_cast<StockMarket>(total - 3));
    const rtnAssetsdata& t = assetsOf(total);
    cashFunds = c.cash;
    const double a = t.credit + cashFunds;
    const double b = t.marginPower / (1 - marginRatio);
    marginFunds = std::min(a, b);
}

void OMSTradeChannel::modifyMax(StockMarket total, double& marginFunds, double& cashFunds, double marginRatio,
                                double extraFund)
{
    const rtnAssetsdata& c = assetsOf(static_cast<StockMarket>(total - 3));
    const rtnAssetsdata& t = assetsOf(total);
    cashFunds = c.cash + extraFund;
    const double a = t.credit + cashFunds;
    const double b = ((1 - marginRatio) * extraFund + t.marginPower) / (1 - marginRatio);
    marginFunds = std::min(a, b);
}

qint64 OMSTradeChannel::countNum(int unit, int boardSize, double funds, double price)
{
    qint64 n = static_cast<qint64>(funds / price / unit);
    n -= n % boardSize;
    return n < 0 ? 0 : n;
}

QPair<QVector<double>, QPair<qint64, qint64>> OMSTradeChannel::getBuy(int boardSize, int exchange, double price,
                                                                      double marginRatio, double extraFund, bool modify,
                                                                      bool option)
{
    if (modify) QV_LOG_INFO(kLog, "OMSTradeChannel::getBuy = %f", extraFund);
    double reserve = 0;
    double effective = price * 1.00011;
    StockMarket total = StockMarketCNTotal;
    bool canModify = true;
    if (exchange == Market::Quote::HKEX) {
        total = StockMarketHKTotal;
        reserve = 4.0;
        effective = price * 1.0011;
    } else if (isUs(exchange)) {
        total = StockMarketUSTotal;
        reserve = option ? 55.0 : 1.0;
        effective = option ? price + 0.007 : price + 0.003;
    } else {
        canModify = false;
    }
    double marginFunds = 0;
    double cashFunds = 0;
    {
        QMutexLocker lock(&m_assetsMutex);
        if (modify && canModify) {
            modifyMax(total, marginFunds, cashFunds, marginRatio, extraFund);
        } else {
            countBuyMaxBuy(total, marginFunds, cashFunds, marginRatio);
        }
    }
    marginFunds -= reserve;
    cashFunds -= reserve;
    if (SystemSingleton::getInstance()->getAccountType() == QLatin1String("0")) marginFunds = 0;
    QVector<double> funds{marginFunds, cashFunds, effective};
    if (QV::Base::Common::Utils::equals(price, 0.0) || boardSize == 0) return {funds, {0, 0}};
    const int unit = option ? 100 : 1;
    return {funds, {countNum(unit, boardSize, cashFunds, effective), countNum(unit, boardSize, marginFunds, effective)}};
}

QPair<qint64, double> OMSTradeChannel::getPositionSell(const QString& code, int exchange, qint64& totalVolume)
{
    QPair<qint64, double> result(0, 0.0);
    {
        QMutexLocker lock(&m_positionMutex);
        for (const auto& p : m_positionList) {
            if (p.code != code) continue;
            if (!isUs(exchange) && p.exchange != exchange) continue;
            result = {static_cast<qint64>(p.sellableVolume), p.lastPrice};
            totalVolume = static_cast<qint64>(p.volume);
            break;
        }
    }
    m_posinum = result.first;
    return result;
}

void OMSTradeChannel::getLoanSellNum(const QString& code, int exchange, double price, double frozenFactor,
                                     int& quantity, int rule, StockMarket market, double extraQuantity)
{
    quantity = 0;
    rtnAssetsdata r;
    {
        QMutexLocker lock(&m_assetsMutex);
        r = assetsOf(market);
    }
    int borrowed = 0;
    {
        QMutexLocker lock(&m_loanPositionMutex);
        auto it = m_loanPositionMap.constFind(QStringLiteral("%1_%2").arg(code).arg(exchange));
        if (it != m_loanPositionMap.constEnd()) borrowed = it->availableVolume;
    }
    const double a = r.marginPower;
    const double b = r.rate != 0 ? r.purchaseFund / r.rate : 0;
    const int base = static_cast<int>((std::min(a, b) - 1.0) / (price + 0.003));
    int result;
    if (rule == 1) {
        result = std::min(base, borrowed);
    } else if (rule == 3) {
        const double c = r.frozenMargin * frozenFactor + a + r.frozenFee;
        const double d = r.frozen + b;
        result = static_cast<int>(std::min((std::min(c, d) - 1.0) / (price + 0.003), borrowed + extraQuantity));
    } else {
        result = base;
    }
    quantity = result < 0 ? 0 : result;
}
