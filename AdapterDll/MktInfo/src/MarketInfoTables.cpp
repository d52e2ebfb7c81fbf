#include "MarketInfoTables.h"

#include "TableParser.h"

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
struct TypeName {
    const char* name;
    int number;
};
const TypeName kTypes[] = {
    {"Security", 1},           {"Commodity", 2},           {"Index", 4},
    {"Futures", 0x10000},      {"Options", 0x20000},       {"BullBear", 0x40000},
    {"Put", 0x80000},          {"StockOptionsCall", 0x20001}, {"StockOptionsPut", 0xA0001},
    {"BullBearCall", 0x40001}, {"BullBearPut", 0x80001},   {"SecurityFutures", 0x10001},
    {"CommodityFutures", 0x10002}, {"IndexFutures", 0x10004}, {"FutureOptionsCall", 0x30000},
    {"FutureOptionsPut", 0xB0000},
};

void copyText(char (&to)[32], const std::string& from)
{
    const std::size_t n = from.size() < 31 ? from.size() : 31;
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

InstrumentKey keyOf(const TableParser& p, const char* id, const char* exchange)
{
    InstrumentKey k;
    std::memset(&k, 0, sizeof k);
    copyText(k.m_instrumentID, p.getFieldValue<std::string>(id, std::string()));
    k.m_exchangeID = toExchange(p.getFieldValue<std::string>(exchange, std::string()).c_str());
    return k;
}

int32_t truncated(const TableParser& p, const char* name)
{
    const double v = p.getFieldValue<double>(name, 0.0);
    // Out-of-range values would make the conversion undefined: they read as 0.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

void fill(const TableParser& p, InstrumentInfo& r)
{
    r.m_instrumentKey = keyOf(p, "insID", "insExchange");
    r.m_underlyingKey = keyOf(p, "underlyingInsID", "underlyingInsExchange");
    copyText(r.m_insName, p.getFieldValue<std::string>("insName", std::string()));
    copyText(r.m_productID, p.getFieldValue<std::string>("productID", std::string()));
    r.m_insType = MarketInfoTables::instrumentTypeFromName(p.getFieldValue<std::string>("insType", std::string()).c_str());
    r.m_delivDate = p.getFieldValue<int>("delivDate", 0);
    r.m_createDate = p.getFieldValue<int>("createDate", 0);
    r.m_openDate = p.getFieldValue<int>("openDate", 0);
    r.m_expireDate = p.getFieldValue<int>("expireDate", 0);
    r.m_startDelivDate = p.getFieldValue<int>("startDelivDate", 0);
    r.m_endDelivDate = p.getFieldValue<int>("endDelivDate", 0);
    r.m_multiple = truncated(p, "multiple");
    r.m_underlyingMultiple = p.getFieldValue<int>("underlyingMultiple", 0);
    r.m_tradeUnit = truncated(p, "tradeUnit");
    r.m_tick = p.getFieldValue<double>("tick", 0.0);
    r.m_tickExponent = truncated(p, "tickExponent");
    r.m_strike = p.getFieldValue<double>("strike", 0.0);
    r.m_maxMOVol = truncated(p, "maxMOVol");
    r.m_minMOVol = truncated(p, "minMOVol");
    r.m_maxLOVol = truncated(p, "maxLOVol");
    r.m_minLOVol = truncated(p, "minLOVol");
    r.m_longMargin = p.getFieldValue<double>("longMargin", 0.0);
    r.m_shortMargin = p.getFieldValue<double>("shortMargin", 0.0);
    r.m_feeBP = p.getFieldValue<double>("feeBP", 0.0);
    r.m_currency = static_cast<int32_t>(toCurrency(p.getFieldValue<std::string>("currency", std::string()).c_str()));
    r.m_status = p.getFieldValue<int>("status", 0);
    r.m_activity = p.getFieldValue<int>("activity", 0);
    r.m_preSettlement = p.getFieldValue<double>("preSettlement", 0.0);
    r.m_preClose = p.getFieldValue<double>("preClose", 0.0);
    r.m_upStopPrice = p.getFieldValue<double>("upStopPrice", 0.0);
    r.m_downStopPrice = p.getFieldValue<double>("downStopPrice", 0.0);
    r.m_preOpenInterest = p.getFieldValue<double>("preOpenInterest", 0.0);
}
} // namespace

int MarketInfoTables::instrumentTypeFromName(const char* name)
{
    if (!name) return 0;
    for (const auto& t : kTypes)
        if (std::strcmp(t.name, name) == 0) return t.number;
    return 0;
}

ApiResult MarketInfoTables::parseTradingDate(const std::string& text, int32_t& day)
{
    TableParser p;
    ApiResult r = p.parse(text);
    if (!r.ok()) return r;
    for (;;) {
        if (p.getFieldValue<std::string>("exchange", std::string()) == "INVALID") {
            day = p.getFieldValue<int>("yyyymmdd", 0);
            return {};
        }
        if (!p.nextRow().ok()) return {-1, "content error. can not find date field."};
    }
}

ApiResult MarketInfoTables::parseInstrumentInfo(const std::string& text, std::vector<std::shared_ptr<InstrumentInfo>>& list)
{
    TableParser p;
    ApiResult r = p.parse(text);
    if (!r.ok()) return r;
    list.clear();
    for (;;) {
        auto info = std::make_shared<InstrumentInfo>();
        std::memset(info.get(), 0, sizeof(InstrumentInfo));
        fill(p, *info);
        list.push_back(info);
        r = p.nextRow();
        if (!r.ok()) break;
    }
    if (p.isEnd()) return {};
    list.clear();
    return r;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
