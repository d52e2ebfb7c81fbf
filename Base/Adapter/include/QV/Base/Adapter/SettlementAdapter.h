#pragma once

#include <QV/Base/Adapter/Adapter.h>
#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <boost/shared_ptr.hpp>

namespace QV {
namespace Base {
namespace Adapter {

// Synchronous back-office maintenance (clients, cash, products). Unsupported operations answer
// m_errorID -1, "not support". Personal data goes to logs only through the masked text forms.
class QV_ADAPTER_API SettlementAdapter : public Adapter {
public:
    // Defined by each settlement plug-in and exported as "createSettlementAdapter".
    QV_ADAPTER_CREATOR static boost::shared_ptr<SettlementAdapter> createSettlementAdapter(const AdapterParams& params);

    ~SettlementAdapter() override;

    virtual RspInfo reqCreateClinet(CreateClientReq* req, CreateClientRsp& rsp);
    virtual RspInfo reqUpdateClinet(UpdateClientReq* req, UpdateClientRsp& rsp);
    virtual RspInfo reqQryClinetInfo(ClientInfoQryReq* req, ClientInfoQryRsp& rsp);
    virtual RspInfo reqCashInOut(CashInOutReq* req, CashInOutRsp& rsp);
    virtual RspInfo reqProductInOut(ProductInOutReq* req, ProductInOutRsp& rsp);

protected:
    explicit SettlementAdapter(const AdapterParams& params);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
