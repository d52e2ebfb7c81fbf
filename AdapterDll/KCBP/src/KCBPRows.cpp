#include "KCBPRows.h"

#include "KCBPCodes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

bool blankOnly(const std::string& text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Gathers the columns of one row in reading order and reports the first bad number.
class RowScan {
public:
    RowScan(const KCBPColumnReader& col, std::string& rowText, std::string& error, bool colon, bool withText)
        : m_col(col), m_rowText(rowText), m_error(error), m_colon(colon), m_withText(withText)
    {
        m_rowText.clear();
    }
    std::string text(const char* name)
    {
        std::string value;
        if (!m_col(name, value)) value.clear();
        if (m_withText) {
            m_rowText += name;
            if (m_colon) m_rowText += ':';
            m_rowText += value;
            m_rowText += "||";
        }
        return value;
    }
    template <std::size_t N>
    void into(const char* name, char (&field)[N])
    {
        copyCut(field, text(name));
    }
    int32_t integer(const char* name)
    {
        std::string value = text(name);
        int32_t v = 0;
        if (!parseKCBPInt(value, v)) fail(name, value);
        return v;
    }
    double decimal(const char* name)
    {
        std::string value = text(name);
        double v = 0;
        if (!parseKCBPDouble(value, v)) fail(name, value);
        return v;
    }
    bool ok() const { return m_ok; }

private:
    void fail(const char* name, const std::string& value)
    {
        if (!m_ok) return;
        m_ok = false;
        std::string shown = value.substr(0, 32);
        m_error = std::string("column ") + name + " holds no number: \"" + shown + "\"";
    }
    const KCBPColumnReader& m_col;
    std::string& m_rowText;
    std::string& m_error;
    bool m_colon;
    bool m_withText;
    bool m_ok = true;
};

// Most number columns are plain decimals ("-12", "10.5000"): those are read here, exactly as
// strtoll and strtod read them, without their locale and errno work (a page of a thousand
// rows holds ten thousand of them). Anything else is read the long way. A plain decimal of
// at most 15 digits is an integer below 2^53 over a power of ten below 10^23: both exact
// doubles, so the one division rounds as strtod does.
bool readPlainDecimal(const std::string& text, bool allowPoint, bool& negative, uint64_t& mantissa, int& scale)
{
    std::size_t i = 0;
    negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    mantissa = 0;
    scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++scale;
        } else if (c == '.' && allowPoint && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

} // namespace

bool parseKCBPInt(const std::string& text, int32_t& value)
{
    value = 0;
    bool negative = false;
    uint64_t mantissa = 0;
    int scale = 0;
    if (text.size() <= 10 && readPlainDecimal(text, false, negative, mantissa, scale) && mantissa <= 999999999u) {
        value = negative ? -static_cast<int32_t>(mantissa) : static_cast<int32_t>(mantissa);
        return true;
    }
    if (blankOnly(text)) return true;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool parseKCBPDouble(const std::string& text, double& value)
{
    value = 0;
    bool negative = false;
    uint64_t mantissa = 0;
    int scale = 0;
    if (readPlainDecimal(text, true, negative, mantissa, scale)) {
        static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(mantissa) / tens[scale];
        value = negative ? -v : v;
        return true;
    }
    if (blankOnly(text)) return true;
    // strtod also reads "inf", "nan" and hex forms: only decimal numbers are numbers here.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        value = 0; // "0x..." reads as the 0 before the letter
        return true;
    }
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) return false;
    value = v;
    return true;
}

bool readAccountRow(const KCBPColumnReader& col, AccountQryRsp& row, std::string& rowText, std::string& error,
                    bool withText)
{
    row = AccountQryRsp{};
    RowScan s(col, rowText, error, false, withText);
    AccountInfo& a = row.m_accountInfo;
    s.text("custid");
    s.into("fundid", a.m_accountID);
    s.text("orgid");
    s.text("moneytype");
    a.m_currency = Currency::CNY;
    a.m_balance = s.decimal("fundbal");
    a.m_available = s.decimal("fundavl");
    a.m_dynamicRights = s.decimal("marketvalue");
    a.m_reverseRepoMV = s.decimal("fund");
    a.m_totalMV = a.m_stockMV = s.decimal("stkvalue");
    s.text("fundseq");
    s.text("fundloan");
    s.text("fundbuy");
    s.text("fundsale");
    a.m_frozenMoney = s.decimal("fundfrz");
    a.m_preBalance = s.decimal("fundlastbal");
    return s.ok();
}

bool readOrderRow(const KCBPColumnReader& col, bool today, OrderQryRsp& row, double& matchAmount,
                  std::string& rowText, std::string& error, bool withText)
{
    row = OrderQryRsp{};
    RowScan s(col, rowText, error, true, withText);
    OrderRtn& r = row.m_orderRtn;
    OrderInsert& o = r.m_orderInsert;
    s.into("poststr", row.m_posiStr);
    o.m_tradingDay = s.integer("orderdate");
    s.into("ordersno", o.m_orderSysRef);
    if (today) s.text("Ordergroup");
    s.text("custid");
    s.text("custname");
    s.text("fundid");
    s.text("moneytype");
    s.text("orgid");
    s.text("secuid");
    o.m_direction = KCBPBsflagToDirection(s.text("bsflag"));
    s.text("orderid");
    if (!today) s.text("Ordergroup");
    o.m_insertTime = s.integer("reporttime");
    r.m_updateTime = s.integer("opertime");
    o.m_instrumentKey.m_exchangeID = KCBPMarketToExchange(s.text("market"));
    s.into("stkcode", o.m_instrumentKey.m_instrumentID);
    s.text("stkname");
    s.text("prodcode");
    s.text("prodname");
    o.m_price = s.decimal("orderprice");
    o.m_volume = s.integer("orderqty");
    s.text("orderfrzamt");
    r.m_tradeVolume = s.integer("matchqty");
    if (today)
        matchAmount = s.decimal("matchamt");
    else
        s.text("matchamt");
    s.text("cancelqty");
    r.m_remainVolume = o.m_volume - r.m_tradeVolume;
    r.m_status = KCBPOrderStatusToStatus(s.text("orderstatus"));
    s.text("seat");
    s.text("cancelflag");
    s.text("operdate");
    s.text("bondintr");
    s.text("operway");
    s.text("remark");
    return s.ok();
}

bool readTradeRow(const KCBPColumnReader& col, bool today, TradeQryRsp& row, std::string& rowText,
                  std::string& error, bool withText)
{
    row = TradeQryRsp{};
    RowScan s(col, rowText, error, false, withText);
    TradeRtn& t = row.m_tradeRtn;
    OrderInsert& o = t.m_orderInsert;
    s.into("poststr", row.m_posiStr);
    if (today) {
        t.m_tradeDay = s.integer("trddate");
    } else {
        s.text("bizdate");
        t.m_tradeDay = s.integer("cleardate");
    }
    s.text("secuid");
    o.m_direction = KCBPBsflagToDirection(s.text("bsflag"));
    if (today) {
        s.into("ordersno", o.m_orderSysRef);
        s.text("orderid");
    } else {
        s.text("orderid");
        s.into("ordersno", o.m_orderSysRef);
    }
    o.m_instrumentKey.m_exchangeID = KCBPMarketToExchange(s.text("market"));
    s.into("stkcode", o.m_instrumentKey.m_instrumentID);
    s.text("stkname");
    s.text("prodcode");
    if (today) s.text("prodname");
    t.m_tradeTime = s.integer("matchtime");
    s.into("matchcode", t.m_tradeID);
    t.m_tradePrice = s.decimal("matchprice");
    t.m_tradeVolume = s.integer("matchqty");
    s.text("matchamt");
    if (today) s.text("matchtype");
    o.m_volume = s.integer("orderqty");
    o.m_price = s.decimal("orderprice");
    if (!today) {
        static const char* const tail[] = {"stkbal",  "fee_jsxf", "fee_sxf", "fee_yhs", "fee_ghf",  "fee_qsf",
                                           "fee_jygf", "fee_jsf", "fee_zgf", "fee_qtf", "feefront", "fundeffect",
                                           "fundbal"};
        for (const char* name : tail) s.text(name);
    }
    s.text("bondintr");
    return s.ok();
}

bool readPositionRow(const KCBPColumnReader& col, PositionQryRsp& row, std::string& rowText, std::string& error,
                     bool withText)
{
    row = PositionQryRsp{};
    RowScan s(col, rowText, error, false, withText);
    PositionStatics& p = row.m_positionStatics;
    s.into("poststr", row.m_posiStr);
    s.text("custid");
    s.into("fundid", p.m_accountID);
    p.m_instrumentKey.m_exchangeID = KCBPMarketToExchange(s.text("market"));
    s.text("secuid");
    s.text("stkname");
    s.into("stkcode", p.m_instrumentKey.m_instrumentID);
    s.text("orgid");
    s.text("moneytype");
    p.m_currency = Currency::CNY;
    s.text("stkbal");
    p.m_canCloseVol = p.m_oldPosition = s.integer("stkavl");
    p.m_openCost = s.decimal("buycost");
    p.m_openPrice = s.decimal("costprice");
    s.text("mktval");
    p.m_positionProfit = s.decimal("income");
    s.text("proincome");
    s.text("mtkcalflag");
    p.m_position = s.integer("stkqty");
    s.text("lastprice");
    s.text("stktype");
    p.m_instrumentType = static_cast<InstrumentType>(1);
    s.text("profitcost");
    s.text("profitprice");
    s.text("stkbuy");
    s.text("stksale");
    s.text("stkdiff");
    p.m_frozenVol = s.integer("stkfrz");
    s.text("stktrdfrz");
    s.text("stktrdunfrz");
    s.text("stkbuysale");
    p.m_onRoadVol = s.integer("stkuncomebuy");
    s.text("stkuncomesale");
    s.text("costprice_ex");
    return s.ok();
}

void readStatusRow(const KCBPColumnReader& col, bool haveRow, RspInfo& info, std::string& lines)
{
    info = RspInfo{};
    std::string code;
    if (!haveRow || !col("CODE", code)) {
        lines = "Get CODE Fail";
        info = makeRspInfo(-1, "no status row in answer");
        return;
    }
    if (code == "0") return;
    std::string level, msg;
    col("LEVEL", level);
    col("MSG", msg);
    lines = "error code :" + code.substr(0, 64) + " error level :" + level.substr(0, 64) + " error msg :" +
            msg.substr(0, 256);
    int32_t id = 0;
    // A CODE that is no number still is a failure: it must never read as 0 (success).
    if (!parseKCBPInt(code, id) || id == 0) id = -1;
    info = makeRspInfo(id, msg);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
