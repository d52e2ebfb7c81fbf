#include <QV/Base/Adapter/AdapterParams.h>

#include <QV/Base/Adapter/SplitString.h>

#include <tuple>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

void AdapterParams::setQuoteExchanges(const std::string& names)
{
    m_quoteExchanges.clear();
    std::vector<std::string> pieces;
    splitString(names, ",", pieces);
    for (const std::string& piece : pieces) m_quoteExchanges.insert(toExchange(piece.c_str()));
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
                    p.m_tickFreq, p.m_allowedPeers, p.m_caFile);
}
} // namespace

bool operator==(const AdapterParams& a, const AdapterParams& b) { return fields(a) == fields(b); }

} // namespace Adapter
} // namespace Base
} // namespace QV
