#include "ToString.h"

#include "UfxApi.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

// "name=value," appended in place: the text is written once for every order, so no
// temporary strings. Texts are the record's NUL-ended fields.
void addPair(std::string& out, const char* name, const char* value, std::size_t size)
{
    out += name;
    out += '=';
    out.append(value, size);
    out += ',';
}
void addText(std::string& out, const char* name, const char* value, std::size_t capacity)
{
    addPair(out, name, value, strnlen(value, capacity));
}
void addInt(std::string& out, const char* name, int32_t v)
{
    char b[16];
    const auto r = std::to_chars(b, b + sizeof b, v);
    addPair(out, name, b, static_cast<std::size_t>(r.ptr - b));
}
// "%.17g" (not finite: printf itself).
void addReal(std::string& out, const char* name, double v)
{
    char b[64];
    if (std::isfinite(v)) {
        const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 17);
        if (r.ec == std::errc()) return addPair(out, name, b, static_cast<std::size_t>(r.ptr - b));
    }
    const int n = std::snprintf(b, sizeof b, "%.*g", 17, v);
    addPair(out, name, b, n > 0 ? static_cast<std::size_t>(n) : 0);
}
void addChar(std::string& out, const char* name, char c) { addPair(out, name, &c, c ? 1 : 0); }
} // namespace

void ToString::middleOf(const UfxEntrust& e, std::string& s)
{
    s.clear();
    addText(s, "account_code", e.account_code, sizeof e.account_code);
    addText(s, "asset_no", e.asset_no, sizeof e.asset_no);
    addText(s, "combi_no", e.combi_no, sizeof e.combi_no);
    addText(s, "stockholder_id", e.stockholder_id, sizeof e.stockholder_id);
    addText(s, "report_seat", e.report_seat, sizeof e.report_seat);
    addText(s, "market_no", e.market_no, sizeof e.market_no);
    addText(s, "stock_code", e.stock_code, sizeof e.stock_code);
    addText(s, "entrust_direction", e.entrust_direction, sizeof e.entrust_direction);
    addChar(s, "futures_direction", e.futures_direction);
    addChar(s, "price_type", e.price_type);
    addReal(s, "entrust_price", e.entrust_price);
    addInt(s, "entrust_amount", e.entrust_amount);
    addInt(s, "limit_deal_amount", e.limit_deal_amount);
}

void ToString::of(const UfxEntrust& e, const std::string& middle, std::string& s)
{
    s.clear();
    s.reserve(640);
    addPair(s, "user_token", "***", e.user_token[0] ? 3 : 0);
    addInt(s, "batch_no", e.batch_no);
    s += middle;
    addInt(s, "extsystem_id", e.extsystem_id);
    addText(s, "third_reff", e.third_reff, sizeof e.third_reff);
    addInt(s, "entrust_no", e.entrust_no);
    addChar(s, "entrust_state", e.entrust_state);
    addInt(s, "total_deal_amount", e.total_deal_amount);
    addInt(s, "cancel_amount", e.cancel_amount);
    addText(s, "deal_no", e.deal_no, sizeof e.deal_no);
    addReal(s, "deal_price", e.deal_price);
    addInt(s, "deal_amount", e.deal_amount);
    s += "\n";
}

std::string ToString::of(const UfxEntrust& e)
{
    std::string middle, s;
    middleOf(e, middle);
    of(e, middle, s);
    return s;
}

void ToString::LogUnPacker(IF2UnPacker* u, const std::string& info)
{
    if (!u || !Common::Log::isInfoEnabled(kLog)) return;
    QV_LOG_INFO(kLog, "IF2UnPackerAdditionalInfo: [%s]", info.c_str());
    const int sets = u->GetDatasetCount();
    for (int d = 0; d < sets; ++d) {
        u->SetCurrentDatasetByIndex(d);
        QV_LOG_INFO(kLog, "CurrentDatasetIdx=%d, CurDatasetName=%s", d, u->GetDatasetName());
        int row = 0;
        for (u->First(); !u->IsEOF(); u->Next())
            QV_LOG_INFO(kLog, "[info]=[%s],[ds]=[%d(%d)],[row]=[%d(%d)],%s", info.c_str(), d, sets - 1, ++row,
                        u->GetRowCount(), UfxApi::RowText(u).c_str());
    }
    if (sets > 1) u->SetCurrentDatasetByIndex(1);
    u->First();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
