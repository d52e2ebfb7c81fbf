#include "UfxRecords.h"

#include "UfxColumns.h"

#include <boost/make_shared.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

void copyField(char* to, std::size_t size, const char* text)
{
    if (size == 0) return;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1) {
        n = size - 1;
        // Do not split a UTF-8 character: back up to the start of the one cut.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n) std::memcpy(to, text, n);
    std::memset(to + n, 0, size - n);
}

PackerGuard::~PackerGuard()
{
    if (!m_packer) return;
    m_packer->FreeMem(m_packer->GetPackBuf());
    m_packer->Release();
}

namespace {

std::string num(int v) { return std::to_string(v); }
// "%.17g" (not finite: printf itself).
std::string real(double v)
{
    char b[64];
    if (std::isfinite(v)) {
        const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 17);
        if (r.ec == std::errc()) return std::string(b, r.ptr);
    }
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

void text(std::vector<PackField>& out, const char* name, int width, const char* value)
{
    if (value[0]) out.push_back(PackField{name, 'S', width, 0, value});
}

} // namespace

std::vector<PackField> requestFields(const _10000_in& in)
{
    std::vector<PackField> out;
    text(out, "user_token", 512, in.user_token);
    return out;
}

std::vector<PackField> requestFields(const _10001_in& in)
{
    std::vector<PackField> out;
    text(out, "operator_no", 16, in.operator_no);
    text(out, "password", 16, in.password);
    text(out, "mac_address", 32, in.mac_address);
    text(out, "ip_address", 32, in.ip_address);
    text(out, "hd_volserial", 10, in.hd_volserial);
    text(out, "op_station", 255, in.op_station);
    text(out, "authorization_id", 64, in.authorization_id);
    return out;
}

namespace {
// An entry's fields as the function declares them, with their values as the record holds
// them: one list serves the field table and the packing straight from the record.
struct EntryField {
    const char* name;
    char type;
    int width;
    int scale;
    const char* text; // 'S'
    double number;    // 'I', 'D'
    char letter;      // 'C'
};
constexpr int kMaxEntryFields = 18;

int entryFields(const UfxEntrust& in, int functionNo, EntryField* out)
{
    const bool futures = functionNo == 91004;
    int n = 0;
    auto text = [&](const char* name, int width, const char* value) {
        if (value[0]) out[n++] = EntryField{name, 'S', width, 0, value, 0, 0};
    };
    auto number = [&](const char* name, char type, int width, int scale, double value) {
        out[n++] = EntryField{name, type, width, scale, nullptr, value, 0};
    };
    text("user_token", 512, in.user_token);
    if (in.batch_no > 0) number("batch_no", 'I', 8, 0, in.batch_no);
    text("account_code", 32, in.account_code);
    text("asset_no", 16, in.asset_no);
    text("combi_no", 8, in.combi_no);
    text("stockholder_id", 20, in.stockholder_id);
    if (!futures) text("report_seat", 6, in.report_seat);
    text("market_no", 3, in.market_no);
    text("stock_code", 16, in.stock_code);
    text("entrust_direction", 3, in.entrust_direction);
    if (futures && in.futures_direction) out[n++] = EntryField{"futures_direction", 'C', 1, 0, nullptr, 0, in.futures_direction};
    if (in.price_type) out[n++] = EntryField{"price_type", 'C', 1, 0, nullptr, 0, in.price_type};
    number("entrust_price", 'D', 15, 4, in.entrust_price);
    if (in.entrust_amount > 0) number("entrust_amount", 'D', 16, 2, in.entrust_amount);
    if (futures && in.limit_deal_amount > 0) number("limit_deal_amount", 'D', 16, 2, in.limit_deal_amount);
    if (in.extsystem_id > 0) number("extsystem_id", 'I', 8, 0, in.extsystem_id);
    text("third_reff", 256, in.third_reff);
    return n;
}
} // namespace

std::vector<PackField> requestFields(const UfxEntrust& in, int functionNo)
{
    EntryField fields[kMaxEntryFields];
    const int n = entryFields(in, functionNo, fields);
    std::vector<PackField> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const EntryField& f = fields[i];
        std::string value;
        switch (f.type) {
        case 'I': value = num(static_cast<int>(f.number)); break;
        case 'D': value = real(f.number); break;
        case 'C': value = std::string(1, f.letter); break;
        default: value = f.text; break;
        }
        out.push_back(PackField{f.name, f.type, f.width, f.scale, std::move(value)});
    }
    return out;
}

std::vector<PackField> requestFields(const _91101_in& in)
{
    std::vector<PackField> out;
    text(out, "user_token", 512, in.user_token);
    if (in.entrust_no > 0) out.push_back(PackField{"entrust_no", 'I', 8, 0, num(in.entrust_no)});
    return out;
}

IF2Packer* PackFields(const std::vector<PackField>& fields)
{
    IF2Packer* p = NewPacker(2);
    if (!p) return nullptr;
    p->AddRef();
    p->BeginPack();
    for (const PackField& f : fields) p->AddField(f.name.c_str(), f.type, f.width, f.scale);
    for (const PackField& f : fields) {
        switch (f.type) {
        case 'I': p->AddInt(std::atoi(f.value.c_str())); break;
        case 'D': p->AddDouble(std::strtod(f.value.c_str(), nullptr)); break;
        case 'C': p->AddChar(f.value.empty() ? 0 : f.value[0]); break;
        default: p->AddStr(f.value.c_str()); break;
        }
    }
    p->EndPack();
    return p;
}

IF2Packer* PackRequest(const boost::shared_ptr<_10000_in>& in) { return PackFields(requestFields(*in)); }
IF2Packer* PackRequest(const boost::shared_ptr<_10001_in>& in) { return PackFields(requestFields(*in)); }
// The same packet as PackFields(requestFields(*in, functionNo)), without the texts between.
IF2Packer* PackRequest(const boost::shared_ptr<UfxEntrust>& in, int functionNo) { return PackEntry(*in, functionNo); }

IF2Packer* PackEntry(const UfxEntrust& in, int functionNo)
{
    EntryField fields[kMaxEntryFields];
    const int n = entryFields(in, functionNo, fields);
    IF2Packer* p = NewPacker(2);
    if (!p) return nullptr;
    p->AddRef();
    p->BeginPack();
    for (int i = 0; i < n; ++i) p->AddField(fields[i].name, fields[i].type, fields[i].width, fields[i].scale);
    for (int i = 0; i < n; ++i) {
        const EntryField& f = fields[i];
        switch (f.type) {
        case 'I': p->AddInt(static_cast<int>(f.number)); break;
        case 'D': p->AddDouble(f.number); break;
        case 'C': p->AddChar(f.letter); break;
        default: p->AddStr(f.text); break;
        }
    }
    p->EndPack();
    return p;
}
IF2Packer* PackRequest(const boost::shared_ptr<_91101_in>& in) { return PackFields(requestFields(*in)); }

std::vector<int> columnIndexes(IF2UnPacker* u, const std::vector<ColumnSpec>& columns)
{
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const ColumnSpec& c : columns) indexes.push_back(u->FindColIndex(c.name));
    return indexes;
}

void readColumns(IF2UnPacker* u, const std::vector<ColumnSpec>& columns, const std::vector<int>& indexes, void* record)
{
    char* base = static_cast<char*>(record);
    for (std::size_t i = 0; i < columns.size() && i < indexes.size(); ++i) {
        if (indexes[i] == -1) continue;
        const ColumnSpec& c = columns[i];
        const char* text = u->GetStrByIndex(indexes[i]);
        if (!text) text = "";
        char* at = base + c.offset;
        // Numbers as the kit reads them by name: decimal text, out of range reads as 0.
        switch (c.kind) {
        case ColumnKind::Text: copyField(at, c.size, text); break;
        case ColumnKind::Int: {
            const long long wide = std::strtoll(text, nullptr, 10);
            const int32_t v = wide > INT32_MAX || wide < INT32_MIN ? 0 : static_cast<int32_t>(wide);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case ColumnKind::Double: {
            const double v = std::strtod(text, nullptr);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case ColumnKind::Char: *at = text[0]; break;
        }
    }
}

void readColumns(IF2UnPacker* u, const std::vector<ColumnSpec>& columns, void* record)
{
    readColumns(u, columns, columnIndexes(u, columns), record);
}

#define QV_UFX_TEXT(T, m) ColumnSpec{#m, ColumnKind::Text, offsetof(T, m), sizeof(T::m)}
#define QV_UFX_INT(T, m) ColumnSpec{#m, ColumnKind::Int, offsetof(T, m), sizeof(int32_t)}
#define QV_UFX_DBL(T, m) ColumnSpec{#m, ColumnKind::Double, offsetof(T, m), sizeof(double)}
#define QV_UFX_CHR(T, m) ColumnSpec{#m, ColumnKind::Char, offsetof(T, m), 1}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_10001_out>::get()
{
    static const std::vector<ColumnSpec> c{QV_UFX_TEXT(_10001_out, user_token), QV_UFX_TEXT(_10001_out, version_no)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_91001_out>::get()
{
    using T = _91001_out;
    static const std::vector<ColumnSpec> c{
        QV_UFX_INT(T, batch_no), QV_UFX_INT(T, entrust_no), QV_UFX_INT(T, extsystem_id), QV_UFX_INT(T, entrust_fail_code),
        QV_UFX_TEXT(T, fail_cause), QV_UFX_INT(T, risk_serial_no), QV_UFX_TEXT(T, market_no), QV_UFX_TEXT(T, stock_code),
        QV_UFX_TEXT(T, entrust_direction), QV_UFX_CHR(T, futures_direction), QV_UFX_INT(T, risk_no),
        QV_UFX_CHR(T, risk_type), QV_UFX_TEXT(T, risk_summary), QV_UFX_CHR(T, risk_operation),
        QV_UFX_TEXT(T, remark_short), QV_UFX_DBL(T, risk_threshold_value), QV_UFX_DBL(T, risk_value)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_91101_out>::get()
{
    using T = _91101_out;
    static const std::vector<ColumnSpec> c{QV_UFX_INT(T, entrust_no), QV_UFX_TEXT(T, market_no),
                                           QV_UFX_TEXT(T, stock_code), QV_UFX_CHR(T, success_flag),
                                           QV_UFX_TEXT(T, fail_cause)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<UfxSubscriber>::get()
{
    using T = UfxSubscriber;
    static const std::vector<ColumnSpec> c{
        QV_UFX_CHR(T, msgtype), QV_UFX_TEXT(T, operator_no), QV_UFX_INT(T, business_date),
        QV_UFX_INT(T, business_time), QV_UFX_INT(T, batch_no), QV_UFX_INT(T, entrust_no),
        QV_UFX_INT(T, cancel_entrust_no), QV_UFX_TEXT(T, report_no), QV_UFX_TEXT(T, account_code),
        QV_UFX_TEXT(T, combi_no), QV_UFX_TEXT(T, instance_no), QV_UFX_TEXT(T, stockholder_id),
        QV_UFX_TEXT(T, report_seat), QV_UFX_TEXT(T, market_no), QV_UFX_TEXT(T, stock_code),
        QV_UFX_TEXT(T, entrust_direction), QV_UFX_CHR(T, futures_direction), QV_UFX_CHR(T, price_type),
        QV_UFX_DBL(T, entrust_price), QV_UFX_INT(T, entrust_amount), QV_UFX_INT(T, cancel_amount),
        QV_UFX_CHR(T, invest_type), QV_UFX_CHR(T, entrust_state), QV_UFX_CHR(T, entrust_status),
        QV_UFX_INT(T, extsystem_id), QV_UFX_TEXT(T, third_reff), QV_UFX_TEXT(T, confirm_no),
        QV_UFX_TEXT(T, revoke_cause), QV_UFX_INT(T, deal_date), QV_UFX_INT(T, deal_time), QV_UFX_TEXT(T, deal_no),
        QV_UFX_INT(T, deal_amount), QV_UFX_INT(T, total_deal_amount), QV_UFX_DBL(T, deal_price),
        QV_UFX_DBL(T, deal_balance), QV_UFX_DBL(T, deal_fee), QV_UFX_DBL(T, total_deal_balance)};
    return c;
}

void ReadSubscriber(IF2UnPacker* u, UfxSubscriber& r)
{
    std::memset(&r, 0, sizeof(UfxSubscriber));
    if (!u || u->IsEOF()) return;
    ReadSubscriber(u, r, columnIndexes(u, ColumnsOf<UfxSubscriber>::get()));
}

void ReadSubscriber(IF2UnPacker* u, UfxSubscriber& r, const std::vector<int>& indexes)
{
    std::memset(&r, 0, sizeof(UfxSubscriber));
    if (!u || u->IsEOF()) return;
    readColumns(u, ColumnsOf<UfxSubscriber>::get(), indexes, &r);
    // A cancel's push names the cancel first: the order's own number is cancel_entrust_no.
    if (r.cancel_entrust_no != 0) std::swap(r.entrust_no, r.cancel_entrust_no);
}

bool SubscriberColumns::update(IF2UnPacker* u)
{
    const int count = u->GetColCount();
    bool same = count == static_cast<int>(m_names.size());
    for (int c = 0; same && c < count; ++c) same = m_names[static_cast<std::size_t>(c)] == u->GetColName(c);
    if (same) return false;
    m_names.clear();
    for (int c = 0; c < count; ++c) m_names.emplace_back(u->GetColName(c));
    m_indexes = columnIndexes(u, ColumnsOf<UfxSubscriber>::get());
    return true;
}

boost::shared_ptr<UfxSubscriber> ReadSubscriber(IF2UnPacker* u)
{
    auto r = boost::make_shared<UfxSubscriber>();
    ReadSubscriber(u, *r);
    return r;
}

template std::vector<boost::shared_ptr<_10001_out>> UnpackRows<_10001_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_91001_out>> UnpackRows<_91001_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_91101_out>> UnpackRows<_91101_out>(IF2UnPacker*);
template int UnpackFirstRow<_91001_out>(IF2UnPacker*, _91001_out&);

} // namespace Adapter
} // namespace Base
} // namespace QV
