#include "ToString.h"

#include "UfxApi.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstdio>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

void addPair(std::string& out, const char* name, const std::string& value)
{
    out += name;
    out += "=";
    out += value;
    out += ",";
}
std::string realText(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*g", 17, v);
    return b;
}
std::string chr(char c) { return c ? std::string(1, c) : std::string(); }
} // namespace

std::string ToString::of(const UfxEntrust& e)
{
    std::string s;
    addPair(s, "user_token", e.user_token[0] ? "***" : "");
    addPair(s, "batch_no", std::to_string(e.batch_no));
    addPair(s, "account_code", e.account_code);
    addPair(s, "asset_no", e.asset_no);
    addPair(s, "combi_no", e.combi_no);
    addPair(s, "stockholder_id", e.stockholder_id);
    addPair(s, "report_seat", e.report_seat);
    addPair(s, "market_no", e.market_no);
    addPair(s, "stock_code", e.stock_code);
    addPair(s, "entrust_direction", e.entrust_direction);
    addPair(s, "futures_direction", chr(e.futures_direction));
    addPair(s, "price_type", chr(e.price_type));
    addPair(s, "entrust_price", realText(e.entrust_price));
    addPair(s, "entrust_amount", std::to_string(e.entrust_amount));
    addPair(s, "limit_deal_amount", std::to_string(e.limit_deal_amount));
    addPair(s, "extsystem_id", std::to_string(e.extsystem_id));
    addPair(s, "third_reff", e.third_reff);
    addPair(s, "entrust_no", std::to_string(e.entrust_no));
    addPair(s, "entrust_state", chr(e.entrust_state));
    addPair(s, "total_deal_amount", std::to_string(e.total_deal_amount));
    addPair(s, "cancel_amount", std::to_string(e.cancel_amount));
    addPair(s, "deal_no", e.deal_no);
    addPair(s, "deal_price", realText(e.deal_price));
    addPair(s, "deal_amount", std::to_string(e.deal_amount));
    s += "\n";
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
