#pragma once

#include <QV/Base/Adapter/Adapter.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <boost/shared_ptr.hpp>

namespace QV {
namespace Base {
namespace Adapter {

// An asynchronous trade adapter: each request returns at once (0 taken, negative refused; -1
// when the plug-in does not support it) and its answer arrives later on the answer signal, with
// the caller's request id in RspInfo::m_requestID. Query answers may come in several calls; the
// last one has isLast true. Signals are raised on the adapter's or its peer's threads and their
// records live only for the call. Requests: any thread; the record is copied before return.
class QV_ADAPTER_API TradeAdapter : public Adapter {
public:
    // Defined by each trade plug-in and exported as "createTradeAdapter".
    QV_ADAPTER_CREATOR static boost::shared_ptr<TradeAdapter> createTradeAdapter(const AdapterParams& params);

    ~TradeAdapter() override;

    // Waits until the adapter's worker threads have ended.
    virtual int join() = 0;

    virtual int reqQryInstrument(const InstrumentQryReq* req, int requestId);
    virtual int reqOrderInsert(const OrderInsert* req, int requestId);
    virtual int reqOrderUpdate(const OrderUpdate* req, int requestId);
    virtual int reqOrderCancel(const OrderCancel* req, int requestId);
    virtual int reqQryOrder(const OrderQryReq* req, int requestId);
    virtual int reqQryTrade(const TradeQryReq* req, int requestId);
    virtual int reqQryTransferSerial(const TransferSerialReq* req, int requestId);
    virtual int reqQryTransferInstrument(const TransferInstrumentReq* req, int requestId);
    virtual int reqQryPosition(const PositionQryReq* req, int requestId);
    virtual int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId);
    virtual int reqQryTradingAccount(const AccountQryReq* req, int requestId);
    virtual int reqQryPortfolio(const AccountQryReq* req, int requestId);
    virtual int reqQrySettlementInfo(const SettlementInfoReq* req, int requestId);
    virtual int reqQryExchange(const ExchangeReq* req, int requestId);
    virtual int reqQryCurrency(const CurrencyReq* req, int requestId);
    virtual int reqQryIPOList(const IPOListQryReq* req, int requestId);
    virtual int reqIPOApply(const IPOApplyReq* req, int requestId);
    virtual int reqIPOCancel(const IPOCancel* req, int requestId);
    virtual int reqQryIPOOrder(const IPOOrderQryReq* req, int requestId);
    virtual int reqChangePassword(const ChangePasswordReq* req, int requestId);
    virtual int reqSetPassword(const ChangePasswordReq* req, int requestId);
    virtual int reqFundTransfer(const FundTransferReq* req, int requestId);
    virtual int reqAuthenticate(const AuthenticateReq* req, int requestId);
    virtual int reqReleaseHoldOrder(const ReleaseHoldOrderReq* req, int requestId);
    virtual int reqSettlementAccount(const SettlementAccountQryReq* req, int requestId);
    virtual int reqIPOUpdate(const IPOUpdate* req, int requestId);
    virtual int reqConditionOrderInsert(const ReqCondOrderInsert* req, int requestId);
    virtual int reqConditionOrderUpdate(const ReqCondOrderUpdate* req, int requestId);
    virtual int reqConditionOrderCancel(const ReqCondOrderCancel* req, int requestId);
    virtual int reqQryConditionOrder(const OrderQryReq* req, int requestId);
    virtual int reqStockLoanOrderInsert(const ReqStockLoanOrderInsert* req, int requestId);
    virtual int reqStockLoanOrderCancel(const ReqStockLoanOrderCancel* req, int requestId);
    virtual int reqQueryStockLoanOrder(const ReqQueryStockLoanOrder* req, int requestId);
    virtual int reqQueryStockLoanTrade(const ReqQueryStockLoanTrade* req, int requestId);
    virtual int reqQueryStockLoanPosition(const ReqQueryStockLoanPosition* req, int requestId);

    boost::signals2::signal<void(const UserLoginRsp*, const RspInfo*)> sigUserLogin;
    boost::signals2::signal<void(const UserLogoutRsp*, const RspInfo*)> sigUserLogout;
    boost::signals2::signal<void(const OrderInsert*, const RspInfo*)> sigOrderInsert;
    boost::signals2::signal<void(const OrderUpdate*, const RspInfo*)> sigOrderUpdate;
    boost::signals2::signal<void(const OrderCancel*, const RspInfo*)> sigOrderCancel;
    boost::signals2::signal<void(const OrderRtn*)> sigOrderRtn;
    boost::signals2::signal<void(const TradeRtn*)> sigTradeRtn;
    boost::signals2::signal<void(const OrderQryRsp*, const RspInfo*, bool)> sigQryOrder;
    boost::signals2::signal<void(const TradeQryRsp*, const RspInfo*, bool)> sigQryTrade;
    boost::signals2::signal<void(const PositionQryRsp*, const RspInfo*, bool)> sigQryPosition;
    boost::signals2::signal<void(const PositionDetailsQryRsp*, const RspInfo*, bool)> sigQryPositionDetails;
    boost::signals2::signal<void(const AccountQryRsp*, const RspInfo*, bool)> sigQryTradingAccount;
    boost::signals2::signal<void(const MarginRate*, const RspInfo*, bool)> sigQryMarginRate;
    boost::signals2::signal<void(const CommissionRate*, const RspInfo*, bool)> sigQryCommissionRate;
    boost::signals2::signal<void(const SettlementInfoRsp*, const RspInfo*)> sigQrySettlementInfo;
    boost::signals2::signal<void(const ExchangeRsp*, const RspInfo*)> sigQryExchange;
    boost::signals2::signal<void(const CurrencyRsp*, const RspInfo*)> sigQryCurrency;
    boost::signals2::signal<void(const IPOListQryRsp*, const RspInfo*, bool)> sigQryIPOList;
    boost::signals2::signal<void(const IPOApplyRsp*, const RspInfo*)> sigIPOApply;
    boost::signals2::signal<void(const IPOCancel*, const RspInfo*)> sigIPOCancel;
    boost::signals2::signal<void(const IPOUpdate*, const RspInfo*)> sigIPOUpdate;
    boost::signals2::signal<void(const IPOOrderQryRsp*, const RspInfo*, bool)> sigQryIPOOrder;
    boost::signals2::signal<void(const ChangePasswordRsp*, const RspInfo*)> sigChangePassword;
    boost::signals2::signal<void(const ChangePasswordRsp*, const RspInfo*)> sigSetPassword;
    boost::signals2::signal<void(const FundTransferRsp*, const RspInfo*)> sigFundTransfer;
    boost::signals2::signal<void(const TransferSerialRsp*, const RspInfo*, bool)> sigQryTransferSerial;
    boost::signals2::signal<void(const TransferInstrumentRsp*, const RspInfo*, bool)> sigQryTransferInstrument;
    boost::signals2::signal<void(const AuthenticateRsp*, const RspInfo*)> sigAuthenticate;
    boost::signals2::signal<void(const ReleaseHoldOrderRsp*, const RspInfo*, bool)> sigReleaseHoldOrder;
    boost::signals2::signal<void(const SettlementAccountQryRsp*, const RspInfo*, bool)> sigQrySettlementAccount;
    boost::signals2::signal<void(const TransferSerialRsp*)> sigTransferSerialRtn;
    boost::signals2::signal<void(const TransferInstrumentRsp*)> sigTransferInstrumentRtn;
    boost::signals2::signal<void(const RspCondOrderInsert*, const RspInfo*)> sigCondOrderInsert;
    boost::signals2::signal<void(const RspCondOrderCancel*, const RspInfo*)> sigCondOrderUpdate;
    boost::signals2::signal<void(const RspCondOrderCancel*, const RspInfo*)> sigCondOrderCancel;
    boost::signals2::signal<void(const CondOrderRtn*)> sigCondOrderRtn;
    boost::signals2::signal<void(const CondOrderQryRsp*, const RspInfo*, bool)> sigQryCondOrder;
    boost::signals2::signal<void(const IPOOrderQryRsp*)> sigIPOOrderRtn;
    boost::signals2::signal<void(const RespStockLoanOrderInsert*, const RspInfo*, bool)> sigStockLoanOrderInsert;
    boost::signals2::signal<void(const RespStockLoanOrderCancel*, const RspInfo*, bool)> sigStockLoanOrderCancel;
    boost::signals2::signal<void(const StockLoanOrder*, const RspInfo*, bool)> sigQryStockLoanOrder;
    boost::signals2::signal<void(const StockLoanTrade*, const RspInfo*, bool)> sigQryStockLoanTrade;
    boost::signals2::signal<void(const StockLoanPosition*, const RspInfo*, bool)> sigQryStockLoanPosition;
    boost::signals2::signal<void(const StockLoanOrder*)> sigStockLoanOrderRtn;
    boost::signals2::signal<void(const StockLoanTrade*)> sigStockLoanTradeRtn;
    boost::signals2::signal<void(const StockLoanPosition*)> sigStockLoanPositionRtn;

protected:
    explicit TradeAdapter(const AdapterParams& params);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
