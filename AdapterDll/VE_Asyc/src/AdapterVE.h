#pragma once

#include <VESim/DatabaseClaim.h>
#include <VESim/DbImpl.h>
#include <VESim/SimExchange.h>

#include <QV/Base/Adapter/TradeAdapterEx.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The synchronous twin of the simulated exchange: every check, fill and booking happens
// inside the host's call, against "config/AdapterVEAsyc.db" under the working folder. No
// threads and no lock of its own: the host calls one adapter from one thread at a time.
class AdapterVE_TradeEx : public TradeAdapterEx {
public:
    // Null (with the reason in `error`) when the multiplier or price file is unreadable.
    static boost::shared_ptr<AdapterVE_TradeEx> create(const AdapterParams& params, std::string& error);
    ~AdapterVE_TradeEx() override;

    int start() override;
    int stop() override;
    int join() override;
    RspInfo login(UserInfo* user) override;
    RspInfo reqOrderInsert(OrderInsertEx* req) override;
    RspInfo reqOrderCancel(OrderCancelEx* req) override;
    RspInfo reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last) override;
    RspInfo reqQryTrade(TradeQryReqEx* req, std::list<TradeQryRspEx>& rows, bool& last) override;
    RspInfo reqQryPosition(PositionQryReqEx* req, std::list<PositionQryRspEx>& rows, bool& last) override;
    RspInfo reqQryTradingAccount(AccountQryReqEx* req, std::list<AccountQryRspEx>& rows) override;
    RspInfo reqQryBankInfo(BankInfoQryReq*, std::list<BankInfoQryRsp>&) override;
    RspInfo reqBankTransfer(BankTransferReq*, BankTransferRsp&) override;
    RspInfo reqQryBankTransfer(BankTransferQryReq*, std::list<BankTransferQryRsp>&, bool&) override;
    RspInfo reqQrySettlement(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&) override;
    RspInfo reqQryDelivery(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&) override;
    RspInfo reqQryNewStockList(NewStockListQryReq*, std::list<NewStockListQryRsp>&) override;
    RspInfo reqQryNewStockQuota(NewStockQuotaQryReq*, std::list<NewStockQuotaQryRsp>&) override;
    RspInfo reqQryNewStockMatch(NewStockMatchQryReq*, std::list<NewStockMatchQryRsp>&) override;
    RspInfo reqQryNewStockHit(NewStockHitQryReq*, std::list<NewStockHitQryRsp>&) override;
    RspInfo reqCollateralTransfer(CollateralTransferReq*, CollateralTransferRsp&) override;
    RspInfo reqQryMaxBuyCount(MaxBuyCountQryReq*, MaxBuyCountQryRsp&) override;
    RspInfo reqRepayment(RepaymentReq*, RepaymentRsp&) override;

private:
    explicit AdapterVE_TradeEx(const AdapterParams& params);
    int init(std::string& error);
    RspInfo result(int errorID, const std::string& message);
    std::string dayCondition(const QryRange& range, const char* dayColumn, const char* refColumn,
                             const std::string& orderSysRef, QV::Base::Persistence::SqlValues& args) const;

    std::string m_adapterName;
    RspInfo m_rspInfo{};
    std::unique_ptr<QV::AdapterDll::VESim::DatabaseClaim> m_claim; // outlives m_db
    QV::AdapterDll::VESim::DbImpl m_db;
    std::unique_ptr<QV::AdapterDll::VESim::SimExchange> m_sim;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
