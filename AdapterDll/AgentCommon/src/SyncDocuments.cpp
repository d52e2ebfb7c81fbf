#include <QV/Agent/SyncDocuments.h>

#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

using K = AgentFieldKind;

// Offsets in records with base classes (offsetof is not for those): measured on a zeroed object.
template <class T, class M>
std::size_t off(M T::*member)
{
    static const T probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                    reinterpret_cast<const char*>(&probe));
}
template <class T, class B>
std::size_t baseOff()
{
    static const T probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(static_cast<const B*>(&probe)) -
                                    reinterpret_cast<const char*>(&probe));
}

struct Builder {
    std::vector<AgentFieldDesc> f;
    Builder& i32(const char* key, std::size_t o) { f.push_back({key, K::Int32, o, 4, 0, nullptr, false}); return *this; }
    Builder& i64(const char* key, std::size_t o) { f.push_back({key, K::Int64, o, 8, 0, nullptr, false}); return *this; }
    Builder& boolean(const char* key, std::size_t o) { f.push_back({key, K::Bool, o, 1, 0, nullptr, false}); return *this; }
    Builder& list(const char* key, std::size_t o, K kind) { f.push_back({key, kind, o, 0, 0, nullptr, false}); return *this; }
    Builder& dbl(const char* key, std::size_t o) { f.push_back({key, K::Double, o, 8, 0, nullptr, false}); return *this; }
    Builder& txt(const char* key, std::size_t o, std::size_t size, bool secret = false)
    {
        f.push_back({key, K::Text, o, size, size, nullptr, secret});
        return *this;
    }
    Builder& rec(const char* key, std::size_t o, const AgentRecordDesc& d)
    {
        f.push_back({key, K::Nested, o, 0, 0, &d, false});
        return *this;
    }
    // Another record's members, written flat at `shift`.
    Builder& flat(const AgentRecordDesc& d, std::size_t shift)
    {
        for (std::size_t i = 0; i < d.count; ++i) {
            AgentFieldDesc x = d.fields[i];
            x.offset += shift;
            f.push_back(x);
        }
        return *this;
    }
};

#define TXT(T, m) txt(#m, off(&T::m), sizeof(T::m))
#define SECRET(T, m) txt(#m, off(&T::m), sizeof(T::m), true)
#define I32(T, m) i32(#m, off(&T::m))
#define DBL(T, m) dbl(#m, off(&T::m))
#define I64(T, m) i64(#m, off(&T::m))
#define BOOL(T, m) boolean(#m, off(&T::m))

struct Table {
    std::vector<Builder> builders;
    std::vector<AgentRecordDesc> descs;
    Table() : builders(static_cast<std::size_t>(SyncRecord::Count)), descs(static_cast<std::size_t>(SyncRecord::Count))
    {
        auto b = [this](SyncRecord r) -> Builder& { return builders[static_cast<std::size_t>(r)]; };
        auto d = [this](SyncRecord r) -> const AgentRecordDesc& { return descs[static_cast<std::size_t>(r)]; };
        auto done = [this](SyncRecord r, const char* name) {
            auto& bl = builders[static_cast<std::size_t>(r)];
            descs[static_cast<std::size_t>(r)] = AgentRecordDesc{name, bl.f.data(), bl.f.size(), 0, -1, -1};
        };
        // Records of the asynchronous protocol that travel unchanged.
        descs[static_cast<std::size_t>(SyncRecord::InstrumentKey)] = agentRecordDesc(AgentRecord::InstrumentKey);
        descs[static_cast<std::size_t>(SyncRecord::RspInfo)] = agentRecordDesc(AgentRecord::RspInfo);
        const AgentRecordDesc& ik = d(SyncRecord::InstrumentKey);

        b(SyncRecord::ClientDevice)
            .TXT(ClientDevice, m_platform).TXT(ClientDevice, m_model).TXT(ClientDevice, m_os)
            .TXT(ClientDevice, m_mac).TXT(ClientDevice, m_ip).TXT(ClientDevice, m_mno).TXT(ClientDevice, m_pid);
        done(SyncRecord::ClientDevice, "DeviceInfo");
        b(SyncRecord::UserInfo)
            .TXT(UserInfo, m_userID).TXT(UserInfo, m_accountID).SECRET(UserInfo, m_password)
            .TXT(UserInfo, m_tradeAdapter).TXT(UserInfo, m_operWay).TXT(UserInfo, m_type)
            .rec("m_hua", off(&UserInfo::m_hua), d(SyncRecord::ClientDevice));
        done(SyncRecord::UserInfo, "UserInfo");
        const AgentRecordDesc& user = d(SyncRecord::UserInfo);
        b(SyncRecord::QryRange)
            .I32(QryRange, m_startDay).I32(QryRange, m_endDay).TXT(QryRange, m_posiStr).I32(QryRange, m_rowCount);
        done(SyncRecord::QryRange, "QryRange");

        b(SyncRecord::UserLoginReqEx)
            .txt("m_userID", baseOff<UserLoginReqEx, UserAccount>() + off(&UserAccount::m_userID), 32)
            .txt("m_accountID", baseOff<UserLoginReqEx, UserAccount>() + off(&UserAccount::m_accountID), 32)
            .flat(agentRecordDesc(AgentRecord::UserLoginReq), baseOff<UserLoginReqEx, UserLoginReq>())
            .rec("m_user", off(&UserLoginReqEx::m_user), user);
        done(SyncRecord::UserLoginReqEx, "UserLoginReqEx");
        b(SyncRecord::UserLoginRspEx)
            .TXT(UserLoginRspEx, m_userID).TXT(UserLoginRspEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::UserLoginRsp), baseOff<UserLoginRspEx, UserLoginRsp>())
            .rec("m_user", off(&UserLoginRspEx::m_user), user);
        done(SyncRecord::UserLoginRspEx, "UserLoginRspEx");

        const std::size_t oi = baseOff<OrderInsertEx, OrderInsert>();
        b(SyncRecord::OrderInsertEx)
            .TXT(OrderInsertEx, m_userID).TXT(OrderInsertEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::OrderInsert), oi)
            .i32("m_inputWay", oi + off(&OrderInsert::m_inputWay))
            .i32("m_extraType", oi + off(&OrderInsert::m_extraType))
            .i32("m_destinationID", oi + off(&OrderInsert::m_destinationID))
            .txt("m_bcan", oi + off(&OrderInsert::m_bcan), sizeof(OrderInsert::m_bcan))
            .txt("m_deviceInfo", oi + off(&OrderInsert::m_deviceInfo), sizeof(OrderInsert::m_deviceInfo))
            .dbl("m_bigVolume", oi + off(&OrderInsert::m_bigVolume))
            .dbl("m_tmp1", oi + off(&OrderInsert::m_tmp1))
            .dbl("m_tmp2", oi + off(&OrderInsert::m_tmp2))
            .dbl("m_tmp3", oi + off(&OrderInsert::m_tmp3))
            .rec("m_user", off(&OrderInsertEx::m_user), user);
        done(SyncRecord::OrderInsertEx, "OrderInsertEx");

        const std::size_t ou = baseOff<OrderUpdateEx, OrderUpdate>();
        b(SyncRecord::OrderUpdateEx)
            .TXT(OrderUpdateEx, m_userID).TXT(OrderUpdateEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::OrderUpdate), ou)
            .txt("m_deviceInfo", ou + off(&OrderUpdate::m_deviceInfo), sizeof(OrderUpdate::m_deviceInfo))
            .dbl("m_bigVolume", ou + off(&OrderUpdate::m_bigVolume))
            .dbl("m_tmp1", ou + off(&OrderUpdate::m_tmp1))
            .rec("m_user", off(&OrderUpdateEx::m_user), user);
        done(SyncRecord::OrderUpdateEx, "OrderUpdateEx");

        const std::size_t oc = baseOff<OrderCancelEx, OrderCancel>();
        b(SyncRecord::OrderCancelEx)
            .TXT(OrderCancelEx, m_userID).TXT(OrderCancelEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::OrderCancel), oc)
            .txt("m_deviceInfo", oc + off(&OrderCancel::m_deviceInfo), sizeof(OrderCancel::m_deviceInfo))
            .rec("m_user", off(&OrderCancelEx::m_user), user);
        done(SyncRecord::OrderCancelEx, "OrderCancelEx");

        // The order of a report, as the agent writes it in query rows: an OrderInsert at
        // offset 0 (the report's own), without the identity and the user.
        b(SyncRecord::OrderInsertReduced)
            .flat(agentRecordDesc(AgentRecord::OrderInsert), 0)
            .I32(OrderInsert, m_inputWay).I32(OrderInsert, m_extraType).I32(OrderInsert, m_destinationID)
            .TXT(OrderInsert, m_bcan).TXT(OrderInsert, m_deviceInfo).DBL(OrderInsert, m_bigVolume)
            .DBL(OrderInsert, m_tmp1).DBL(OrderInsert, m_tmp2).DBL(OrderInsert, m_tmp3);
        done(SyncRecord::OrderInsertReduced, "OrderInsert");
        const AgentRecordDesc& reduced = d(SyncRecord::OrderInsertReduced);
        b(SyncRecord::OrderRtnEx)
            .rec("m_orderInsert", off(&OrderRtn::m_orderInsert), reduced)
            .I32(OrderRtn, m_remainVolume).I32(OrderRtn, m_tradeVolume).I32(OrderRtn, m_tradeVolumeOne)
            .DBL(OrderRtn, m_tradePrice).I32(OrderRtn, m_status).I32(OrderRtn, m_updateTime)
            .DBL(OrderRtn, m_averageFilledPrice).TXT(OrderRtn, m_statusInfo).TXT(OrderRtn, m_conditionContext)
            .TXT(OrderRtn, m_instrumentName).I32(OrderRtn, m_tmp1).I32(OrderRtn, m_tmp2)
            .DBL(OrderRtn, m_tmp3).DBL(OrderRtn, m_tmp4).DBL(OrderRtn, m_tmp5).DBL(OrderRtn, m_tmp6)
            .DBL(OrderRtn, m_tmp7).DBL(OrderRtn, m_tmp8).DBL(OrderRtn, m_tmp9).DBL(OrderRtn, m_tmp10);
        done(SyncRecord::OrderRtnEx, "OrderRtnEx");
        b(SyncRecord::TradeRtnEx)
            .rec("m_orderInsert", off(&TradeRtn::m_orderInsert), reduced)
            .DBL(TradeRtn, m_tradePrice).I32(TradeRtn, m_tradeVolume).TXT(TradeRtn, m_tradeID)
            .I32(TradeRtn, m_tradeDay).I32(TradeRtn, m_tradeTime).TXT(TradeRtn, m_counterpartyBrokerID)
            .TXT(TradeRtn, m_secondaryOrderID).TXT(TradeRtn, m_secondaryTradeID).I32(TradeRtn, m_destinationID)
            .TXT(TradeRtn, m_instrumentName).I32(TradeRtn, m_tmp1).I32(TradeRtn, m_tmp2)
            .DBL(TradeRtn, m_tmp3).DBL(TradeRtn, m_tmp4).DBL(TradeRtn, m_tmp5).DBL(TradeRtn, m_tmp6)
            .DBL(TradeRtn, m_tmp7).DBL(TradeRtn, m_tmp8).DBL(TradeRtn, m_tmp9).DBL(TradeRtn, m_tmp10);
        done(SyncRecord::TradeRtnEx, "TradeRtnEx");

        b(SyncRecord::OrderQryReqEx)
            .rec("m_user", off(&OrderQryReqEx::m_user), user)
            .rec("m_qryRange", off(&OrderQryReqEx::m_qryRange), d(SyncRecord::QryRange))
            .TXT(OrderQryReqEx, m_orderSysRef).I32(OrderQryReqEx, m_queryFlag);
        done(SyncRecord::OrderQryReqEx, "OrderQryReqEx");
        b(SyncRecord::OrderQryRspEx)
            .TXT(OrderQryRspEx, m_posiStr)
            .rec("m_orderRtn", off(&OrderQryRspEx::m_orderRtn), d(SyncRecord::OrderRtnEx))
            .DBL(OrderQryRspEx, m_fee);
        done(SyncRecord::OrderQryRspEx, "OrderQryRspEx");
        b(SyncRecord::TradeQryReqEx)
            .rec("m_user", off(&TradeQryReqEx::m_user), user)
            .rec("m_qryRange", off(&TradeQryReqEx::m_qryRange), d(SyncRecord::QryRange))
            .TXT(TradeQryReqEx, m_orderSysRef).I32(TradeQryReqEx, m_queryFlag).I32(TradeQryReqEx, m_tradeMode);
        done(SyncRecord::TradeQryReqEx, "TradeQryReqEx");
        b(SyncRecord::TradeQryRspEx)
            .TXT(TradeQryRspEx, m_posiStr)
            .rec("m_tradeRtn", off(&TradeQryRspEx::m_tradeRtn), d(SyncRecord::TradeRtnEx));
        done(SyncRecord::TradeQryRspEx, "TradeQryRspEx");

        b(SyncRecord::PositionQryReqEx)
            .rec("m_user", off(&PositionQryReqEx::m_user), user)
            .TXT(PositionQryReqEx, m_posiStr).I32(PositionQryReqEx, m_rowCount).I32(PositionQryReqEx, m_queryFlag)
            .rec("m_instrumentKey", off(&PositionQryReqEx::m_instrumentKey), ik)
            .I32(PositionQryReqEx, m_positionType);
        done(SyncRecord::PositionQryReqEx, "PositionQryReqEx");
        // "m_baseBusiness" is the record's own user and account texts.
        b(SyncRecord::BaseBusinessOfPosition).TXT(PositionStaticsEx, m_userID).TXT(PositionStaticsEx, m_accountID);
        done(SyncRecord::BaseBusinessOfPosition, "BaseBusiness");
        b(SyncRecord::PositionStaticsEx)
            .rec("m_instrumentKey", off(&PositionStaticsEx::m_instrumentKey), ik)
            .rec("m_baseBusiness", 0, d(SyncRecord::BaseBusinessOfPosition))
            .I32(PositionStaticsEx, m_tradingDay).I32(PositionStaticsEx, m_direction).I32(PositionStaticsEx, m_hedgeFlag)
            .I32(PositionStaticsEx, m_oldPosition).I32(PositionStaticsEx, m_position)
            .I32(PositionStaticsEx, m_canCloseVol).I32(PositionStaticsEx, m_frozenVol).I32(PositionStaticsEx, m_onRoadVol)
            .DBL(PositionStaticsEx, m_openCost).DBL(PositionStaticsEx, m_openPrice).I32(PositionStaticsEx, m_currency)
            .DBL(PositionStaticsEx, m_positionProfit).I32(PositionStaticsEx, m_instrumentType)
            .DBL(PositionStaticsEx, m_marginValue)
            .DBL(PositionStaticsEx, m_tmp1).DBL(PositionStaticsEx, m_tmp2).DBL(PositionStaticsEx, m_tmp3)
            .DBL(PositionStaticsEx, m_tmp4).DBL(PositionStaticsEx, m_tmp5).DBL(PositionStaticsEx, m_tmp6)
            .TXT(PositionStaticsEx, m_instrumentName).I32(PositionStaticsEx, m_tmp7).I32(PositionStaticsEx, m_tmp8)
            .DBL(PositionStaticsEx, m_tmp9).DBL(PositionStaticsEx, m_tmp10).DBL(PositionStaticsEx, m_tmp11)
            .DBL(PositionStaticsEx, m_tmp12).DBL(PositionStaticsEx, m_tmp13).DBL(PositionStaticsEx, m_tmp14)
            .DBL(PositionStaticsEx, m_tmp15).DBL(PositionStaticsEx, m_tmp16)
            .I32(PositionStaticsEx, m_tmp17).I32(PositionStaticsEx, m_tmp18).I32(PositionStaticsEx, m_tmp19)
            .I32(PositionStaticsEx, m_tmp20)
            .rec("m_user", off(&PositionStaticsEx::m_user), user);
        done(SyncRecord::PositionStaticsEx, "PositionStaticsEx");
        b(SyncRecord::PositionQryRspEx)
            .TXT(PositionQryRspEx, m_posiStr)
            .rec("m_positionStatics", off(&PositionQryRspEx::m_positionStatics), d(SyncRecord::PositionStaticsEx));
        done(SyncRecord::PositionQryRspEx, "PositionQryRspEx");

        b(SyncRecord::AccountQryReqEx).rec("m_user", off(&AccountQryReqEx::m_user), user);
        done(SyncRecord::AccountQryReqEx, "AccountQryReqEx");
        b(SyncRecord::BaseBusinessOfAccount).TXT(AccountQryRspEx, m_userID).TXT(AccountQryRspEx, m_accountID);
        done(SyncRecord::BaseBusinessOfAccount, "BaseBusiness");
        // The account row keeps the members of its "m_accountInfo" document flat.
        b(SyncRecord::AccountInfoEx)
            .rec("m_baseBusiness", 0, d(SyncRecord::BaseBusinessOfAccount))
            .I32(AccountQryRspEx, m_tradingDay).DBL(AccountQryRspEx, m_preBalance).DBL(AccountQryRspEx, m_preMargin)
            .DBL(AccountQryRspEx, m_premiumIncome).DBL(AccountQryRspEx, m_premiumPay).DBL(AccountQryRspEx, m_available)
            .DBL(AccountQryRspEx, m_fetch).DBL(AccountQryRspEx, m_balance).DBL(AccountQryRspEx, m_margin)
            .DBL(AccountQryRspEx, m_closeProfit).DBL(AccountQryRspEx, m_positionProfit)
            .DBL(AccountQryRspEx, m_dynamicRights).DBL(AccountQryRspEx, m_frozenMoney).DBL(AccountQryRspEx, m_frozenFee)
            .DBL(AccountQryRspEx, m_fee).DBL(AccountQryRspEx, m_frozenPremium).DBL(AccountQryRspEx, m_deposit)
            .DBL(AccountQryRspEx, m_withdraw).I32(AccountQryRspEx, m_currency).DBL(AccountQryRspEx, m_totalMV)
            .DBL(AccountQryRspEx, m_stockMV).DBL(AccountQryRspEx, m_fundMV).DBL(AccountQryRspEx, m_reverseRepoMV)
            .DBL(AccountQryRspEx, m_debt).DBL(AccountQryRspEx, m_exchangeRate)
            .DBL(AccountQryRspEx, m_marginTradeEnableQuota).DBL(AccountQryRspEx, m_shortSellEnableQuota)
            .DBL(AccountQryRspEx, m_marginTradeInterest).DBL(AccountQryRspEx, m_shortSellInterest)
            .DBL(AccountQryRspEx, m_shortSellBalance).DBL(AccountQryRspEx, m_marginValue)
            .I32(AccountQryRspEx, m_t0Count).DBL(AccountQryRspEx, m_todayProfit)
            .DBL(AccountQryRspEx, m_tmp1).DBL(AccountQryRspEx, m_tmp2).DBL(AccountQryRspEx, m_tmp3)
            .DBL(AccountQryRspEx, m_tmp4).DBL(AccountQryRspEx, m_tmp5).DBL(AccountQryRspEx, m_tmp6)
            .DBL(AccountQryRspEx, m_tmp7).DBL(AccountQryRspEx, m_tmp8).DBL(AccountQryRspEx, m_tmp9)
            .DBL(AccountQryRspEx, m_tmp10).DBL(AccountQryRspEx, m_tmp11).DBL(AccountQryRspEx, m_tmp12)
            .DBL(AccountQryRspEx, m_tmp13).DBL(AccountQryRspEx, m_tmp14).DBL(AccountQryRspEx, m_tmp15)
            .DBL(AccountQryRspEx, m_tmp16).DBL(AccountQryRspEx, m_tmp17).DBL(AccountQryRspEx, m_tmp18)
            .DBL(AccountQryRspEx, m_tmp19)
            .rec("m_user", off(&AccountQryRspEx::m_user), user);
        done(SyncRecord::AccountInfoEx, "AccountInfo");
        b(SyncRecord::AccountQryRspEx).rec("m_accountInfo", 0, d(SyncRecord::AccountInfoEx));
        done(SyncRecord::AccountQryRspEx, "AccountQryRspEx");

        b(SyncRecord::BankInfoQryReq).rec("m_user", off(&BankInfoQryReq::m_user), user);
        done(SyncRecord::BankInfoQryReq, "BankInfoQryReq");
        b(SyncRecord::BankInfoQryRsp)
            .TXT(BankInfoQryRsp, m_bankName).TXT(BankInfoQryRsp, m_bankCode).I32(BankInfoQryRsp, m_currency)
            .TXT(BankInfoQryRsp, m_navAccount).TXT(BankInfoQryRsp, m_bankAccount);
        done(SyncRecord::BankInfoQryRsp, "BankInfoQryRsp");
        b(SyncRecord::BankTransferQryReq)
            .rec("m_user", off(&BankTransferQryReq::m_user), user)
            .I32(BankTransferQryReq, m_currency).I32(BankTransferQryReq, m_startDate).I32(BankTransferQryReq, m_endDate)
            .I32(BankTransferQryReq, m_type).TXT(BankTransferQryReq, m_posiStr);
        done(SyncRecord::BankTransferQryReq, "BankTransferQryReq");
        b(SyncRecord::BankTransferQryRsp)
            .I32(BankTransferQryRsp, m_operDate).I32(BankTransferQryRsp, m_operTime).I32(BankTransferQryRsp, m_sno)
            .DBL(BankTransferQryRsp, m_fundeffect).DBL(BankTransferQryRsp, m_fundbal)
            .TXT(BankTransferQryRsp, m_status).TXT(BankTransferQryRsp, m_posiStr);
        done(SyncRecord::BankTransferQryRsp, "BankTransferQryRsp");
        b(SyncRecord::BankTransferReq)
            .rec("m_user", off(&BankTransferReq::m_user), user)
            .I32(BankTransferReq, m_currency).SECRET(BankTransferReq, m_fundpwd).TXT(BankTransferReq, m_bankCode)
            .SECRET(BankTransferReq, m_bankpwd).I32(BankTransferReq, m_bankTrantype).DBL(BankTransferReq, m_tranamt)
            .TXT(BankTransferReq, m_navAccount).TXT(BankTransferReq, m_bankAccount);
        done(SyncRecord::BankTransferReq, "BankTransferReq");
        b(SyncRecord::BankTransferRsp).TXT(BankTransferRsp, m_orderSysRef);
        done(SyncRecord::BankTransferRsp, "BankTransferRsp");
        b(SyncRecord::CollateralTransferRsp).TXT(CollateralTransferRsp, m_orderSysRef);
        done(SyncRecord::CollateralTransferRsp, "CollateralTransferRsp");
        b(SyncRecord::RepaymentRsp).TXT(RepaymentRsp, m_orderSysRef);
        done(SyncRecord::RepaymentRsp, "RepaymentRsp");
        // Its last three keys have no "m_".
        b(SyncRecord::CollateralTransferReq)
            .rec("m_user", off(&CollateralTransferReq::m_user), user)
            .rec("m_instrumentKey", off(&CollateralTransferReq::m_instrumentKey), ik)
            .i32("transfer_count", off(&CollateralTransferReq::transfer_count))
            .i32("transfer_type", off(&CollateralTransferReq::transfer_type))
            .dbl("cost_price", off(&CollateralTransferReq::cost_price));
        done(SyncRecord::CollateralTransferReq, "CollateralTransferReq");
        b(SyncRecord::RepaymentReq).rec("m_user", off(&RepaymentReq::m_user), user).DBL(RepaymentReq, m_payment);
        done(SyncRecord::RepaymentReq, "RepaymentReq");

        b(SyncRecord::ChangePasswordReqEx)
            .TXT(ChangePasswordReqEx, m_userID).TXT(ChangePasswordReqEx, m_accountID).I32(ChangePasswordReqEx, m_type)
            .SECRET(ChangePasswordReqEx, m_passwordOld).SECRET(ChangePasswordReqEx, m_passwordNew)
            .rec("m_user", off(&ChangePasswordReqEx::m_user), user);
        done(SyncRecord::ChangePasswordReqEx, "ChangePasswordReqEx");
        b(SyncRecord::ChangePasswordRspEx)
            .TXT(ChangePasswordRspEx, m_userID).TXT(ChangePasswordRspEx, m_accountID)
            .rec("m_user", off(&ChangePasswordRspEx::m_user), user);
        done(SyncRecord::ChangePasswordRspEx, "ChangePasswordRspEx");
        b(SyncRecord::FundTransferReqEx)
            .TXT(FundTransferReqEx, m_userID).TXT(FundTransferReqEx, m_accountID).SECRET(FundTransferReqEx, m_password)
            .I32(FundTransferReqEx, m_currency).I32(FundTransferReqEx, m_dir).DBL(FundTransferReqEx, m_amount)
            .I32(FundTransferReqEx, m_bankID).TXT(FundTransferReqEx, m_bankAccountID)
            .SECRET(FundTransferReqEx, m_bankAccountPassword).TXT(FundTransferReqEx, m_text)
            .rec("m_user", off(&FundTransferReqEx::m_user), user);
        done(SyncRecord::FundTransferReqEx, "FundTransferReqEx");
        b(SyncRecord::FundTransferRspEx)
            .TXT(FundTransferRspEx, m_userID).TXT(FundTransferRspEx, m_accountID)
            .TXT(FundTransferRspEx, m_fundTransferSerialID)
            .rec("m_user", off(&FundTransferRspEx::m_user), user);
        done(SyncRecord::FundTransferRspEx, "FundTransferRspEx");
        b(SyncRecord::MaxBuyCountQryReq)
            .rec("m_user", off(&MaxBuyCountQryReq::m_user), user)
            .rec("m_instrumentKey", off(&MaxBuyCountQryReq::m_instrumentKey), ik)
            .I32(MaxBuyCountQryReq, m_dir).DBL(MaxBuyCountQryReq, m_price);
        done(SyncRecord::MaxBuyCountQryReq, "MaxBuyCountQryReq");
        b(SyncRecord::MaxBuyCountQryRsp).I32(MaxBuyCountQryRsp, m_buyMaxCount);
        done(SyncRecord::MaxBuyCountQryRsp, "MaxBuyCountQryRsp");

        b(SyncRecord::IPOApplyReqEx)
            .TXT(IPOApplyReqEx, m_userID).TXT(IPOApplyReqEx, m_accountID)
            .rec("m_instrumentKey", off(&IPOApplyReqEx::m_instrumentKey), ik)
            .I32(IPOApplyReqEx, m_volume).I32(IPOApplyReqEx, m_type).I32(IPOApplyReqEx, m_marginVolume)
            .DBL(IPOApplyReqEx, m_marginRatio).I32(IPOApplyReqEx, m_orderType).DBL(IPOApplyReqEx, m_amount)
            .TXT(IPOApplyReqEx, m_userOrderID).TXT(IPOApplyReqEx, m_deviceInfo)
            .rec("m_user", off(&IPOApplyReqEx::m_user), user);
        done(SyncRecord::IPOApplyReqEx, "IPOApplyReqEx");
        b(SyncRecord::IPOApplyRspEx)
            .TXT(IPOApplyRspEx, m_userID).TXT(IPOApplyRspEx, m_accountID)
            .rec("m_instrumentKey", off(&IPOApplyRspEx::m_instrumentKey), ik)
            .I32(IPOApplyRspEx, m_volume).I32(IPOApplyRspEx, m_type).I32(IPOApplyRspEx, m_marginVolume)
            .DBL(IPOApplyRspEx, m_applyFee).DBL(IPOApplyRspEx, m_marginRatio).TXT(IPOApplyRspEx, m_orderID)
            .rec("m_user", off(&IPOApplyRspEx::m_user), user);
        done(SyncRecord::IPOApplyRspEx, "IPOApplyRspEx");
        b(SyncRecord::IPOCancelEx)
            .TXT(IPOCancelEx, m_userID).TXT(IPOCancelEx, m_accountID)
            .rec("m_instrumentKey", off(&IPOCancelEx::m_instrumentKey), ik)
            .TXT(IPOCancelEx, m_orderID).TXT(IPOCancelEx, m_userOrderID).TXT(IPOCancelEx, m_deviceInfo)
            .rec("m_user", off(&IPOCancelEx::m_user), user);
        done(SyncRecord::IPOCancelEx, "IPOCancelEx");
        b(SyncRecord::IPOListQryReqEx)
            .TXT(IPOListQryReqEx, m_userID).TXT(IPOListQryReqEx, m_accountID).I32(IPOListQryReqEx, m_startDay)
            .I32(IPOListQryReqEx, m_endDay).TXT(IPOListQryReqEx, m_posiStr).I32(IPOListQryReqEx, m_rowCount)
            .I32(IPOListQryReqEx, m_exchange).I32(IPOListQryReqEx, m_closeDate).I32(IPOListQryReqEx, m_closeTime)
            .rec("m_user", off(&IPOListQryReqEx::m_user), user);
        done(SyncRecord::IPOListQryReqEx, "IPOListQryReqEx");
        b(SyncRecord::IPOListQryRspEx)
            .rec("m_instrumentKey", off(&IPOListQryRspEx::m_instrumentKey), ik)
            .TXT(IPOListQryRspEx, m_instrumentName).I32(IPOListQryRspEx, m_issueType).DBL(IPOListQryRspEx, m_issuePrice)
            .I32(IPOListQryRspEx, m_unit).DBL(IPOListQryRspEx, m_minPrice).DBL(IPOListQryRspEx, m_maxPrice)
            .I32(IPOListQryRspEx, m_minVolume).I32(IPOListQryRspEx, m_maxVolume).DBL(IPOListQryRspEx, m_interestRate)
            .DBL(IPOListQryRspEx, m_ratio).DBL(IPOListQryRspEx, m_applyFee).DBL(IPOListQryRspEx, m_marginApplyFee)
            .I32(IPOListQryRspEx, m_startDate).I32(IPOListQryRspEx, m_endDate).I32(IPOListQryRspEx, m_openDate)
            .I32(IPOListQryRspEx, m_allotDate)
            .list("m_countList", off(&IPOListQryRspEx::m_countList), K::Int32List)
            .list("m_amountList", off(&IPOListQryRspEx::m_amountList), K::DoubleList)
            .TXT(IPOListQryRspEx, m_posiStr).I32(IPOListQryRspEx, m_interestDays)
            .DBL(IPOListQryRspEx, m_maxMarginRate).DBL(IPOListQryRspEx, m_maxLoanAmountApp)
            .DBL(IPOListQryRspEx, m_minLoanAmountApp).I32(IPOListQryRspEx, m_minLoanQty).DBL(IPOListQryRspEx, m_loanFee)
            .BOOL(IPOListQryRspEx, m_suspendMarginLoan).BOOL(IPOListQryRspEx, m_isDisallowedInsert)
            .BOOL(IPOListQryRspEx, m_isDisallowedCancel).BOOL(IPOListQryRspEx, m_isDisallowedMarginInsert)
            .BOOL(IPOListQryRspEx, m_isDisallowedMarginCancel).I32(IPOListQryRspEx, m_paymentDate)
            .I32(IPOListQryRspEx, m_minQty).DBL(IPOListQryRspEx, m_minPlaceingAmount)
            .DBL(IPOListQryRspEx, m_handlingFeeRate).DBL(IPOListQryRspEx, m_placeingHandlingFee)
            .DBL(IPOListQryRspEx, m_tmpLoanFeeMore).I32(IPOListQryRspEx, m_startTime).I32(IPOListQryRspEx, m_endTime)
            .I32(IPOListQryRspEx, m_tmpSplitQty).DBL(IPOListQryRspEx, m_tmpInterestRateMore)
            .rec("m_user", off(&IPOListQryRspEx::m_user), user);
        done(SyncRecord::IPOListQryRspEx, "IPOListQryRspEx");
        b(SyncRecord::IPOOrderQryReqEx)
            .TXT(IPOOrderQryReqEx, m_userID).TXT(IPOOrderQryReqEx, m_accountID).I32(IPOOrderQryReqEx, m_startDay)
            .I32(IPOOrderQryReqEx, m_endDay).TXT(IPOOrderQryReqEx, m_posiStr).I32(IPOOrderQryReqEx, m_rowCount)
            .rec("m_instrumentKey", off(&IPOOrderQryReqEx::m_instrumentKey), ik)
            .TXT(IPOOrderQryReqEx, m_orderID)
            .rec("m_user", off(&IPOOrderQryReqEx::m_user), user);
        done(SyncRecord::IPOOrderQryReqEx, "IPOOrderQryReqEx");
        b(SyncRecord::IPOOrderQryRspEx)
            .TXT(IPOOrderQryRspEx, m_userID).TXT(IPOOrderQryRspEx, m_accountID)
            .rec("m_instrumentKey", off(&IPOOrderQryRspEx::m_instrumentKey), ik)
            .I32(IPOOrderQryRspEx, m_insertDate).I32(IPOOrderQryRspEx, m_hitDate).DBL(IPOOrderQryRspEx, m_payAmt)
            .DBL(IPOOrderQryRspEx, m_marginAmt).I32(IPOOrderQryRspEx, m_hitVolume).I32(IPOOrderQryRspEx, m_volume)
            .I32(IPOOrderQryRspEx, m_type).I32(IPOOrderQryRspEx, m_marginVolume).DBL(IPOOrderQryRspEx, m_applyFee)
            .DBL(IPOOrderQryRspEx, m_tradeFee).DBL(IPOOrderQryRspEx, m_interest).DBL(IPOOrderQryRspEx, m_refundAmt)
            .TXT(IPOOrderQryRspEx, m_posiStr).DBL(IPOOrderQryRspEx, m_interestRate).DBL(IPOOrderQryRspEx, m_loanRate)
            .I32(IPOOrderQryRspEx, m_status).I32(IPOOrderQryRspEx, m_updateDate).I32(IPOOrderQryRspEx, m_updateTime)
            .I32(IPOOrderQryRspEx, m_orderType).I32(IPOOrderQryRspEx, m_execType).DBL(IPOOrderQryRspEx, m_tmp3)
            .DBL(IPOOrderQryRspEx, m_tmp4).DBL(IPOOrderQryRspEx, m_tradePrice).DBL(IPOOrderQryRspEx, m_tmp6)
            .TXT(IPOOrderQryRspEx, m_userOrderID).TXT(IPOOrderQryRspEx, m_orderID)
            .TXT(IPOOrderQryRspEx, m_instrumentName)
            .DBL(IPOOrderQryRspEx, m_tmp7).DBL(IPOOrderQryRspEx, m_tmp8).DBL(IPOOrderQryRspEx, m_tmp9)
            .DBL(IPOOrderQryRspEx, m_tmp10).DBL(IPOOrderQryRspEx, m_tmp11).DBL(IPOOrderQryRspEx, m_tmp12)
            .I32(IPOOrderQryRspEx, m_tmp13).I32(IPOOrderQryRspEx, m_tmp14).I32(IPOOrderQryRspEx, m_tmp15)
            .rec("m_user", off(&IPOOrderQryRspEx::m_user), user);
        done(SyncRecord::IPOOrderQryRspEx, "IPOOrderQryRspEx");

        b(SyncRecord::NewStockListQryReq)
            .rec("m_user", off(&NewStockListQryReq::m_user), user).I32(NewStockListQryReq, m_exchange);
        done(SyncRecord::NewStockListQryReq, "NewStockListQryReq");
        b(SyncRecord::NewStockListQryRsp)
            .rec("m_instrumentKey", off(&NewStockListQryRsp::m_instrumentKey), ik)
            .TXT(NewStockListQryRsp, m_issueType).DBL(NewStockListQryRsp, m_fixPrice).I32(NewStockListQryRsp, m_buyUnit)
            .I32(NewStockListQryRsp, m_minQty).I32(NewStockListQryRsp, m_maxQty);
        done(SyncRecord::NewStockListQryRsp, "NewStockListQryRsp");
        b(SyncRecord::NewStockQuotaQryReq)
            .rec("m_user", off(&NewStockQuotaQryReq::m_user), user).I32(NewStockQuotaQryReq, m_exchange);
        done(SyncRecord::NewStockQuotaQryReq, "NewStockQuotaQryReq");
        b(SyncRecord::NewStockQuotaQryRsp).I32(NewStockQuotaQryRsp, m_exchange).I32(NewStockQuotaQryRsp, m_quantity);
        done(SyncRecord::NewStockQuotaQryRsp, "NewStockQuotaQryRsp");
        b(SyncRecord::NewStockMatchQryReq)
            .rec("m_user", off(&NewStockMatchQryReq::m_user), user)
            .I32(NewStockMatchQryReq, m_startDate).I32(NewStockMatchQryReq, m_endDate).I32(NewStockMatchQryReq, m_count)
            .TXT(NewStockMatchQryReq, m_posiStr);
        done(SyncRecord::NewStockMatchQryReq, "NewStockMatchQryReq");
        b(SyncRecord::NewStockMatchQryRsp)
            .rec("m_instrumentKey", off(&NewStockMatchQryRsp::m_instrumentKey), ik)
            .TXT(NewStockMatchQryRsp, m_posiStr).I32(NewStockMatchQryRsp, m_bizDate).I32(NewStockMatchQryRsp, m_matchQty)
            .TXT(NewStockMatchQryRsp, m_mateNo).I32(NewStockMatchQryRsp, m_orderDate);
        done(SyncRecord::NewStockMatchQryRsp, "NewStockMatchQryRsp");
        // The hit query sends the user alone; the request's other members do not travel.
        b(SyncRecord::NewStockHitQryReq).rec("m_user", off(&NewStockHitQryReq::m_user), user);
        done(SyncRecord::NewStockHitQryReq, "NewStockHitQryReq");
        b(SyncRecord::NewStockHitQryRsp)
            .rec("m_instrumentKey", off(&NewStockHitQryRsp::m_instrumentKey), ik)
            .I32(NewStockHitQryRsp, m_orderDate).I32(NewStockHitQryRsp, m_matchDate).DBL(NewStockHitQryRsp, m_jkamt)
            .I32(NewStockHitQryRsp, m_hitQty).DBL(NewStockHitQryRsp, m_matchPrice).I32(NewStockHitQryRsp, m_giveupQty)
            .TXT(NewStockHitQryRsp, m_status);
        done(SyncRecord::NewStockHitQryRsp, "NewStockHitQryRsp");

        b(SyncRecord::SettlementQryReq)
            .rec("m_user", off(&SettlementQryReq::m_user), user)
            .I32(SettlementQryReq, m_currency).I32(SettlementQryReq, m_startDate).I32(SettlementQryReq, m_endDate)
            .I32(SettlementQryReq, m_count).TXT(SettlementQryReq, m_posiStr);
        done(SyncRecord::SettlementQryReq, "SettlementQryReq");
        b(SyncRecord::SettlementQryRsp)
            .rec("m_instrumentKey", off(&SettlementQryRsp::m_instrumentKey), ik)
            .I32(SettlementQryRsp, m_clearDate).I32(SettlementQryRsp, m_bizDate).I32(SettlementQryRsp, m_orderDate)
            .I32(SettlementQryRsp, m_orderTime).I32(SettlementQryRsp, m_digestID).TXT(SettlementQryRsp, m_digestName)
            .I32(SettlementQryRsp, m_custID).TXT(SettlementQryRsp, m_custName).TXT(SettlementQryRsp, m_orgID)
            .I32(SettlementQryRsp, m_fundID).I32(SettlementQryRsp, m_currency).TXT(SettlementQryRsp, m_secuID)
            .DBL(SettlementQryRsp, m_fundeffect).DBL(SettlementQryRsp, m_fundbal).I32(SettlementQryRsp, m_stkbal)
            .TXT(SettlementQryRsp, m_orderID).TXT(SettlementQryRsp, m_bsFlag).I32(SettlementQryRsp, m_matchQty)
            .DBL(SettlementQryRsp, m_matchPrice).DBL(SettlementQryRsp, m_matchamt).DBL(SettlementQryRsp, m_feeJsxf)
            .DBL(SettlementQryRsp, m_feeSxf).DBL(SettlementQryRsp, m_feeYhs).DBL(SettlementQryRsp, m_feeGhf)
            .DBL(SettlementQryRsp, m_feeQsf).DBL(SettlementQryRsp, m_feeJygf).DBL(SettlementQryRsp, m_feeJsf)
            .DBL(SettlementQryRsp, m_feeZgf).DBL(SettlementQryRsp, m_feeQtf).DBL(SettlementQryRsp, m_feeFront)
            .TXT(SettlementQryRsp, m_bankCode).I64(SettlementQryRsp, m_stkEffect).I64(SettlementQryRsp, m_matchCode)
            .TXT(SettlementQryRsp, m_posiStr);
        done(SyncRecord::SettlementQryRsp, "SettlementQryRsp");

        b(SyncRecord::TransferSerialReqEx)
            .TXT(TransferSerialReqEx, m_userID).TXT(TransferSerialReqEx, m_accountID)
            .I32(TransferSerialReqEx, m_startDay).I32(TransferSerialReqEx, m_endDay)
            .TXT(TransferSerialReqEx, m_posiStr).I32(TransferSerialReqEx, m_rowCount)
            .rec("m_user", off(&TransferSerialReqEx::m_user), user);
        done(SyncRecord::TransferSerialReqEx, "TransferSerialReqEx");
        b(SyncRecord::TransferSerialRspEx)
            .TXT(TransferSerialRspEx, m_userID).TXT(TransferSerialRspEx, m_accountID)
            .TXT(TransferSerialRspEx, m_fundTransferSerialID).TXT(TransferSerialRspEx, m_refTransferID)
            .I32(TransferSerialRspEx, m_tradingDay).I32(TransferSerialRspEx, m_tradingTime)
            .I32(TransferSerialRspEx, m_insertDate).I32(TransferSerialRspEx, m_insertTime)
            .I32(TransferSerialRspEx, m_dir).DBL(TransferSerialRspEx, m_amount).I32(TransferSerialRspEx, m_currency)
            .I32(TransferSerialRspEx, m_transferType).I32(TransferSerialRspEx, m_status)
            .TXT(TransferSerialRspEx, m_posiStr).TXT(TransferSerialRspEx, m_remark)
            .rec("m_user", off(&TransferSerialRspEx::m_user), user);
        done(SyncRecord::TransferSerialRspEx, "TransferSerialRspEx");
        b(SyncRecord::ReleaseHoldOrderReqEx)
            .TXT(ReleaseHoldOrderReqEx, m_userID).TXT(ReleaseHoldOrderReqEx, m_accountID)
            .TXT(ReleaseHoldOrderReqEx, m_orderLocalRef).TXT(ReleaseHoldOrderReqEx, m_orderSysRef)
            .SECRET(ReleaseHoldOrderReqEx, m_password).TXT(ReleaseHoldOrderReqEx, m_localIPAddress)
            .rec("m_user", off(&ReleaseHoldOrderReqEx::m_user), user);
        done(SyncRecord::ReleaseHoldOrderReqEx, "ReleaseHoldOrderReqEx");
        b(SyncRecord::ReleaseHoldOrderRspEx)
            .TXT(ReleaseHoldOrderRspEx, m_userID).TXT(ReleaseHoldOrderRspEx, m_accountID)
            .TXT(ReleaseHoldOrderRspEx, m_orderLocalRef).TXT(ReleaseHoldOrderRspEx, m_orderSysRef)
            .rec("m_user", off(&ReleaseHoldOrderRspEx::m_user), user);
        done(SyncRecord::ReleaseHoldOrderRspEx, "ReleaseHoldOrderRspEx");
    }
};

} // namespace

const AgentRecordDesc& syncRecordDesc(SyncRecord record)
{
    static const Table table;
    return table.descs.at(static_cast<std::size_t>(record));
}

bson::BSONObj syncWrapperDocument(const bson::BSONElement& element)
{
    if (element.eoo()) throw bson::BSONException("key ret: missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not an embedded document");
    return element.embeddedObject();
}

bson::BSONElement syncWrapperKey(const bson::BSONObj& wrapper, const char* key)
{
    const bson::BSONElement e = wrapper.getField(key);
    if (e.eoo()) throw bson::BSONException(std::string("key ") + key + ": missing");
    return e;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
