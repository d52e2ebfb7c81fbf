#include <SarvikBLL/StockService.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/communication/StockRelateInfo.h>

#include <SarvikCommon/OptionMarket.h>
#include <SarvikCommon/RecSeStockProfile.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>
#include <SarvikCommon/ReceiveAreaInfoDataLs.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveLoanStockInfo.h>
#include <SarvikCommon/ReceiveLoanStockTip.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ReceivePreTrade.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveSoptionDate.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ReceiveTimerListData.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ReceiveTransactionDataList.h>
#include <SarvikCommon/RequestBottomIndex.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/ResSendExchangeRate.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/SendCanLoanStockList.h>
#include <SarvikCommon/SendExchangeRate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendNullData.h>
#include <SarvikCommon/SendOptionStockData.h>
#include <SarvikCommon/SendOptionStockUpdataData.h>
#include <SarvikCommon/SendSoption.h>
#include <SarvikCommon/SendStockBasicInfo.h>
#include <SarvikCommon/SendStockProfile.h>
#include <SarvikCommon/SendStockSortData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>

#include <QV/Base/Common/Log.h>

#include <QDate>
#include <vector>

#include "WebServiceCommon.h"
#include <QV/Base/Common/WallClock.h>

using namespace WebServiceCommon;

namespace {



template <typename Data>
RequestJsonTemplate<SendNormalHeader, Data> request(const Data& data)
{
    return RequestJsonTemplate<SendNormalHeader, Data>(sys().getHeader(), data);
}

template <typename Data, typename Response>
void post(const char* path, const Data& data, Response& response)
{
    WebCall::httpPost(sys().getHttpHost(), QLatin1String(path), request(data), response);
}

template <typename Data, typename Response>
void postTls(const char* path, const Data& data, Response& response)
{
    WebCall::httpsPost(sys().getHttpsHost(), QLatin1String(path), request(data), response);
}

// The leading decimal digits of a text as a number (0 when there are none).
std::int32_t leadingNumber(const QString& text)
{
    std::int64_t value = 0;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<std::int32_t>(value);
}

template <typename Out, typename Convert>
void fetchDeals(const SendTransactionData& req, QVector<Out>& out, Convert convert)
{
    Answer<ReceiveTransactionDataList> response;
    post("/TorvexStock/stock/getStockTimeTransaction", req, response);
    const auto& list = response.data.list;
    if (response.header.response_code != 0 || list.isEmpty())
        return;
    // Made in a vector of their own: g++ takes an append to the caller's vector for a write
    // past its empty header.
    std::vector<Out> fresh(static_cast<std::size_t>(list.size()));
    std::size_t at = 0;
    for (const ReceiveTransactionData& d : list) {
        Out& o = fresh[at++];
        o.order = d.order;
        o.date = leadingNumber(d.date);
        const std::int64_t ms = static_cast<std::int64_t>(leadingNumber(d.time)) * 1000;
        o.time = ms <= INT32_MAX ? static_cast<std::int32_t>(ms) : 0;
        o.price = static_cast<double>(static_cast<float>(d.price));
        convert(d, o);
    }
    out.reserve(out.size() + static_cast<int>(fresh.size()));
    for (const Out& o : fresh) out.push_back(o);
}

void setRelated(const ReceiveStockBasicInfo& info, StockRelateInfo* relate)
{
    relate->relateCode = info.related_stock.stock_info.code;
    relate->relateExchange = Utility::webExChangeToInt(info.related_stock.stock_info.exchange);
}

void setRelatedPrices(const ReceiveStockBasicInfo& info, StockRelateInfo* relate)
{
    relate->relateLastPrice = info.related_stock.last_px;
    relate->relateRiseFallValue = info.related_stock.rise_and_fall_value;
    relate->relateRiseFallRate = info.related_stock.rise_and_fall_rate;
}

Answer<ReceiveStockBasicInfo> basicInfo(const QString& code, const QString& exchange)
{
    SendStockBasicInfo d;
    d.exchange = exchange;
    d.force = 2;
    d.code = code;
    Answer<ReceiveStockBasicInfo> response;
    post("/TorvexStock/stock/getStockBasicInfo", d, response);
    return response;
}

bool sortRecord(const QVector<QString>& params, SendStockSortData& d)
{
    if (params.size() != 6)
        return false;
    d.exchange = params[0];
    d.block_name = params[1];
    d.sort_field = params[2];
    d.sort_order = params[3];
    d.start_num = params[4].toInt();
    d.query_num = params[5].toInt();
    return true;
}

} // namespace

void StockService::getTimer(const SendTimerData& req, ResponseListDataTemplate<ReceiveTimerData>& points)
{
    Answer<ReceiveTimerListData> response;
    post("/TorvexStock/stock/getStockTimerNew", req, response);
    if (response.header.response_code == 0)
        points.append(response.data.time);
}

void StockService::getTransaction(const SendTransactionData& req, QVector<Market::QuoteDef::Transaction>& deals)
{
    fetchDeals(req, deals, [](const ReceiveTransactionData& d, Market::QuoteDef::Transaction& t) {
        t.quantity = d.order_qty;
        t.tag = d.tag.isEmpty() ? '\0' : d.tag.at(0).toLatin1();
    });
}

void StockService::getTransaction(const SendTransactionData& req, QVector<Market::QuoteDef::TimeSharingTrade>& trades)
{
    fetchDeals(req, trades, [](const ReceiveTransactionData& d, Market::QuoteDef::TimeSharingTrade& t) {
        t.quantity = d.order_qty * 100;
        t.direction = d.tag.startsWith(QLatin1Char('B')) ? 2 : d.tag.startsWith(QLatin1Char('S')) ? 1 : 0;
    });
}

void StockService::getStockKLine(const SendKLineData& req, ResponseListDataTemplate<ReceiveKLineData>& lines)
{
    Answer<ResponseListDataTemplate<ReceiveKLineData>> response;
    post("/TorvexStock/stock/getStockKLine", req, response);
    if (response.header.response_code == 0)
        lines = response.data;
}

void StockService::getCurrentUserOptionStockList(
    const SendOptionStockData& req,
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveOptionStockData>>& response)
{
    post("/TorvexStock/stock/getOptionalStockListForPC", req, response);
}

void StockService::getAreaInfo(std::vector<ReceiveAreaInfoData>& areas)
{
    Answer<ReceiveAreaInfoDataLs> response;
    WebCall::httpPost(sys().getAreaHost(), QStringLiteral("/TorvexStock/stock/findAreaInfo"), response);
    areas.reserve(areas.size() + static_cast<std::size_t>(response.data.area_info.size()));
    for (const ReceiveAreaInfoData& a : response.data.area_info)
        areas.push_back(a);
}

bool StockService::addOrDeleteOptionStock(QString code, QString exchange, int flag)
{
    if (flag != 0 && flag != 1)
        return false;
    SendOptionStockUpdataData d;
    d.option_type = flag;
    d.code = code;
    d.exchange = exchange;
    Answer<ReceiveResponseEmptData> response;
    post("/TorvexStock/stock/saveOptionalStock", d, response);
    return response.header.response_code == 0;
}

void StockService::editOptionStockOrder(RequestEditOptionStockOrderList& order)
{
    Answer<ReceiveResponseEmptData> response;
    post("/TorvexStock/stock/editOptionalStock", order, response);
    if (QV::Base::Common::Log::isInfoEnabled(""))
        QV::Base::Common::Log::info("", "StockService", __func__, __LINE__,
                                   QV::Base::Common::Log::format("StockService::editOptionStockOrder %d",
                                                                 response.header.response_code));
}

void StockService::getStockStatus(QString code, QString exchange, StockRelateInfo* relate)
{
    const Answer<ReceiveStockBasicInfo> response = basicInfo(code, exchange);
    if (response.header.response_code != 0 || !relate)
        return;
    const ReceiveStockBasicInfo& info = response.data;
    relate->timeStatus = info.stock_info.time_status;
    relate->supportOption = info.stock_info.is_support_option;
    relate->isOption = info.stock_info.is_option;
    relate->warrantCount = info.stock_info.warrant_count;
    relate->cbbcCount = info.stock_info.cbbc_count;
    relate->lombardRate = info.lombard_rate;
    relate->impawnRate = info.finance_info.impawn_rate;
    relate->lastPrice = info.last_px;
    relate->riseFallValue = info.rise_and_fall_value;
    relate->riseFallRate = info.rise_and_fall_rate;
    relate->preClose = info.pre_close_px;
    relate->isMargin = info.stock_info.margin != 0;
    if (code.contains(QLatin1Char('@'))) {
        relate->relateType = 4;
        setRelated(info, relate);
        setRelatedPrices(info, relate);
    }
    const QString& subType = info.stock_info.sub_type;
    if (!subType.isEmpty()) {
        if (subType == QLatin1String("ah")) {
            relate->relateType = 1;
            double rate = 1.0;
            // A failed rate request keeps the record's rate (1.0 for a new record).
            if (getExrate(rate))
                relate->exchangeRate = rate;
        } else if (subType == QLatin1String("war")) {
            relate->relateType = 2;
        } else if (subType == QLatin1String("cbbc")) {
            relate->relateType = 3;
        }
        if (!info.related_stock.stock_info.code.isEmpty())
            setRelated(info, relate);
        else
            relate->relateType = 0;
        setRelatedPrices(info, relate);
    }
}

void StockService::getStockPreClosePrice(QString code, QString exchange, double& preClose)
{
    const Answer<ReceiveStockBasicInfo> response = basicInfo(code, exchange);
    if (response.header.response_code == 0)
        preClose = response.data.pre_close_px;
}

ServiceStockInfo StockService::getStockBasicInfo(QString code, QString exchange)
{
    ServiceStockInfo result;
    const Answer<ReceiveStockBasicInfo> response = basicInfo(code, exchange);
    if (response.header.response_code != 0)
        return result;
    const ReceiveStockBasicInfo& info = response.data;
    result.valid = true;
    result.lastPrice = info.last_px;
    if (!info.finance_info.impawn_rate.isEmpty())
        result.impawnRatio = info.finance_info.impawn_rate.toDouble() / 100.0;
    const QString& tick = info.stock_info.tick_type;
    if (tick == QLatin1String("penny_all"))
        result.tickType = 1;
    else if (tick == QLatin1String("penny_3"))
        result.tickType = 2;
    else if (tick == QLatin1String("nickel"))
        result.tickType = 3;
    result.isMargin = info.stock_info.margin != 0;
    if (result.isMargin) {
        result.lombardRate = info.margin_info.lombard_rate;
        result.marginImpawnRate = info.margin_info.impawn_rate;
        result.minLocateFee = info.margin_info.min_locate_fee;
        result.locateFee = info.margin_info.locate_fee;
    }
    return result;
}

void StockService::GetStockSort(const QVector<QString>& params,
                                ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>& response)
{
    SendStockSortData d;
    if (sortRecord(params, d))
        post("/TorvexStock/stock/getBlockOrderPC", d, response);
}

void StockService::getMentStockSort(
    const QVector<QString>& params,
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>& response)
{
    SendStockSortData d;
    if (sortRecord(params, d))
        post("/TorvexStock/stock/getComponentOrderPC", d, response);
}

void StockService::getIndexList(const QString& market, ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex>& response)
{
    RequestBottomIndex d;
    d.market = market;
    post("/TorvexStock/layout/getMarketIndexInfo", d, response);
}

void StockService::getStockProfile(StockProfile* profile, QString code, QString exchange)
{
    SendStockProfile d;
    d.exchange = exchange;
    d.code = code;
    Answer<RecSeStockProfile> response;
    post("/TorvexStock/stock/getStockProfile", d, response);
    if (!profile)
        return;
    *profile = response.header.response_code == 0 ? response.data.profile : StockProfile();
}

void StockService::getTradeCalendar(const QString& code, const QString& exchange,
                                    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>& response)
{
    SendStockProfile d;
    d.exchange = exchange;
    d.code = code;
    post("/TorvexStock/stock/getRwEventLst", d, response);
}

void StockService::getOptionData(const QString& underlying, const QString& expiry, QList<OptionMarket>& calls,
                                 QList<OptionMarket>& puts)
{
    SendSoption d;
    d.zheng_code = underlying;
    if (!expiry.isEmpty()) {
        d.enddate = expiry;
    } else {
        Answer<ReceiveSoptionDate> dates;
        post("/TorvexStock/stock/getOptionMarketExpireDateForPC", d, dates);
        if (dates.header.response_code != 0 || dates.data.maturity_dates.isEmpty())
            return;
        sys().saveOptionDate(underlying, dates.data.maturity_dates);
        // Counted in days: yyyyMMdd differences overstate the distance across a month end.
        d.enddate = dates.data.firstMaturityAfter(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date(), 6);
    }
    d.query_num = QStringLiteral("500");
    Answer<ReceiveSoption> chain;
    post("/TorvexStock/stock/getOptionMarketList", d, chain);
    if (chain.header.response_code != 0)
        return;
    for (const RecBeans& bean : chain.data.option_market_beans) {
        if (bean.market.size() < 2)
            continue;
        for (int i = 0; i < 2; ++i) {
            const OptionMarket& option = bean.market.at(i);
            (option.us_opt_symbol_info.sub_type == QLatin1String("Call") ? calls : puts).append(option);
        }
    }
}

void StockService::getPretradeData(QString& hint)
{
    Answer<ReceivePreTrade> response;
    postTls("/exchange/getPreTradeInfo", SendNullData(), response);
    if (response.header.response_code == 0)
        hint = response.data.hint_text;
}

void StockService::getCanLoanStockList(
    SendCanLoanStockList req,
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveLoanStockInfo>>& response)
{
    post("/TorvexStock/stock/getMarginStockInfo", req, response);
}

void StockService::getCanLoanTip(QString& tip)
{
    Answer<ReceiveLoanStockTip> response;
    postTls("/exchange/getMarginTipsForPC", ReceiveResponseEmptData(), response);
    if (response.header.response_code == 0)
        tip = response.data.tips;
}

bool StockService::getExrate(double& rate)
{
    Answer<ResSendExchangeRate> response;
    post("/TorvexStock/stock/getROE", SendExchangeRate(), response);
    return response.data.rate(response.header.response_code, rate);
}
