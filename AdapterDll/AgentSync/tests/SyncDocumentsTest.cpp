#include <QV/Agent/SyncDocuments.h>
#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <cstring>

using namespace QV::Base::Adapter;

namespace {
std::vector<std::string> keys(const bson::BSONObj& doc)
{
    std::vector<std::string> out;
    for (bson::BSONObjIterator it(doc); it.more();) out.push_back(it.next().fieldName());
    return out;
}
template <class R>
bson::BSONObj write(const R& r)
{
    bson::BSONObjBuilder b;
    toBson(b, "x", r);
    return b.obj();
}
} // namespace

TEST(SyncDocuments, OrderInsertExTravelsFlatWithIdentityFirstAndUserLast)
{
    OrderInsertEx o{};
    setText(o.m_userID, "U1");
    setText(o.m_accountID, "A1");
    o.m_instrumentKey.m_exchangeID = static_cast<decltype(o.m_instrumentKey.m_exchangeID)>(2);
    setText(o.m_instrumentKey.m_instrumentID, "600000");
    o.m_price = 10.5;
    o.m_volume = 300;
    o.m_inputWay = 7;
    setText(o.m_bcan, "BCAN1");
    o.m_tmp3 = 2.25;
    setText(o.m_user.m_userID, "U1");
    setText(o.m_user.m_password, "pw");
    setText(o.m_user.m_hua.m_ip, "10.0.0.1");

    const bson::BSONObj doc = write(o).getField("x").embeddedObject();
    const auto k = keys(doc);
    ASSERT_GE(k.size(), 4u);
    EXPECT_EQ("m_userID", k[0]);
    EXPECT_EQ("m_accountID", k[1]);
    EXPECT_EQ("m_instrumentKey", k[2]);
    EXPECT_EQ("m_user", k.back());
    EXPECT_EQ(bson::NumberDouble, doc.getField("m_tmp3").type());
    EXPECT_EQ(bson::Object, doc.getField("m_user").embeddedObject().getField("m_hua").type());

    OrderInsertEx back{};
    fromBson(write(o).getField("x"), back);
    EXPECT_EQ(0, std::memcmp(&o, &back, sizeof o));
}

TEST(SyncDocuments, RoundTripsOfTheLoginAndCancelRecords)
{
    UserLoginReqEx login{};
    setText(login.m_user.m_userID, "U9");
    setText(login.m_user.m_hua.m_pid, "pid");
    UserLoginReqEx loginBack{};
    fromBson(write(login).getField("x"), loginBack);
    EXPECT_EQ(0, std::memcmp(&login, &loginBack, sizeof login));
    EXPECT_EQ("m_user", keys(write(login).getField("x").embeddedObject()).back());

    OrderCancelEx cancel{};
    setText(cancel.m_userID, "U2");
    setText(cancel.m_orderSysID, "S77");
    setText(cancel.m_deviceInfo, "dev");
    OrderCancelEx cancelBack{};
    fromBson(write(cancel).getField("x"), cancelBack);
    EXPECT_EQ(0, std::memcmp(&cancel, &cancelBack, sizeof cancel));
}

TEST(SyncDocuments, OrderQueryWrapperReadsReducedOrdersAndTheLastFlag)
{
    std::vector<OrderQryRspEx> rows(2);
    std::memset(rows.data(), 0, sizeof(OrderQryRspEx) * rows.size());
    setText(rows[0].m_posiStr, "1");
    setText(rows[0].m_orderRtn.m_orderInsert.m_orderSysRef, "S1");
    rows[1].m_fee = 3.5;
    RspInfo h{};
    h.m_errorID = 5;
    setText(h.m_errorMsg, "x");
    const bool last = true;
    bson::BSONObjBuilder b;
    toBsonListWrapper(b, "ret", h, rows, &last);
    const bson::BSONObj answer = b.obj();
    const bson::BSONObj order = answer.getField("ret").embeddedObject().getField("m_rspBody").embeddedObject()
                                    .getField("0").embeddedObject().getField("m_orderRtn").embeddedObject()
                                    .getField("m_orderInsert").embeddedObject();
    EXPECT_TRUE(order.getField("m_userID").eoo());
    EXPECT_TRUE(order.getField("m_user").eoo());

    OrderQryRspExWithHeader w;
    fromBsonWrapper(answer.getField("ret"), w, true);
    EXPECT_EQ(5, w.m_rspHeader.m_errorID);
    EXPECT_STREQ("x", w.m_rspHeader.m_errorMsg);
    ASSERT_EQ(2u, w.m_rspBody.size());
    EXPECT_STREQ("S1", w.m_rspBody.front().m_orderRtn.m_orderInsert.m_orderSysRef);
    EXPECT_EQ(3.5, w.m_rspBody.back().m_fee);
    EXPECT_TRUE(w.m_isLast);
}

TEST(SyncDocuments, HostileWrappersFail)
{
    RspInfo h{};
    bson::BSONObjBuilder header;
    toBson(header, "m_rspHeader", h);
    const bson::BSONObj headerDoc = header.obj();
    struct Case {
        const char* name;
        bson::BSONObj ret;
    } cases[] = {
        {"len of a billion", BSON("m_rspHeader" << headerDoc.getField("m_rspHeader").embeddedObject()
                                                << "m_rspBody" << BSON("len" << 1000000000) << "m_isLast" << true)},
        {"len above the entries", BSON("m_rspHeader" << headerDoc.getField("m_rspHeader").embeddedObject()
                                                     << "m_rspBody" << BSON("len" << 2 << "0" << bson::BSONObj())
                                                     << "m_isLast" << true)},
        {"no m_isLast", BSON("m_rspHeader" << headerDoc.getField("m_rspHeader").embeddedObject() << "m_rspBody"
                                           << BSON("len" << 0))},
        {"m_isLast as int", BSON("m_rspHeader" << headerDoc.getField("m_rspHeader").embeddedObject() << "m_rspBody"
                                               << BSON("len" << 0) << "m_isLast" << 1)},
        {"no header", BSON("m_rspBody" << BSON("len" << 0) << "m_isLast" << true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bson::BSONObj outer = BSON("ret" << c.ret);
        OrderQryRspExWithHeader w;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_THROW(fromBsonWrapper(outer.getField("ret"), w, true), bson::BSONException);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    }
    const bson::BSONObj notDoc = BSON("ret" << 0);
    OrderInsertExWithHeader w;
    EXPECT_THROW(fromBsonWrapper(notDoc.getField("ret"), w), bson::BSONException);
}

namespace {
// Every document: its keys in order with their element types (i int32, l int64, d double,
// b boolean, t string, R embedded document or list) and, for texts, the width the agent
// writes them with. Our records must carry each key, at least as wide.
struct DocKeys {
    SyncRecord record;
    const char* keys;
};
const DocKeys kDocs[] = {
    {SyncRecord::AccountInfoEx,
     "m_baseBusiness:R m_tradingDay:i m_preBalance:d m_preMargin:d m_premiumIncome:d "
     "m_premiumPay:d m_available:d m_fetch:d m_balance:d m_margin:d m_closeProfit:d "
     "m_positionProfit:d m_dynamicRights:d m_frozenMoney:d m_frozenFee:d m_fee:d "
     "m_frozenPremium:d m_deposit:d m_withdraw:d m_currency:i m_totalMV:d m_stockMV:d "
     "m_fundMV:d m_reverseRepoMV:d m_debt:d m_exchangeRate:d m_marginTradeEnableQuota:d "
     "m_shortSellEnableQuota:d m_marginTradeInterest:d m_shortSellInterest:d "
     "m_shortSellBalance:d m_marginValue:d m_t0Count:i m_todayProfit:d m_tmp1:d m_tmp2:d "
     "m_tmp3:d m_tmp4:d m_tmp5:d m_tmp6:d m_tmp7:d m_tmp8:d m_tmp9:d m_tmp10:d m_tmp11:d "
     "m_tmp12:d m_tmp13:d m_tmp14:d m_tmp15:d m_tmp16:d m_tmp17:d m_tmp18:d m_tmp19:d "
     "m_user:R"},
    {SyncRecord::AccountQryReqEx,
     "m_user:R"},
    {SyncRecord::AccountQryRspEx,
     "m_accountInfo:R"},
    {SyncRecord::BankInfoQryReq,
     "m_user:R"},
    {SyncRecord::BankInfoQryRsp,
     "m_bankName:t21 m_bankCode:t21 m_currency:i m_navAccount:t31 m_bankAccount:t33"},
    {SyncRecord::BankTransferQryReq,
     "m_user:R m_currency:i m_startDate:i m_endDate:i m_type:i m_posiStr:t100"},
    {SyncRecord::BankTransferQryRsp,
     "m_operDate:i m_operTime:i m_sno:i m_fundeffect:d m_fundbal:d m_status:t3 "
     "m_posiStr:t100"},
    {SyncRecord::BankTransferReq,
     "m_user:R m_currency:i m_fundpwd:t11 m_bankCode:t21 m_bankpwd:t12 m_bankTrantype:i "
     "m_tranamt:d m_navAccount:t21 m_bankAccount:t33"},
    {SyncRecord::BankTransferRsp,
     "m_orderSysRef:t32"},
    {SyncRecord::ChangePasswordReqEx,
     "m_userID:t32 m_accountID:t32 m_type:i m_passwordOld:t20 m_passwordNew:t20 m_user:R"},
    {SyncRecord::ChangePasswordRspEx,
     "m_userID:t32 m_accountID:t32 m_user:R"},
    {SyncRecord::ClientDevice,
     "m_platform:t21 m_model:t21 m_os:t21 m_mac:t41 m_ip:t21 m_mno:t61 m_pid:t21"},
    {SyncRecord::CollateralTransferReq,
     "m_user:R m_instrumentKey:R transfer_count:i transfer_type:i cost_price:d"},
    {SyncRecord::CollateralTransferRsp,
     "m_orderSysRef:t32"},
    {SyncRecord::FundTransferReqEx,
     "m_userID:t32 m_accountID:t32 m_password:t20 m_currency:i m_dir:i m_amount:d "
     "m_bankID:i m_bankAccountID:t32 m_bankAccountPassword:t20 m_text:t32 m_user:R"},
    {SyncRecord::FundTransferRspEx,
     "m_userID:t32 m_accountID:t32 m_fundTransferSerialID:t32 m_user:R"},
    {SyncRecord::IPOApplyReqEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_volume:i m_type:i m_marginVolume:i "
     "m_marginRatio:d m_orderType:i m_amount:d m_userOrderID:t32 m_deviceInfo:t256 m_user:R"},
    {SyncRecord::IPOApplyRspEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_volume:i m_type:i m_marginVolume:i "
     "m_applyFee:d m_marginRatio:d m_orderID:t22 m_user:R"},
    {SyncRecord::IPOCancelEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_orderID:t22 m_userOrderID:t32 "
     "m_deviceInfo:t256 m_user:R"},
    {SyncRecord::IPOListQryReqEx,
     "m_userID:t32 m_accountID:t32 m_startDay:i m_endDay:i m_posiStr:t100 m_rowCount:i "
     "m_exchange:i m_closeDate:i m_closeTime:i m_user:R"},
    {SyncRecord::IPOListQryRspEx,
     "m_instrumentKey:R m_instrumentName:t32 m_issueType:i m_issuePrice:d m_unit:i "
     "m_minPrice:d m_maxPrice:d m_minVolume:i m_maxVolume:i m_interestRate:d m_ratio:d "
     "m_applyFee:d m_marginApplyFee:d m_startDate:i m_endDate:i m_openDate:i m_allotDate:i "
     "m_countList:R m_amountList:R m_posiStr:t100 m_interestDays:i m_maxMarginRate:d "
     "m_maxLoanAmountApp:d m_minLoanAmountApp:d m_minLoanQty:i m_loanFee:d "
     "m_suspendMarginLoan:b m_isDisallowedInsert:b m_isDisallowedCancel:b "
     "m_isDisallowedMarginInsert:b m_isDisallowedMarginCancel:b m_paymentDate:i m_minQty:i "
     "m_minPlaceingAmount:d m_handlingFeeRate:d m_placeingHandlingFee:d m_tmpLoanFeeMore:d "
     "m_startTime:i m_endTime:i m_tmpSplitQty:i m_tmpInterestRateMore:d m_user:R"},
    {SyncRecord::IPOOrderQryReqEx,
     "m_userID:t32 m_accountID:t32 m_startDay:i m_endDay:i m_posiStr:t100 m_rowCount:i "
     "m_instrumentKey:R m_orderID:t22 m_user:R"},
    {SyncRecord::IPOOrderQryRspEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_insertDate:i m_hitDate:i m_payAmt:d "
     "m_marginAmt:d m_hitVolume:i m_volume:i m_type:i m_marginVolume:i m_applyFee:d "
     "m_tradeFee:d m_interest:d m_refundAmt:d m_posiStr:t100 m_interestRate:d m_loanRate:d "
     "m_status:i m_updateDate:i m_updateTime:i m_orderType:i m_execType:i m_tmp3:d m_tmp4:d "
     "m_tradePrice:d m_tmp6:d m_userOrderID:t32 m_orderID:t22 m_instrumentName:t32 m_tmp7:d "
     "m_tmp8:d m_tmp9:d m_tmp10:d m_tmp11:d m_tmp12:d m_tmp13:i m_tmp14:i m_tmp15:i "
     "m_user:R"},
    {SyncRecord::MaxBuyCountQryReq,
     "m_user:R m_instrumentKey:R m_dir:i m_price:d"},
    {SyncRecord::MaxBuyCountQryRsp,
     "m_buyMaxCount:i"},
    {SyncRecord::NewStockHitQryReq,
     "m_user:R"},
    {SyncRecord::NewStockHitQryRsp,
     "m_instrumentKey:R m_orderDate:i m_matchDate:i m_jkamt:d m_hitQty:i m_matchPrice:d "
     "m_giveupQty:i m_status:t3"},
    {SyncRecord::NewStockListQryReq,
     "m_user:R m_exchange:i"},
    {SyncRecord::NewStockListQryRsp,
     "m_instrumentKey:R m_issueType:t4 m_fixPrice:d m_buyUnit:i m_minQty:i m_maxQty:i"},
    {SyncRecord::NewStockMatchQryReq,
     "m_user:R m_startDate:i m_endDate:i m_count:i m_posiStr:t100"},
    {SyncRecord::NewStockMatchQryRsp,
     "m_instrumentKey:R m_posiStr:t100 m_bizDate:i m_matchQty:i m_mateNo:t32 m_orderDate:i"},
    {SyncRecord::NewStockQuotaQryReq,
     "m_user:R m_exchange:i"},
    {SyncRecord::NewStockQuotaQryRsp,
     "m_exchange:i m_quantity:i"},
    {SyncRecord::OrderCancelEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_frontID:i m_sessionID:i "
     "m_orderLocalRef:t32 m_actionLocalRef:t32 m_orderSysID:t32 m_txt:t32 m_direction:i "
     "m_deviceInfo:t256 m_user:R"},
    {SyncRecord::OrderInsertEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_tradingDay:i m_insertTime:i "
     "m_frontID:i m_sessionID:i m_orderLocalRef:t32 m_orderSysRef:t32 m_offsetFlag:i "
     "m_hedgeFlag:i m_direction:i m_price:d m_volume:i m_minVolume:i m_stopPrice:d "
     "m_orderType:i m_orderAttr:i m_txt:t32 m_gtdDate:i m_gtdTime:i m_condType:i "
     "m_triggerPrice:d m_spreadPrice:d m_condDate:i m_condTime:i m_currency:i m_inputWay:i "
     "m_extraType:i m_destinationID:i m_bcan:t16 m_deviceInfo:t256 m_bigVolume:d m_tmp1:d "
     "m_tmp2:d m_tmp3:d m_user:R"},
    {SyncRecord::OrderInsertReduced,
     "m_instrumentKey:R m_tradingDay:i m_insertTime:i m_frontID:i m_sessionID:i "
     "m_orderLocalRef:t32 m_orderSysRef:t32 m_offsetFlag:i m_hedgeFlag:i m_direction:i "
     "m_price:d m_volume:i m_minVolume:i m_stopPrice:d m_orderType:i m_orderAttr:i "
     "m_txt:t32 m_gtdDate:i m_gtdTime:i m_condType:i m_triggerPrice:d m_spreadPrice:d "
     "m_condDate:i m_condTime:i m_currency:i m_inputWay:i m_extraType:i m_destinationID:i "
     "m_bcan:t16 m_deviceInfo:t256 m_bigVolume:d m_tmp1:d m_tmp2:d m_tmp3:d"},
    {SyncRecord::OrderQryReqEx,
     "m_user:R m_qryRange:R m_orderSysRef:t32 m_queryFlag:i"},
    {SyncRecord::OrderQryRspEx,
     "m_posiStr:t100 m_orderRtn:R m_fee:d"},
    {SyncRecord::OrderRtnEx,
     "m_orderInsert:R m_remainVolume:i m_tradeVolume:i m_tradeVolumeOne:i m_tradePrice:d "
     "m_status:i m_updateTime:i m_averageFilledPrice:d m_statusInfo:t64 "
     "m_conditionContext:t64 m_instrumentName:t32 m_tmp1:i m_tmp2:i m_tmp3:d m_tmp4:d "
     "m_tmp5:d m_tmp6:d m_tmp7:d m_tmp8:d m_tmp9:d m_tmp10:d"},
    {SyncRecord::OrderUpdateEx,
     "m_userID:t32 m_accountID:t32 m_instrumentKey:R m_tradingDay:i m_insertTime:i "
     "m_frontID:i m_sessionID:i m_orderLocalRef:t32 m_orderSysRef:t32 m_offsetFlag:i "
     "m_hedgeFlag:i m_direction:i m_price:d m_volume:i m_stopPrice:d m_orderType:i "
     "m_orderAttr:i m_txt:t32 m_deviceInfo:t256 m_bigVolume:d m_tmp1:d m_user:R"},
    {SyncRecord::PositionQryReqEx,
     "m_user:R m_posiStr:t100 m_rowCount:i m_queryFlag:i m_instrumentKey:R m_positionType:i"},
    {SyncRecord::PositionQryRspEx,
     "m_posiStr:t100 m_positionStatics:R"},
    {SyncRecord::PositionStaticsEx,
     "m_instrumentKey:R m_baseBusiness:R m_tradingDay:i m_direction:i m_hedgeFlag:i "
     "m_oldPosition:i m_position:i m_canCloseVol:i m_frozenVol:i m_onRoadVol:i m_openCost:d "
     "m_openPrice:d m_currency:i m_positionProfit:d m_instrumentType:i m_marginValue:d "
     "m_tmp1:d m_tmp2:d m_tmp3:d m_tmp4:d m_tmp5:d m_tmp6:d m_instrumentName:t32 m_tmp7:i "
     "m_tmp8:i m_tmp9:d m_tmp10:d m_tmp11:d m_tmp12:d m_tmp13:d m_tmp14:d m_tmp15:d "
     "m_tmp16:d m_tmp17:i m_tmp18:i m_tmp19:i m_tmp20:i m_user:R"},
    {SyncRecord::QryRange,
     "m_startDay:i m_endDay:i m_posiStr:t100 m_rowCount:i"},
    {SyncRecord::ReleaseHoldOrderReqEx,
     "m_userID:t32 m_accountID:t32 m_orderLocalRef:t32 m_orderSysRef:t32 m_password:t20 "
     "m_localIPAddress:t20 m_user:R"},
    {SyncRecord::ReleaseHoldOrderRspEx,
     "m_userID:t32 m_accountID:t32 m_orderLocalRef:t32 m_orderSysRef:t32 m_user:R"},
    {SyncRecord::RepaymentReq,
     "m_user:R m_payment:d"},
    {SyncRecord::RepaymentRsp,
     "m_orderSysRef:t32"},
    {SyncRecord::SettlementQryReq,
     "m_user:R m_currency:i m_startDate:i m_endDate:i m_count:i m_posiStr:t100"},
    {SyncRecord::SettlementQryRsp,
     "m_instrumentKey:R m_clearDate:i m_bizDate:i m_orderDate:i m_orderTime:i m_digestID:i "
     "m_digestName:t32 m_custID:i m_custName:t21 m_orgID:t23 m_fundID:i m_currency:i "
     "m_secuID:t24 m_fundeffect:d m_fundbal:d m_stkbal:i m_orderID:t32 m_bsFlag:t4 "
     "m_matchQty:i m_matchPrice:d m_matchamt:d m_feeJsxf:d m_feeSxf:d m_feeYhs:d m_feeGhf:d "
     "m_feeQsf:d m_feeJygf:d m_feeJsf:d m_feeZgf:d m_feeQtf:d m_feeFront:d m_bankCode:t24 "
     "m_stkEffect:l m_matchCode:l m_posiStr:t100"},
    {SyncRecord::TradeQryReqEx,
     "m_user:R m_qryRange:R m_orderSysRef:t32 m_queryFlag:i m_tradeMode:i"},
    {SyncRecord::TradeQryRspEx,
     "m_posiStr:t100 m_tradeRtn:R"},
    {SyncRecord::TradeRtnEx,
     "m_orderInsert:R m_tradePrice:d m_tradeVolume:i m_tradeID:t32 m_tradeDay:i "
     "m_tradeTime:i m_counterpartyBrokerID:t16 m_secondaryOrderID:t64 "
     "m_secondaryTradeID:t64 m_destinationID:i m_instrumentName:t32 m_tmp1:i m_tmp2:i "
     "m_tmp3:d m_tmp4:d m_tmp5:d m_tmp6:d m_tmp7:d m_tmp8:d m_tmp9:d m_tmp10:d"},
    {SyncRecord::TransferSerialReqEx,
     "m_userID:t32 m_accountID:t32 m_startDay:i m_endDay:i m_posiStr:t100 m_rowCount:i "
     "m_user:R"},
    {SyncRecord::TransferSerialRspEx,
     "m_userID:t32 m_accountID:t32 m_fundTransferSerialID:t32 m_refTransferID:t32 "
     "m_tradingDay:i m_tradingTime:i m_insertDate:i m_insertTime:i m_dir:i m_amount:d "
     "m_currency:i m_transferType:i m_status:i m_posiStr:t100 m_remark:t100 m_user:R"},
    {SyncRecord::UserInfo,
     "m_userID:t32 m_accountID:t32 m_password:t21 m_tradeAdapter:t11 m_operWay:t6 m_type:t6 "
     "m_hua:R"},
    {SyncRecord::UserLoginReqEx,
     "m_userID:t32 m_accountID:t32 m_tradingDay:i m_brokerID:t11 m_password:t41 "
     "m_userProductInfo:t11 m_interfaceProductInfo:t11 m_protocolInfo:t11 m_macAddress:t21 "
     "m_oneTimePassword:t41 m_clientIPAddress:t16 m_user:R"},
    {SyncRecord::UserLoginRspEx,
     "m_userID:t32 m_accountID:t32 m_tradingDay:i m_loginTime:t9 m_brokerID:t11 "
     "m_systemName:t44 m_frontID:i m_sessionID:i m_maxOrderRef:t14 m_HKTime:t9 m_user:R"},

};

char kindLetter(AgentFieldKind k)
{
    switch (k) {
    case AgentFieldKind::Int32: return 'i';
    case AgentFieldKind::Int64: return 'l';
    case AgentFieldKind::Double: return 'd';
    case AgentFieldKind::Bool: return 'b';
    case AgentFieldKind::Text: return 't';
    default: return 'R';
    }
}
} // namespace

TEST(SyncDocuments, EveryRecordCarriesEveryKeyInOrderAtLeastAsWide)
{
    for (const DocKeys& doc : kDocs) {
        const AgentRecordDesc& desc = syncRecordDesc(doc.record);
        SCOPED_TRACE(desc.name);
        std::istringstream in(doc.keys);
        std::string item;
        std::size_t i = 0;
        while (in >> item) {
            const std::size_t colon = item.find(':');
            const std::string key = item.substr(0, colon);
            const char kind = item[colon + 1];
            const int width = colon + 2 < item.size() ? std::stoi(item.substr(colon + 2)) : 0;
            ASSERT_LT(i, desc.count) << key;
            const AgentFieldDesc& f = desc.fields[i++];
            EXPECT_EQ(key, f.key);
            EXPECT_EQ(kind, kindLetter(f.kind)) << key;
            if (kind == 't') {
                EXPECT_GE(f.size, static_cast<std::size_t>(width)) << key;
            }
        }
        EXPECT_EQ(i, desc.count);
    }
}

namespace {
// Distinct values in every member the description names (texts filled to their width).
void fillRecord(const AgentRecordDesc& d, char* base, int& n)
{
    for (std::size_t i = 0; i < d.count; ++i) {
        const AgentFieldDesc& f = d.fields[i];
        char* at = base + f.offset;
        ++n;
        switch (f.kind) {
        case AgentFieldKind::Int32: { const int32_t v = 1000 + n; std::memcpy(at, &v, 4); break; }
        case AgentFieldKind::Int64: { const int64_t v = 5000000000LL + n; std::memcpy(at, &v, 8); break; }
        case AgentFieldKind::Double: { const double v = n + 0.25; std::memcpy(at, &v, 8); break; }
        case AgentFieldKind::Bool: *at = n % 2; break;
        case AgentFieldKind::Text: {
            std::string t = std::string(f.key + 2) + std::to_string(n);
            t.resize(f.size - 1, 'x');
            std::memcpy(at, t.data(), t.size());
            break;
        }
        case AgentFieldKind::Nested: fillRecord(*f.nested, at, n); break;
        case AgentFieldKind::Int32List: reinterpret_cast<std::vector<int32_t>*>(at)->assign({n, n + 1}); break;
        case AgentFieldKind::DoubleList: reinterpret_cast<std::vector<double>*>(at)->assign({n + 0.5}); break;
        }
    }
}

template <class T>
void roundTrip()
{
    T record{};
    int n = 0;
    fillRecord(syncDesc(&record), reinterpret_cast<char*>(&record), n);
    const bson::BSONObj first = write(record);
    T back{};
    fromBson(first.getField("x"), back);
    EXPECT_EQ(first.toString(), write(back).toString());
    // Passwords travel: the agent needs them.
    EXPECT_NE(std::string::npos, first.toString().find("m_user")) << first.toString();
}

struct RoundTrip {
    const char* name;
    void (*run)();
};
#define RT(T) {#T, &roundTrip<T>}
const RoundTrip kRoundTrips[] = {
    RT(UserLoginReqEx), RT(UserLoginRspEx), RT(OrderInsertEx), RT(OrderUpdateEx), RT(OrderCancelEx),
    RT(OrderQryReqEx), RT(TradeQryReqEx), RT(PositionQryReqEx), RT(PositionQryRspEx), RT(AccountQryReqEx),
    RT(AccountQryRspEx), RT(BankInfoQryReq), RT(BankTransferQryReq), RT(BankTransferReq), RT(CollateralTransferReq),
    RT(RepaymentReq), RT(ChangePasswordReqEx), RT(ChangePasswordRspEx), RT(FundTransferReqEx), RT(FundTransferRspEx),
    RT(MaxBuyCountQryReq), RT(IPOApplyReqEx), RT(IPOApplyRspEx), RT(IPOCancelEx), RT(IPOListQryReqEx),
    RT(IPOListQryRspEx), RT(IPOOrderQryReqEx), RT(IPOOrderQryRspEx), RT(NewStockListQryReq), RT(NewStockQuotaQryReq),
    RT(NewStockMatchQryReq), RT(NewStockHitQryReq), RT(SettlementQryReq), RT(TransferSerialReqEx),
    RT(TransferSerialRspEx), RT(ReleaseHoldOrderReqEx), RT(ReleaseHoldOrderRspEx),
};
#undef RT
} // namespace

TEST(SyncDocuments, EveryRecordWithAUserSurvivesARoundTrip)
{
    for (const RoundTrip& r : kRoundTrips) {
        SCOPED_TRACE(r.name);
        r.run();
    }
}

TEST(SyncDocuments, RecordsWithoutUserRoundTripAndTravelByTheirOwnKeys)
{
    CollateralTransferReq c{};
    c.transfer_count = 300;
    c.cost_price = 9.5;
    const auto k = keys(write(c).getField("x").embeddedObject());
    const std::vector<std::string> want{"m_user", "m_instrumentKey", "transfer_count", "transfer_type", "cost_price"};
    EXPECT_EQ(want, k);

    // The three order-reference answers read the same document alike.
    const bson::BSONObj ref = BSON("x" << BSON("m_orderSysRef" << "R77"));
    BankTransferRsp bank{};
    CollateralTransferRsp collateral{};
    RepaymentRsp repayment{};
    fromBson(ref.getField("x"), bank);
    fromBson(ref.getField("x"), collateral);
    fromBson(ref.getField("x"), repayment);
    EXPECT_STREQ("R77", bank.m_orderSysRef);
    EXPECT_STREQ("R77", collateral.m_orderSysRef);
    EXPECT_STREQ("R77", repayment.m_orderSysRef);

    // The hit query sends the user alone; an empty user has every key, all empty.
    NewStockHitQryReq hit{};
    hit.m_count = 9;
    const bson::BSONObj hitDoc = write(hit).getField("x").embeddedObject();
    EXPECT_EQ(std::vector<std::string>{"m_user"}, keys(hitDoc));
    const bson::BSONObj device = hitDoc.getObjectField("m_user").getObjectField("m_hua");
    EXPECT_EQ(7, device.nFields());
    EXPECT_EQ("", device.getStringField("m_pid"));
}

TEST(SyncDocuments, ListsOfNumbersAndTheirFaults)
{
    IPOListQryRspEx row{};
    row.m_countList = {100, 200};
    row.m_amountList = {1.5};
    const bson::BSONObj doc = write(row);
    IPOListQryRspEx back{};
    fromBson(doc.getField("x"), back);
    EXPECT_EQ(row.m_countList, back.m_countList);
    EXPECT_EQ(row.m_amountList, back.m_amountList);

    // A double among the quantities fails; a "len" of 0 is an empty list.
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(doc.getField("x").embeddedObject()); it.more();) {
        const bson::BSONElement e = it.next();
        if (std::string(e.fieldName()) == "m_countList")
            b.append("m_countList", BSON("len" << 1 << "0" << 2.5));
        else if (std::string(e.fieldName()) == "m_amountList")
            b.append("m_amountList", BSON("len" << 0));
        else
            b.append(e);
    }
    const bson::BSONObj bad = BSON("x" << b.obj());
    IPOListQryRspEx failed{};
    EXPECT_THROW(fromBson(bad.getField("x"), failed), bson::BSONException);
}

TEST(SyncDocuments, ReceivedTextsAreCutAtACharacterBoundary)
{
    // "m_status" of a bank transfer row: 3 bytes in the agent's record, 32 in ours; a text
    // longer than ours is cut to 31 bytes without splitting the three-byte character.
    std::string longText(30, 'a');
    longText += "\xE4\xB8\xAD\xE6\x96\x87";
    BankTransferQryRsp row{};
    setText(row.m_posiStr, "1");
    bson::BSONObjBuilder b;
    toBson(b, "x", row);
    bson::BSONObjBuilder changed;
    for (bson::BSONObjIterator it(b.obj().getField("x").embeddedObject()); it.more();) {
        const bson::BSONElement e = it.next();
        if (std::string(e.fieldName()) == "m_status")
            changed.append("m_status", longText);
        else
            changed.append(e);
    }
    const bson::BSONObj doc = BSON("x" << changed.obj());
    BankTransferQryRsp back{};
    fromBson(doc.getField("x"), back);
    EXPECT_EQ(std::string(30, 'a'), std::string(back.m_status));
}
