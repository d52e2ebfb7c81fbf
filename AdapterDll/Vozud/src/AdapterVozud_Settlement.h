#pragma once

#include <QV/Base/Adapter/SettlementAdapter.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Movement records for the Vozud back office: rows written into its upload tables through
// an ODBC data source ("/brokerID"; user "/externalFile1", password "/externalFile2"), and
// the processing state the back office leaves there. Every operation opens a connection of
// its own on the caller's thread, so callers on several threads do not share handles.
class AdapterVozud_Settlement : public SettlementAdapter {
public:
    explicit AdapterVozud_Settlement(const AdapterParams& params);
    ~AdapterVozud_Settlement() override;

    int start() override;
    int stop() override;

    RspInfo reqCreateClinet(CreateClientReq* req, CreateClientRsp& rsp) override;
    RspInfo reqUpdateClinet(UpdateClientReq* req, UpdateClientRsp& rsp) override;
    RspInfo reqQryClinetInfo(ClientInfoQryReq* req, ClientInfoQryRsp& rsp) override;
    RspInfo reqCashInOut(CashInOutReq* req, CashInOutRsp& rsp) override;
    RspInfo reqProductInOut(ProductInOutReq* req, ProductInOutRsp& rsp) override;

private:
    std::string m_dbName;
    std::string m_dbUser;
    std::string m_dbPassword; // secret: never logged or shown
};

} // namespace Adapter
} // namespace Base
} // namespace QV
