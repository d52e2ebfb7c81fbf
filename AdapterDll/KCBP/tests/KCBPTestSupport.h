#pragma once

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Testing/KcbpServer.h>

#include <string>

namespace kcbp_test {

// The settings of an adapter or session against the loopback server.
inline QV::Base::Adapter::AdapterParams paramsFor(const QV::Testing::KcbpServer& server, int sessions = 1,
                                                  const std::string& fund = "12345",
                                                  const std::string& tradePassword = "135790")
{
    QV::Base::Adapter::AdapterParams p;
    p.m_adapterID = "kcbp";
    p.m_name = "KCBP01";
    p.m_userProductInfo = "2";
    p.m_tradeAddrs = server.address() + ";tcp://10.1.2.4:21000";
    p.m_quoteAddrs = "192.168.1.7:00-11-22-33-44-55";
    p.m_userID = "kcbpuser:kcbppass";
    p.m_investorID = fund;
    p.m_passwordT = tradePassword;
    p.m_brokerID = "B1";
    p.m_operWay = "4";
    p.m_externalFile1 = "req1";
    p.m_externalFile2 = "ans1";
    p.m_sessionCount = sessions;
    return p;
}

} // namespace kcbp_test
