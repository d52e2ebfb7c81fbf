#include "AdapterVE.h"

#include <VESim/DatabaseClaim.h>
#include <VESim/SimSetup.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using namespace QV::AdapterDll::VESim;

namespace {

RspInfo noSupport()
{
    RspInfo info{};
    info.m_errorID = -1;
    setText(info.m_errorMsg, "No support");
    return info;
}

} // namespace

AdapterVE_TradeEx::AdapterVE_TradeEx(const AdapterParams& params)
    : TradeAdapterEx(params), m_adapterName(params.m_adapterID), m_db(DbImpl::Layout::VEAsyc)
{
}

AdapterVE_TradeEx::~AdapterVE_TradeEx() = default;

boost::shared_ptr<AdapterVE_TradeEx> AdapterVE_TradeEx::create(const AdapterParams& params, std::string& error)
{
    boost::shared_ptr<AdapterVE_TradeEx> adapter(new AdapterVE_TradeEx(params));
    if (adapter->init(error) != 0) return {};
    return adapter;
}

int AdapterVE_TradeEx::init(std::string& error)
{
    SimSettings settings;
    settings.adapterName = m_adapterName;
    settings.userID = m_params.m_userID;
    settings.investorID = m_params.m_investorID;
    settings.partial = PartialRule::TradeHalfUnits;
    settings.keepDetails = false;
    settings.firstOrderNumber = 1;
    settings.firstTradeNumber = 0;
    m_sim = std::make_unique<SimExchange>(settings, m_db);
    m_sim->setSession(0, 0);

    // An adapter that cannot store what it books is not created: it would take orders and lose them.
    const std::string folder = workingFolder();
    if (openClaimedDatabase(m_db, folder + "/config/AdapterVEAsyc.db", m_adapterName, m_claim, error) != 0) {
        QV_LOG_ERROR("", "AdapterID %s: %s", m_adapterName.c_str(), error.c_str());
        return -1;
    }
    // The rules and the multipliers come from the same settings as the signal-based twin's,
    // so that valid orders are accepted.
    if (setUpSimulator(*m_sim, m_params.m_userProductInfo, folder, error) != 0) return -1;
    return 0;
}

RspInfo AdapterVE_TradeEx::result(int errorID, const std::string& message)
{
    m_rspInfo.m_errorID = errorID;
    setText(m_rspInfo.m_errorMsg, message);
    return m_rspInfo;
}

int AdapterVE_TradeEx::start()
{
    m_status = Online;
    return 0;
}

int AdapterVE_TradeEx::stop()
{
    m_status = Initial;
    return 0;
}

int AdapterVE_TradeEx::join() { return m_status == Online ? -1 : 0; }

RspInfo AdapterVE_TradeEx::login(UserInfo* user)
{
    // The user and the account must both be the configured ones.
    if (user == nullptr || textOf(user->m_userID) != m_params.m_userID ||
        textOf(user->m_accountID) != m_params.m_investorID)
        return result(-1, "login failed");
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqOrderInsert(OrderInsertEx* req)
{
    if (req == nullptr) return result(-1, "order insert failed");
    const int status = m_sim->matchStatus(textOf(req->m_instrumentKey.m_instrumentID));
    if (status == 0 || status == static_cast<int>(OrderStatus::Error)) return result(-1, "order insert failed");
    if (textOf(req->m_accountID) != m_params.m_investorID) {
        QV_LOG_INFO("", "accountID not match");
        return result(-1, "account info error");
    }
    SimResult outcome = m_sim->placeOrder(static_cast<const OrderInsert&>(*req), status);
    if (outcome.error != SimResult::OK) {
        QV_LOG_INFO("", "%s", outcome.message.c_str());
        return result(-1, outcome.message);
    }
    const OrderInsert& stamped = outcome.report.m_orderInsert;
    req->m_frontID = stamped.m_frontID;
    req->m_sessionID = stamped.m_sessionID;
    req->m_insertTime = stamped.m_insertTime;
    req->m_tradingDay = stamped.m_tradingDay;
    std::memcpy(req->m_orderSysRef, stamped.m_orderSysRef, sizeof(req->m_orderSysRef));
    if (req->m_orderType != OrderType::Limit) req->m_price = stamped.m_price;
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqOrderCancel(OrderCancelEx* req)
{
    if (req == nullptr) return result(-1, "未找到该报单");
    SimResult outcome = m_sim->cancelOrder(textOf(req->m_orderSysID));
    if (outcome.error == SimResult::NotWorking) return result(-1, "未找到该报单");
    if (outcome.error != SimResult::OK) return result(-1, outcome.message);
    return result(0, std::string());
}

std::string AdapterVE_TradeEx::dayCondition(const QryRange& range, const char* dayColumn, const char* refColumn,
                                            const std::string& orderSysRef, P::SqlValues& args) const
{
    if (!orderSysRef.empty()) {
        args.push_back(orderSysRef);
        return std::string(refColumn) + "=?";
    }
    if (range.m_startDay == 0 && range.m_endDay == 0) {
        args.push_back(m_sim->today());
        return std::string(dayColumn) + "=?";
    }
    if (range.m_startDay != 0 && range.m_endDay != 0) {
        args.push_back(range.m_startDay);
        args.push_back(range.m_endDay);
        return std::string(dayColumn) + " between ? and ?";
    }
    return {};
}

RspInfo AdapterVE_TradeEx::reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool&)
{
    const char* notFound = "数据库中未发现满足条件的报单";
    if (req == nullptr) return result(-1, notFound);
    P::SqlValues args{m_params.m_investorID};
    std::string where = dayCondition(req->m_qryRange, "tradingDay", "orderSysRef", textOf(req->m_orderSysRef), args);
    const char* statuses = req->m_queryFlag == 1 ? "status in (0,1,2,3,4)" : "status in (6,7,8,10)";
    where = "accountID=? and " + (where.empty() ? std::string() : where + " and ") + statuses;
    std::vector<OrderRow> found;
    if (m_db.selectInterOrderRtn(where, args, found) != 0 || found.empty()) return result(-1, notFound);
    for (const OrderRow& row : found) {
        OrderQryRspEx rsp{};
        rsp.m_orderRtn = row.rtn;
        rows.push_back(rsp);
    }
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqQryTrade(TradeQryReqEx* req, std::list<TradeQryRspEx>& rows, bool&)
{
    const char* notFound = "数据库中未发现满足条件的成交回报";
    if (req == nullptr) return result(-1, notFound);
    P::SqlValues args{m_params.m_investorID};
    const std::string days =
        dayCondition(req->m_qryRange, "tradingDay", "orderSysRef", textOf(req->m_orderSysRef), args);
    if (days.empty()) return result(-1, notFound);
    std::vector<TradeRow> found;
    if (m_db.selectInterTradeRtn("accountID=? and " + days, args, found) != 0 || found.empty())
        return result(-1, notFound);
    for (const TradeRow& row : found) {
        TradeQryRspEx rsp{};
        rsp.m_tradeRtn = row.rtn;
        rows.push_back(rsp);
    }
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqQryPosition(PositionQryReqEx* req, std::list<PositionQryRspEx>& rows, bool&)
{
    const char* notFound = "数据库中未发现满足条件的持仓";
    if (req == nullptr || req->m_queryFlag == 0) return result(-1, notFound);
    std::vector<PositionRow> found;
    if (m_db.selectPositionStatics("accountID=? and position != 0", {m_params.m_investorID}, found) != 0 ||
        found.empty())
        return result(-1, notFound);
    // A page: rows are counted from 1; posiStr names the first one, rowCount how many.
    const long start = std::strtol(textOf(req->m_posiStr).c_str(), nullptr, 10);
    int appended = 0;
    for (std::size_t i = 0; i < found.size() && appended < req->m_rowCount; ++i) {
        if (static_cast<long>(i + 1) < start) continue;
        PositionQryRspEx rsp{};
        const PositionStatics& p = found[i].pos;
        PositionStaticsEx& x = rsp.m_positionStatics;
        x.m_instrumentKey = p.m_instrumentKey;
        x.m_baseBusiness = p.m_baseBusiness;
        setText(x.m_userID, found[i].userID);
        setText(x.m_accountID, found[i].accountID);
        x.m_tradingDay = p.m_tradingDay;
        x.m_direction = p.m_direction;
        x.m_hedgeFlag = p.m_hedgeFlag;
        x.m_oldPosition = p.m_oldPosition;
        x.m_position = p.m_position;
        x.m_canCloseVol = p.m_canCloseVol;
        x.m_frozenVol = p.m_frozenVol;
        x.m_onRoadVol = p.m_onRoadVol;
        x.m_openCost = p.m_openCost;
        x.m_openPrice = p.m_openPrice;
        x.m_currency = p.m_currency;
        x.m_positionProfit = p.m_positionProfit;
        x.m_instrumentType = p.m_instrumentType;
        x.m_marginValue = p.m_marginValue;
        rows.push_back(rsp);
        ++appended;
    }
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqQryTradingAccount(AccountQryReqEx*, std::list<AccountQryRspEx>& rows)
{
    const AccountInfo* a = m_sim->account();
    if (a == nullptr) return result(-1, "AccountInfo is null");
    AccountQryRspEx x{};
    x.m_baseBusiness = a->m_baseBusiness;
    setText(x.m_userID, m_params.m_userID);
    setText(x.m_accountID, m_params.m_investorID);
    x.m_tradingDay = a->m_tradingDay;
    x.m_preBalance = a->m_preBalance;
    x.m_preMargin = a->m_preMargin;
    x.m_premiumIncome = a->m_premiumIncome;
    x.m_premiumPay = a->m_premiumPay;
    x.m_available = a->m_available;
    x.m_fetch = a->m_fetch;
    x.m_balance = a->m_balance;
    x.m_margin = a->m_margin;
    x.m_closeProfit = a->m_closeProfit;
    x.m_positionProfit = a->m_positionProfit;
    x.m_dynamicRights = a->m_dynamicRights;
    x.m_frozenMoney = a->m_frozenMoney;
    x.m_frozenFee = a->m_frozenFee;
    x.m_fee = a->m_fee;
    x.m_frozenPremium = a->m_frozenPremium;
    x.m_deposit = a->m_deposit;
    x.m_withdraw = a->m_withdraw;
    x.m_currency = a->m_currency;
    x.m_totalMV = a->m_totalMV;
    x.m_stockMV = a->m_stockMV;
    x.m_fundMV = a->m_fundMV;
    x.m_reverseRepoMV = a->m_reverseRepoMV;
    x.m_debt = a->m_debt;
    x.m_exchangeRate = a->m_exchangeRate;
    x.m_marginTradeEnableQuota = a->m_marginTradeEnableQuota;
    x.m_shortSellEnableQuota = a->m_shortSellEnableQuota;
    x.m_marginTradeInterest = a->m_marginTradeInterest;
    x.m_shortSellInterest = a->m_shortSellInterest;
    x.m_shortSellBalance = a->m_shortSellBalance;
    x.m_marginValue = a->m_marginValue;
    rows.push_back(x);
    return result(0, std::string());
}

RspInfo AdapterVE_TradeEx::reqQryBankInfo(BankInfoQryReq*, std::list<BankInfoQryRsp>&) { return noSupport(); }
RspInfo AdapterVE_TradeEx::reqBankTransfer(BankTransferReq*, BankTransferRsp&) { return noSupport(); }
RspInfo AdapterVE_TradeEx::reqQryBankTransfer(BankTransferQryReq*, std::list<BankTransferQryRsp>&, bool&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQrySettlement(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQryDelivery(SettlementQryReq*, std::list<SettlementQryRsp>&, bool&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQryNewStockList(NewStockListQryReq*, std::list<NewStockListQryRsp>&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQryNewStockQuota(NewStockQuotaQryReq*, std::list<NewStockQuotaQryRsp>&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQryNewStockMatch(NewStockMatchQryReq*, std::list<NewStockMatchQryRsp>&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqQryNewStockHit(NewStockHitQryReq*, std::list<NewStockHitQryRsp>&)
{
    return noSupport();
}
RspInfo AdapterVE_TradeEx::reqCollateralTransfer(CollateralTransferReq*, CollateralTransferRsp&) { return noSupport(); }
RspInfo AdapterVE_TradeEx::reqQryMaxBuyCount(MaxBuyCountQryReq*, MaxBuyCountQryRsp&) { return noSupport(); }
RspInfo AdapterVE_TradeEx::reqRepayment(RepaymentReq*, RepaymentRsp&) { return noSupport(); }

boost::shared_ptr<TradeAdapterEx> TradeAdapterEx::createTradeAdapterEx(const AdapterParams& params)
{
    std::string error;
    boost::shared_ptr<AdapterVE_TradeEx> adapter = AdapterVE_TradeEx::create(params, error);
    if (!adapter) {
        std::fprintf(stderr, "adapter %s not created: %s\n", params.m_adapterID.c_str(), error.c_str());
        std::fflush(stderr);
    }
    return adapter;
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapterEx, &QV::Base::Adapter::TradeAdapterEx::createTradeAdapterEx)
