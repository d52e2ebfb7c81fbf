#pragma once

// The UFX function records, their packing into request packets and the reading of answer
// rows. A text field of width N is a char[N + 1]; records are zero-filled when made.

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

struct _10000_in {
    char user_token[513];
};
using _10002_in = _10000_in;

struct _10001_in {
    char operator_no[17];
    char password[17];
    char mac_address[33];
    char ip_address[33];
    char hd_volserial[11];
    char op_station[256];
    char authorization_id[65];
};

struct _10001_out {
    char user_token[513];
    char version_no[33];
};

struct UfxEntrust {
    char user_token[513];
    int32_t batch_no;
    char account_code[33];
    char asset_no[17];
    char combi_no[9];
    char stockholder_id[21];
    char report_seat[7];
    char market_no[4];
    char stock_code[17];
    char entrust_direction[4];
    char futures_direction;
    char price_type;
    double entrust_price;
    int32_t entrust_amount;
    int32_t limit_deal_amount;
    int32_t extsystem_id;
    char third_reff[257];
    int32_t entrust_no;
    char entrust_state;
    int32_t total_deal_amount;
    int32_t cancel_amount;
    char deal_no[65];
    double deal_price;
    int32_t deal_amount;
};

struct _91001_out {
    int32_t batch_no;
    int32_t entrust_no;
    int32_t extsystem_id;
    int32_t entrust_fail_code;
    char fail_cause[257];
    int32_t risk_serial_no;
    char market_no[4];
    char stock_code[17];
    char entrust_direction[4];
    char futures_direction;
    int32_t risk_no;
    char risk_type;
    char risk_summary[129];
    char risk_operation;
    char remark_short[129];
    double risk_threshold_value;
    double risk_value;
};
using _91004_out = _91001_out;

struct _91101_in {
    char user_token[513];
    int32_t entrust_no;
};
using _91105_in = _91101_in;

struct _91101_out {
    int32_t entrust_no;
    char market_no[4];
    char stock_code[17];
    char success_flag;
    char fail_cause[257];
};
using _91105_out = _91101_out;

struct UfxSubscriber {
    char msgtype;
    char operator_no[19];
    int32_t business_date;
    int32_t business_time;
    int32_t batch_no;
    int32_t entrust_no;
    int32_t cancel_entrust_no;
    char report_no[65];
    char account_code[33];
    char combi_no[9];
    char instance_no[129];
    char stockholder_id[21];
    char report_seat[7];
    char market_no[4];
    char stock_code[17];
    char entrust_direction[4];
    char futures_direction;
    char price_type;
    double entrust_price;
    int32_t entrust_amount;
    int32_t cancel_amount;
    char invest_type;
    char entrust_state;
    char entrust_status;
    int32_t extsystem_id;
    char third_reff[257];
    char confirm_no[33];
    char revoke_cause[257];
    int32_t deal_date;
    int32_t deal_time;
    char deal_no[65];
    int32_t deal_amount;
    int32_t total_deal_amount;
    double deal_price;
    double deal_balance;
    double deal_fee;
    double total_deal_balance;
};

// One field of a request packet as the function declares it, with its value as text.
struct PackField {
    std::string name;
    char type;
    int width;
    int scale;
    std::string value;
};

// The fields a request of that function carries for that record, in packet order (only
// those whose send condition holds). Function numbers pick the entry table (91001/91004).
std::vector<PackField> requestFields(const _10000_in& in);
std::vector<PackField> requestFields(const _10001_in& in);
std::vector<PackField> requestFields(const UfxEntrust& in, int functionNo);
std::vector<PackField> requestFields(const _91101_in& in);

// A finished packet (one reference held, owned by the caller) or null.
IF2Packer* PackFields(const std::vector<PackField>& fields);
IF2Packer* PackRequest(const boost::shared_ptr<_10000_in>& in);
IF2Packer* PackRequest(const boost::shared_ptr<_10001_in>& in);
IF2Packer* PackRequest(const boost::shared_ptr<UfxEntrust>& in, int functionNo);
IF2Packer* PackEntry(const UfxEntrust& in, int functionNo);
IF2Packer* PackRequest(const boost::shared_ptr<_91101_in>& in);

// Rows of dataset 1, in row order; empty for no unpacker or fewer than two datasets.
template <class Out>
std::vector<boost::shared_ptr<Out>> UnpackRows(IF2UnPacker* unpacker);
// How many rows dataset 1 has, the first of them read into `first` (zeroed first).
template <class Out>
int UnpackFirstRow(IF2UnPacker* unpacker, Out& first);

// The push record from the unpacker's current row (zeroed when there is none), with the
// exchange rule of the two entrust numbers applied.
boost::shared_ptr<UfxSubscriber> ReadSubscriber(IF2UnPacker* unpacker);
// The same into a record the caller keeps (cleared first).
void ReadSubscriber(IF2UnPacker* unpacker, UfxSubscriber& record);
// The same with the places of the record's columns in the unpacker's dataset already found.
void ReadSubscriber(IF2UnPacker* unpacker, UfxSubscriber& record, const std::vector<int>& indexes);

// Where a push's columns are, kept from one push to the next: pushes carry the same columns
// one after another, so they are looked up again only when the names change.
class SubscriberColumns {
public:
    // Looks the columns up again when the current dataset's names differ; true when it did.
    bool update(IF2UnPacker* unpacker);
    const std::vector<int>& indexes() const { return m_indexes; }

private:
    std::vector<std::string> m_names;
    std::vector<int> m_indexes;
};

// Copies `text` into a char[width + 1] member, cut at a character boundary of UTF-8 text.
void copyField(char* to, std::size_t size, const char* text);
template <std::size_t N>
void copyField(char (&to)[N], const std::string& text)
{
    copyField(to, N, text.c_str());
}

// Frees the packet's buffer and releases the packer when it goes out of scope.
class PackerGuard {
public:
    explicit PackerGuard(IF2Packer* packer) : m_packer(packer) {}
    ~PackerGuard();
    PackerGuard(const PackerGuard&) = delete;
    PackerGuard& operator=(const PackerGuard&) = delete;
    IF2Packer* get() const { return m_packer; }

private:
    IF2Packer* m_packer;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
