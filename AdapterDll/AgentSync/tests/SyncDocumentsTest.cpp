#include <QV/Agent/SyncDocuments.h>
#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <chrono>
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
