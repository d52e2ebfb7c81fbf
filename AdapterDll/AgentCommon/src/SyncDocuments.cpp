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
        b(SyncRecord::ClientDevice)
            .TXT(ClientDevice, m_platform).TXT(ClientDevice, m_model).TXT(ClientDevice, m_os)
            .TXT(ClientDevice, m_mac).TXT(ClientDevice, m_ip).TXT(ClientDevice, m_mno).TXT(ClientDevice, m_pid);
        done(SyncRecord::ClientDevice, "DeviceInfo");
        b(SyncRecord::UserInfo)
            .TXT(UserInfo, m_userID).TXT(UserInfo, m_accountID).SECRET(UserInfo, m_password)
            .TXT(UserInfo, m_tradeAdapter).TXT(UserInfo, m_operWay).TXT(UserInfo, m_type)
            .rec("m_hua", off(&UserInfo::m_hua), d(SyncRecord::ClientDevice));
        done(SyncRecord::UserInfo, "UserInfo");
        b(SyncRecord::QryRange)
            .I32(QryRange, m_startDay).I32(QryRange, m_endDay).TXT(QryRange, m_posiStr).I32(QryRange, m_rowCount);
        done(SyncRecord::QryRange, "QryRange");

        b(SyncRecord::UserLoginReqEx)
            .txt("m_userID", baseOff<UserLoginReqEx, UserAccount>() + off(&UserAccount::m_userID), 32)
            .txt("m_accountID", baseOff<UserLoginReqEx, UserAccount>() + off(&UserAccount::m_accountID), 32)
            .flat(agentRecordDesc(AgentRecord::UserLoginReq), baseOff<UserLoginReqEx, UserLoginReq>())
            .rec("m_user", off(&UserLoginReqEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::UserLoginReqEx, "UserLoginReqEx");
        b(SyncRecord::UserLoginRspEx)
            .TXT(UserLoginRspEx, m_userID).TXT(UserLoginRspEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::UserLoginRsp), baseOff<UserLoginRspEx, UserLoginRsp>())
            .rec("m_user", off(&UserLoginRspEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::UserLoginRspEx, "UserLoginRspEx");

        const std::size_t oi = baseOff<OrderInsertEx, OrderInsert>();
        auto orderTail = [&](Builder& x) -> Builder& {
            return x.flat(agentRecordDesc(AgentRecord::OrderInsert), oi)
                .i32("m_inputWay", oi + off(&OrderInsert::m_inputWay))
                .i32("m_extraType", oi + off(&OrderInsert::m_extraType))
                .i32("m_destinationID", oi + off(&OrderInsert::m_destinationID))
                .txt("m_bcan", oi + off(&OrderInsert::m_bcan), sizeof(OrderInsert::m_bcan))
                .txt("m_deviceInfo", oi + off(&OrderInsert::m_deviceInfo), sizeof(OrderInsert::m_deviceInfo))
                .dbl("m_bigVolume", oi + off(&OrderInsert::m_bigVolume))
                .dbl("m_tmp1", oi + off(&OrderInsert::m_tmp1))
                .dbl("m_tmp2", oi + off(&OrderInsert::m_tmp2))
                .dbl("m_tmp3", oi + off(&OrderInsert::m_tmp3));
        };
        orderTail(b(SyncRecord::OrderInsertEx).TXT(OrderInsertEx, m_userID).TXT(OrderInsertEx, m_accountID))
            .rec("m_user", off(&OrderInsertEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::OrderInsertEx, "OrderInsertEx");

        const std::size_t oc = baseOff<OrderCancelEx, OrderCancel>();
        b(SyncRecord::OrderCancelEx)
            .TXT(OrderCancelEx, m_userID).TXT(OrderCancelEx, m_accountID)
            .flat(agentRecordDesc(AgentRecord::OrderCancel), oc)
            .txt("m_deviceInfo", oc + off(&OrderCancel::m_deviceInfo), sizeof(OrderCancel::m_deviceInfo))
            .rec("m_user", off(&OrderCancelEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::OrderCancelEx, "OrderCancelEx");

        // The order of a report, as the agent writes it in query rows: an OrderInsert at
        // offset 0 (the report's own), without the identity and the user.
        {
            Builder& x = b(SyncRecord::OrderInsertReduced);
            x.flat(agentRecordDesc(AgentRecord::OrderInsert), 0)
                .I32(OrderInsert, m_inputWay).I32(OrderInsert, m_extraType).I32(OrderInsert, m_destinationID)
                .TXT(OrderInsert, m_bcan).TXT(OrderInsert, m_deviceInfo).DBL(OrderInsert, m_bigVolume)
                .DBL(OrderInsert, m_tmp1).DBL(OrderInsert, m_tmp2).DBL(OrderInsert, m_tmp3);
            done(SyncRecord::OrderInsertReduced, "OrderInsert");
        }
        b(SyncRecord::OrderRtnEx)
            .rec("m_orderInsert", off(&OrderRtn::m_orderInsert), d(SyncRecord::OrderInsertReduced))
            .I32(OrderRtn, m_remainVolume).I32(OrderRtn, m_tradeVolume).I32(OrderRtn, m_tradeVolumeOne)
            .DBL(OrderRtn, m_tradePrice).I32(OrderRtn, m_status).I32(OrderRtn, m_updateTime)
            .DBL(OrderRtn, m_averageFilledPrice).TXT(OrderRtn, m_statusInfo).TXT(OrderRtn, m_conditionContext)
            .TXT(OrderRtn, m_instrumentName).I32(OrderRtn, m_tmp1).I32(OrderRtn, m_tmp2)
            .DBL(OrderRtn, m_tmp3).DBL(OrderRtn, m_tmp4).DBL(OrderRtn, m_tmp5).DBL(OrderRtn, m_tmp6)
            .DBL(OrderRtn, m_tmp7).DBL(OrderRtn, m_tmp8).DBL(OrderRtn, m_tmp9).DBL(OrderRtn, m_tmp10);
        done(SyncRecord::OrderRtnEx, "OrderRtnEx");
        b(SyncRecord::OrderQryReqEx)
            .rec("m_user", off(&OrderQryReqEx::m_user), d(SyncRecord::UserInfo))
            .rec("m_qryRange", off(&OrderQryReqEx::m_qryRange), d(SyncRecord::QryRange))
            .TXT(OrderQryReqEx, m_orderSysRef).I32(OrderQryReqEx, m_queryFlag);
        done(SyncRecord::OrderQryReqEx, "OrderQryReqEx");
        b(SyncRecord::OrderQryRspEx)
            .TXT(OrderQryRspEx, m_posiStr)
            .rec("m_orderRtn", off(&OrderQryRspEx::m_orderRtn), d(SyncRecord::OrderRtnEx))
            .DBL(OrderQryRspEx, m_fee);
        done(SyncRecord::OrderQryRspEx, "OrderQryRspEx");
        b(SyncRecord::TransferSerialReqEx)
            .TXT(TransferSerialReqEx, m_userID).TXT(TransferSerialReqEx, m_accountID)
            .I32(TransferSerialReqEx, m_startDay).I32(TransferSerialReqEx, m_endDay)
            .TXT(TransferSerialReqEx, m_posiStr).I32(TransferSerialReqEx, m_rowCount)
            .rec("m_user", off(&TransferSerialReqEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::TransferSerialReqEx, "TransferSerialReqEx");
        b(SyncRecord::TransferSerialRspEx)
            .TXT(TransferSerialRspEx, m_userID).TXT(TransferSerialRspEx, m_accountID)
            .TXT(TransferSerialRspEx, m_fundTransferSerialID).TXT(TransferSerialRspEx, m_refTransferID)
            .I32(TransferSerialRspEx, m_tradingDay).I32(TransferSerialRspEx, m_tradingTime)
            .I32(TransferSerialRspEx, m_insertDate).I32(TransferSerialRspEx, m_insertTime)
            .I32(TransferSerialRspEx, m_dir).DBL(TransferSerialRspEx, m_amount).I32(TransferSerialRspEx, m_currency)
            .I32(TransferSerialRspEx, m_transferType).I32(TransferSerialRspEx, m_status)
            .TXT(TransferSerialRspEx, m_posiStr).TXT(TransferSerialRspEx, m_remark)
            .rec("m_user", off(&TransferSerialRspEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::TransferSerialRspEx, "TransferSerialRspEx");
        b(SyncRecord::ReleaseHoldOrderReqEx)
            .TXT(ReleaseHoldOrderReqEx, m_userID).TXT(ReleaseHoldOrderReqEx, m_accountID)
            .TXT(ReleaseHoldOrderReqEx, m_orderLocalRef).TXT(ReleaseHoldOrderReqEx, m_orderSysRef)
            .SECRET(ReleaseHoldOrderReqEx, m_password).TXT(ReleaseHoldOrderReqEx, m_localIPAddress)
            .rec("m_user", off(&ReleaseHoldOrderReqEx::m_user), d(SyncRecord::UserInfo));
        done(SyncRecord::ReleaseHoldOrderReqEx, "ReleaseHoldOrderReqEx");
        b(SyncRecord::ReleaseHoldOrderRspEx)
            .TXT(ReleaseHoldOrderRspEx, m_userID).TXT(ReleaseHoldOrderRspEx, m_accountID)
            .TXT(ReleaseHoldOrderRspEx, m_orderLocalRef).TXT(ReleaseHoldOrderRspEx, m_orderSysRef)
            .rec("m_user", off(&ReleaseHoldOrderRspEx::m_user), d(SyncRecord::UserInfo));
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
