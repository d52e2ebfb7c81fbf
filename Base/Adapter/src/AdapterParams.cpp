#include <QV/Base/Adapter/AdapterParams.h>

#include <QV/Base/Common/Utils.h>

#include <tuple>

namespace QV {
namespace Base {
namespace Adapter {

void AdapterParams::setQuoteExchanges(const std::string& names)
{
    m_quoteExchanges.clear();
    std::string::size_type begin = 0;
    while (begin <= names.size()) {
        std::string::size_type end = names.find(',', begin);
        if (end == std::string::npos) end = names.size();
        std::string piece = names.substr(begin, end - begin);
        Common::Utils::trim(piece);
        if (!piece.empty()) m_quoteExchanges.insert(toExchange(piece.c_str()));
        begin = end + 1;
    }
}

namespace {
auto fields(const AdapterParams& p)
{
    return std::tie(p.m_adapterID, p.m_name, p.m_type, p.m_dll, p.m_source, p.m_auth, p.m_confirm,
                    p.m_userProductInfo, p.m_authCode, p.m_quoteExchanges, p.m_tradeAddrs, p.m_quoteAddrs,
                    p.m_mktInfoAddrs, p.m_brokerID, p.m_userID, p.m_investorID, p.m_passwordT, p.m_passwordM,
                    p.m_passwordQ, p.m_topicID, p.m_usingUdp, p.m_multicast, p.m_parseSource, p.m_parseBatch,
                    p.m_enableRecord, p.m_recordFile, p.m_recordStart, p.m_recordEnd, p.m_sessionCount,
                    p.m_syncTimeout, p.m_operWay, p.m_accountType, p.m_externalFile1, p.m_externalFile2,
                    p.m_subSource, p.m_subExchange, p.m_subDataType, p.m_subFlowType, p.m_library, p.m_reserved,
                    p.m_tickFreq);
}
} // namespace

bool operator==(const AdapterParams& a, const AdapterParams& b) { return fields(a) == fields(b); }

} // namespace Adapter
} // namespace Base
} // namespace QV
