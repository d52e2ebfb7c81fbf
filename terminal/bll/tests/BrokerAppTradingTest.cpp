// The web-API trading channel against the loopback web services: what each slot emits when the
// call completes and when its transport fails.
#include "WebServicesFixture.h"

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/UserService.h>

#include <SarvikCommon/AppEntrustRequestData.h>

#include <QObject>

namespace {

class BrokerAppTradingTest : public WebServicesFixture {
protected:
    void SetUp() override
    {
        WebServicesFixture::SetUp();
        ASSERT_EQ(UserService::Login(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), 1), 0);
        QObject::connect(&channel, &AppTradingChannel::SigLoginR, &channel,
            [this](QVector<QString> v) { vectors.push_back(v); }, Qt::DirectConnection);
        QObject::connect(&channel, &AppTradingChannel::SigSmsR, &channel,
            [this](QVector<QString> v) { vectors.push_back(v); }, Qt::DirectConnection);
        QObject::connect(&channel, &AppTradingChannel::SigPictureVerifyCodeR, &channel,
            [this](QVector<QString> v) { vectors.push_back(v); }, Qt::DirectConnection);
        QObject::connect(&channel, &AppTradingChannel::sigRespEntrust, &channel,
            [this](EntrustAnswer& a) { entrustCodes.push_back(a.header.response_code); }, Qt::DirectConnection);
        QObject::connect(&channel, &AppTradingChannel::sigRespCancelCondition, &channel,
            [this](ReceiveNomalHeader& h, QString& id) {
                cancelCodes.push_back(h.response_code);
                cancelIds.push_back(id);
            },
            Qt::DirectConnection);
        QObject::connect(&channel, &AppTradingChannel::SigGetServerTimeR, &channel,
            [this](double t) { times.push_back(t); }, Qt::DirectConnection);
    }

    void tradeLogin()
    {
        QString account = QStringLiteral("80012345"), password = QStringLiteral("135790"), code;
        channel.SlotTradeLogin(account, password, code);
    }

    AppTradingChannel channel;
    std::vector<QVector<QString>> vectors;
    std::vector<int> entrustCodes;
    std::vector<int> cancelCodes;
    std::vector<QString> cancelIds;
    std::vector<double> times;
};

TEST_F(BrokerAppTradingTest, LoginSideVectorsCarryTheirTag)
{
    tradeLogin();
    channel.SlotSms(QStringLiteral("13800138000"), QStringLiteral("+86"));
    QString account = QStringLiteral("80012345"), adapter = QStringLiteral("Vozud1");
    channel.SlotPictureVerifyCode(account, adapter);
    ASSERT_EQ(vectors.size(), 3u);
    EXPECT_EQ(vectors[0].size(), 4);
    EXPECT_EQ(vectors[0][1], QStringLiteral("0"));
    EXPECT_EQ(vectors[0][3], QStringLiteral("tradeLogin"));
    EXPECT_EQ(vectors[1].size(), 4);
    EXPECT_EQ(vectors[1][3], QStringLiteral("getSmsVerifyCode"));
    EXPECT_EQ(vectors[2].size(), 3);
}

TEST_F(BrokerAppTradingTest, QueriesEmitOnlyWhenTheCallCompletedAndCancelsAlways)
{
    tradeLogin();
    AppEntrustRequestData request;
    channel.SlotGetEntrust(request);
    QString id = QStringLiteral("C42");
    channel.slotCancelConditon(id);
    channel.SlotGetServerTimeR();
    ASSERT_EQ(entrustCodes.size(), 1u);
    EXPECT_EQ(entrustCodes[0], 0);
    ASSERT_EQ(cancelCodes.size(), 1u);
    EXPECT_EQ(cancelCodes[0], 0);
    EXPECT_EQ(cancelIds[0], QStringLiteral("C42"));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GT(times[0], 0);

    server.stop();
    onFreshThread([&] {
        channel.SlotGetEntrust(request);
        channel.slotCancelConditon(id);
        channel.SlotGetServerTimeR();
    });
    EXPECT_EQ(entrustCodes.size(), 1u); // the page keeps its rows
    EXPECT_EQ(times.size(), 1u);
    ASSERT_EQ(cancelCodes.size(), 2u); // told, with a failure code rather than an unread header
    EXPECT_EQ(cancelCodes[1], AppTradingChannel::kTransportFailed);
}

} // namespace
