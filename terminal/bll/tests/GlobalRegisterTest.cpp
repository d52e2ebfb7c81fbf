#include <SarvikBLL/GlobalRegister.h>

#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/StockSearch.h>

#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>

TEST(GlobalRegisterTest, NamesResolveToTheirTypesAndStayPut)
{
    GlobalRegister::TypeRegister();
    const int key = QMetaType::type("InstrumentKey");
    ASSERT_NE(key, QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type("InstrumentKey&"), key);
    EXPECT_EQ(QMetaType::type("std::vector<InstrumentKey>&"), QMetaType::type("std::vector<InstrumentKey>"));
    EXPECT_NE(QMetaType::type("StockSearch"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("Exchange"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("TimePointMap"), QMetaType::UnknownType);
    // The normalised spelling of a signal's parameter finds the composed container.
    const QByteArray mapName = QMetaObject::normalizedType("QMap<QString, QPair<int, MentStock>>&");
    EXPECT_NE(QMetaType::type(mapName), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type(mapName), QMetaType::type(QMetaObject::normalizedType("QMap<QString,QPair<int,MentStock> >")));
    // Name-only types are known with their "&" and not without it.
    EXPECT_NE(QMetaType::type("AppEntrustRequestData&"), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type("AppEntrustRequestData"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("QuoteInstrumentInfo"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("QList<RTdata>&"), QMetaType::UnknownType);

    const int stock = QMetaType::type("StockSearch");
    GlobalRegister::TypeRegister();
    EXPECT_EQ(QMetaType::type("StockSearch"), stock);
    EXPECT_EQ(QMetaType::type("InstrumentKey&"), key);
    // A record copies through the registry whole.
    StockSearch s;
    s.code = "00700";
    s.exchange = 7;
    const QVariant v = QVariant::fromValue(s);
    EXPECT_EQ(v.value<StockSearch>().getStock(), "00700.7");
}

TEST(GlobalRegisterTest, RankingEnvelopeReadsObjectsAndSkipsOtherEntries)
{
    ResponseListDataTemplate<ReceiveStockSort> list;
    list.jsonToArray(QJsonArray());
    EXPECT_TRUE(list.isEmpty());
    QJsonObject a{{"code", "600000"}, {"exchange", "SESH"}, {"order", 1}};
    QJsonObject b{{"code", "00700"}, {"exchange", "HKEX"}, {"order", 2}};
    list.jsonToArray(QJsonArray{a, 5, "text", QJsonValue(), b});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].code, "600000");
    list.jsonToArray(QJsonArray{QJsonArray{}});
    EXPECT_EQ(list.size(), 3);
    list.jsonToObject(a);
    EXPECT_EQ(list.size(), 3);
}
