#pragma once

#include <QV/Base/Adapter/Export.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The settings of one configured adapter, read by the factory from the keys under
// "/configure/adapters/<m_adapterID>" (the key of each field is noted beside it) and
// handed to the plug-in's create function. A plain value: copy freely, one thread at a time.
// The passwords and the auth code are secrets: never log or show them.
struct QV_ADAPTER_API AdapterParams {
    std::string m_adapterID;       // the entry's identifier
    std::string m_name;            // "/name"
    std::string m_type;            // "/type"
    std::string m_dll;             // "/dll"
    std::string m_source;          // "/source": the first 8 bytes go into every record's m_source
    bool m_auth = false;           // "/auth"
    bool m_confirm = false;        // "/confirm"
    std::string m_userProductInfo; // "/userProductInfo"
    std::string m_authCode;        // "/authCode" (secret)
    std::set<Exchange> m_quoteExchanges; // "/quoteExchanges": comma-separated exchange names
    std::string m_tradeAddrs;      // "/tradeAddrs"
    std::string m_quoteAddrs;      // "/quoteAddrs"
    std::string m_mktInfoAddrs;    // "/mktInfoAddrs"
    std::string m_brokerID;        // "/brokerID"
    std::string m_userID;          // "/userID"
    std::string m_investorID;      // "/investorID"
    std::string m_passwordT;       // "/passwordT" (secret)
    std::string m_passwordM;       // "/passwordM" (secret)
    std::string m_passwordQ;       // "/passwordQ" (secret)
    std::string m_topicID;         // "/topicID"
    bool m_usingUdp = false;       // "/usingUdp"
    bool m_multicast = false;      // "/multicast"
    bool m_parseSource = false;    // "/parseSource"
    bool m_parseBatch = false;     // "/parseBatch"
    bool m_enableRecord = false;   // "/enableRecord"
    std::string m_recordFile;      // "/recordFile"
    int32_t m_recordStart = 0;     // "/recordStart"
    int32_t m_recordEnd = 0;       // "/recordEnd"
    int32_t m_sessionCount = 0;    // "/sessionCount"
    int32_t m_syncTimeout = 0;     // "/syncTimeout"
    std::string m_operWay;         // "/operWay"
    int32_t m_accountType = 0;     // "/accountType"
    std::string m_externalFile1;   // "/externalFile1"
    std::string m_externalFile2;   // "/externalFile2"
    std::string m_subSource;       // "/subSource"
    std::string m_subExchange;     // "/subExchange"
    std::string m_subDataType;     // "/subDataType": SubDataType names
    std::string m_subFlowType;     // "/subFlowType": SubFlowType names
    void* m_library = nullptr;     // the factory's handle of the loaded plug-in; not owned
    std::string m_reserved;        // "/reserved"
    int32_t m_tickFreq = 0;        // "/tickFreq"
    std::string m_allowedPeers;    // "/allowedPeers": addresses a listening adapter admits
    std::string m_caFile;          // "/caFile": authorities an HTTPS client trusts besides the system's

    // Cuts the text at ",", trims each piece, drops empty ones and inserts the exchange
    // number of each name (an unknown name inserts 0) into m_quoteExchanges.
    void setQuoteExchanges(const std::string& names);
};

// Every field equal, m_library included.
QV_ADAPTER_API bool operator==(const AdapterParams& a, const AdapterParams& b);
inline bool operator!=(const AdapterParams& a, const AdapterParams& b) { return !(a == b); }

} // namespace Adapter
} // namespace Base
} // namespace QV
