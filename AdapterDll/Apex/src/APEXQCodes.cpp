#include "APEXQCodes.h"

#include <cctype>
#include <climits>

namespace QV {
namespace Base {
namespace Adapter {
namespace APEXQCodes {

const Titles& shareholderTitles()
{
    static const Titles t = {{"返回码       ", 507},  {"返回说明     ", 508}, {"股东号       ", 571},
                             {"股东指定属性 ", 574}, {"交易权限     ", 1532}, {"交易所编码   ", 599},
                             {"股东状态     ", 691},  {"资金账号     ", 716},  {"主账户标志   ", 727},
                             {"股东控制属性 ", 1007}, {"机构代码     ", 1257}};
    return t;
}

const Titles& fundsTitles()
{
    static const Titles t = {{"返回码", 507},      {"返回说明", 508},     {"币种", 511},        {"可用资金", 619},
                             {"T+2可用资金", 2086}, {"预计利息", 621},     {"账户余额", 709},    {"账户状态", 710},
                             {"资金账号", 716},    {"冻结金额", 826},     {"T+2冻结金额", 2085}, {"机构代码", 1257},
                             {"总资产", 1255},     {"证券市值", 869}};
    return t;
}

const Titles& positionTitles()
{
    static const Titles t = {
        {"返回码", 507},           {"返回说明", 508},         {"币种", 511},           {"当日卖出成交金额", 540},
        {"当日卖出成交数量", 541}, {"当日卖出委托数量", 543}, {"当日买入成交金额", 544}, {"当日买入成交数量", 545},
        {"当日买入委托数量", 547}, {"非流通数量", 568},       {"股东号", 571},         {"交易所编码", 599},
        {"开仓日期", 603},         {"可卖出数量", 615},       {"证券代码", 719},       {"证券类别", 720},
        {"证券名称", 722},         {"证券数量", 724},         {"今持仓量", 757},       {"未交收数量", 758},
        {"变动日期", 981},         {"可申购数量", 1179},      {"可赎回数量", 1184},    {"冻结数量", 1235},
        {"卖出抵消数量", 9297},    {"买入抵消数量", 9298},    {"申购成交数量", 9299},  {"赎回成交数量", 9300},
        {"增量查询索引值", 763},   {"交易单位", 591},         {"累计卖出数量", 628},   {"累计买入数量", 638},
        {"配股数量", 1211},        {"申购数量", 1083},        {"摊薄浮动盈亏", 749},   {"摊薄保本价", 748},
        {"摊薄成本价", 671},       {"持仓均价", 1209},        {"浮动盈亏", 761},       {"红利金额", 517},
        {"累计盈亏", 1210},        {"卖出金额", 625},         {"买入均价", 636},       {"配股金额", 1220},
        {"最新市值", 760},         {"保本价", 1098},          {"最新价", 729},         {"非流通市值", 785},
        {"利息报价", 961}};
    return t;
}

const Titles& orderTitles()
{
    static const Titles t = {
        {"报盘股东号    ", 506}, {"返回码        ", 507}, {"返回说明      ", 508}, {"币种          ", 511},
        {"成交金额      ", 524}, {"成交价格      ", 525}, {"成交时间      ", 527}, {"成交数量      ", 528},
        {"股东号        ", 571}, {"交易所编码    ", 599}, {"清算资金      ", 647}, {"委托方式      ", 680},
        {"委托号        ", 681}, {"委托价格      ", 682}, {"委托类别      ", 683}, {"委托数量      ", 684},
        {"证券代码      ", 719}, {"证券类别      ", 720}, {"证券名称      ", 722}, {"委托时间      ", 750},
        {"申报时间      ", 751}, {"申报结果      ", 753}, {"撤销标志      ", 755}, {"冻结资金      ", 764},
        {"资金账号      ", 716}, {"结果说明      ", 830}, {"撤单数量      ", 886}, {"申报委托号    ", 1011},
        {"订单类型      ", 1013}, {"委托批次号    ", 1017}, {"资金冻结流水号", 1140}, {"证券冻结流水号", 1156},
        {"委托申报日期  ", 1216}, {"申报记录号    ", 1731}, {"委托日期      ", 1898}, {"增量查询索引值", 763},
        {"IP地址        ", 2075}, {"MAC地址       ", 2076}};
    return t;
}

const Titles& tradeTitles()
{
    static const Titles t = {{"返回码    ", 507},   {"返回说明  ", 508},   {"委托号    ", 681},   {"申报委托号", 1011},
                             {"交易所编码", 599},   {"股东号    ", 571},   {"委托类别  ", 683},   {"撤销标志  ", 755},
                             {"证券代码  ", 719},   {"证券名称  ", 722},   {"委托数量  ", 684},   {"委托价格  ", 682},
                             {"撤单数量  ", 886},   {"成交编号  ", 522},   {"成交数量  ", 528},   {"成交金额  ", 524},
                             {"成交价格  ", 525},   {"成交时间  ", 527},   {"币种      ", 511},   {"资金账号  ", 716},
                             {"清算资金  ", 647},   {"委托批次号", 1017},  {"订单类型  ", 1013},  {"增量查询索引值", 763}};
    return t;
}

const Titles& orderIDTitles()
{
    static const Titles t = {{"返回码        ", 507}, {"返回说明      ", 508}, {"委托号         ", 681},
                             {"委托批次号    ", 1017}};
    return t;
}

const Titles& orderReportTitles()
{
    static const Titles t = {{"返回码", 507},   {"返回说明", 508}, {"客户号", 605},   {"股东号", 571},
                             {"交易所", 599},   {"币种", 511},     {"证券代码", 719}, {"证券类别", 720},
                             {"委托数量", 684}, {"撤单数量", 886}, {"撤销标志", 755}, {"冻结资金", 764},
                             {"委托号", 681},   {"委托类别", 683}, {"申报结果", 753}, {"结果说明", 830},
                             {"委托批次号", 1017}, {"确认时间", 4082}};
    return t;
}

const Titles& fillReportTitles()
{
    static const Titles t = {{"返回码", 507},         {"返回说明", 508},       {"客户号", 605},       {"股东号", 571},
                             {"交易所", 599},         {"币种", 511},           {"证券代码", 719},     {"证券类别", 720},
                             {"撤销标志", 755},       {"成交编号", 522},       {"成交时间", 527},     {"撤单数量", 886},
                             {"委托号", 681},         {"委托类别", 683},       {"清算资金", 647},     {"委托总成交数量", 2083},
                             {"委托总成交金额", 1053}, {"本次成交数量", 528},   {"本次成交价格", 525}, {"本次成交金额", 524}};
    return t;
}

const Titles& cancelReportTitles()
{
    static const Titles t = {{"返回码", 507},   {"返回说明", 508}, {"客户号", 605},   {"股东号", 571},
                             {"交易所", 599},   {"币种", 511},     {"证券代码", 719}, {"证券类别", 720},
                             {"撤单数量", 886}, {"成交数量", 528}, {"撤销标志", 755}, {"冻结资金(负数表示)", 764},
                             {"委托号", 681},   {"委托类别", 683}};
    return t;
}

Exchange exchangeFromCode(const std::string& code)
{
    if (code == "SH") return Exchange::SSE;
    if (code == "SZ") return Exchange::SZSE;
    return Exchange::NA;
}

std::string exchangeCode(Exchange exchange)
{
    if (exchange == Exchange::SSE) return "SH";
    if (exchange == Exchange::SZSE) return "SZ";
    return std::string();
}

Currency currencyFromCode(const std::string& code)
{
    if (code == "RMB") return Currency::CNY;
    if (code == "HKD") return Currency::HKD;
    if (code == "USD") return Currency::USD;
    return Currency::NA;
}

namespace {
// Apex categories and the directions they stand for.
const std::pair<long, Direction> kCategories[] = {
    {1, Direction::Buy},      {2, Direction::Sell},     {29, Direction::ETFPur}, {30, Direction::ETFRed},
    {42, Direction::OFPur},   {43, Direction::OFRed},   {47, Direction::SFSplit}, {48, Direction::SFMerge},
    {32, Direction::CashIn},  {56, Direction::Short},
};
} // namespace

Direction directionFromCategory(long category)
{
    for (const auto& c : kCategories)
        if (c.first == category) return c.second;
    return Direction::NA;
}

long categoryFromDirection(Direction direction)
{
    for (const auto& c : kCategories)
        if (c.second == direction) return c.first;
    return -1;
}

OrderStatus orderStatusFromResult(long result)
{
    switch (result) {
    case 1:
    case 4:
    case 9: return OrderStatus::Submitting;
    case 2: return OrderStatus::NoTradeQueueing;
    case 3: return OrderStatus::Error;
    case 5: return OrderStatus::PartTradedQueueing;
    case 6: return OrderStatus::AllTraded;
    case 7: return OrderStatus::PartTradedCanceled;
    case 8: return OrderStatus::Canceled;
    default: return OrderStatus::NA;
    }
}

int timeFromText(const std::string& text)
{
    if (text.size() <= 7 || text[2] != ':' || text[5] != ':') return 0;
    const char digits[] = {text[0], text[1], text[3], text[4], text[6], text[7]};
    int value = 0;
    for (char d : digits) {
        if (d < '0' || d > '9') break;
        value = value * 10 + (d - '0');
    }
    return value;
}

std::string orderTypeCode(OrderType type, const std::string& exchangeCode)
{
    if (type == OrderType::Limit) return "0";
    return exchangeCode == "SH" ? "2" : "101";
}

OrderType orderTypeFromCode(long code) { return code != 0 ? OrderType::Market : OrderType::Limit; }

bool isShReverseRepo(const std::string& id)
{
    static const char* const codes[] = {"204001", "204002", "204003", "204004", "204007",
                                        "204014", "204028", "204091", "204182"};
    for (const char* c : codes)
        if (id == c) return true;
    return false;
}

long leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        if (value > (LONG_MAX - d) / 10) return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

long subtract(long a, long b)
{
    long d = 0;
    if (__builtin_sub_overflow(a, b, &d)) return b < 0 ? LONG_MAX : LONG_MIN;
    return d;
}

int toInt(long value)
{
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int times10(int value) { return toInt(static_cast<long>(value) * 10); }

} // namespace APEXQCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
