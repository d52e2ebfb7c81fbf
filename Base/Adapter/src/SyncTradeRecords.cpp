#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <QV/Base/Adapter/TextField.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
template <std::size_t N>
std::string masked(const char (&field)[N])
{
    return maskPersonal(textOf(field).c_str());
}
} // namespace

std::string maskPersonal(const char* value)
{
    const std::string s = value ? value : "";
    // Whole characters: the first and the last stay, each one between becomes one '*', so
    // a UTF-8 text never shows half a character.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= 2) return std::string(starts.size(), '*');
    return s.substr(0, starts[1]) + std::string(starts.size() - 2, '*') + s.substr(starts.back());
}

std::string toString(const CreateClientReq& r)
{
    std::ostringstream out;
    out << "m_uuID:" << textOf(r.m_uuID) << ", m_clientACCID:" << textOf(r.m_clientACCID)
        << ", m_name:" << masked(r.m_name) << ", m_email:" << masked(r.m_email)
        << ", m_phone:" << masked(r.m_phone) << ", m_idNumber:" << masked(r.m_idNumber)
        << ", m_address:" << masked(r.m_address) << ", m_is_open_hk:" << r.m_is_open_hk
        << ", m_is_open_zht:" << r.m_is_open_zht << ", m_is_open_us:" << r.m_is_open_us
        << ", m_createUser:" << textOf(r.m_createUser);
    return out.str();
}

std::string toString(const CashInOutReq& r)
{
    std::ostringstream out;
    out << "m_uuID:" << textOf(r.m_uuID) << ", m_tranDate:" << r.m_tranDate
        << ", m_clientACCID:" << textOf(r.m_clientACCID) << ", m_ccy:" << textOf(r.m_ccy)
        << ", m_amount:" << r.m_amount << ", m_remark:" << masked(r.m_remark)
        << ", m_glMappingItemID:" << textOf(r.m_glMappingItemID) << ", m_cheque:" << masked(r.m_cheque)
        << ", m_bankAccID:" << masked(r.m_bankAccID) << ", m_tranType:" << r.m_tranType
        << ", m_createUser:" << textOf(r.m_createUser) << ", m_createTime:" << r.m_createTime;
    return out.str();
}

std::string toString(const ProductInOutReq& r)
{
    std::ostringstream out;
    out << "m_uuID:" << textOf(r.m_uuID) << ", m_tranDate:" << r.m_tranDate
        << ", m_clientACCID:" << textOf(r.m_clientACCID) << ", m_productID:" << textOf(r.m_productID)
        << ", m_qty:" << r.m_qty << ", m_custodian_acc_id:" << masked(r.m_custodian_acc_id)
        << ", m_nomineeFlag:" << r.m_nomineeFlag << ", m_tranType:" << r.m_tranType
        << ", m_remark:" << masked(r.m_remark) << ", m_avgPrice:" << r.m_avgPrice
        << ", m_createTime:" << r.m_createTime << ", m_createUser:" << textOf(r.m_createUser);
    return out.str();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
