#include "BottomWebFixture.h"

#include "bottom/CentreBottomFeed.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <QDateTime>

#include <vector>

// The terminal's feed: the market data centre's notices and the web services' answers reach
// the bar through it, and a dropped subscription hears nothing more.
TEST_F(BottomWebFixture, CentreFeedPassesOnTheCentreAndTheWebServices)
{
    StockDataCenter* centre = StockDataCenter::getInstance();
    {
        CentreBottomFeed feed;
        BottomFeed::IndexAnswer answer;
        feed.indexList(answer);
        EXPECT_EQ(answer.header.response_code, 0);
        EXPECT_EQ(answer.data.item.size(), 6);
        EXPECT_EQ(server.received("/TorvexStock/layout/getMarketIndexInfo").size(), 1u);

        QHash<int, QString> states;
        feed.exchangeStates(states);
        EXPECT_EQ(states.value(1), QString::fromUtf8("交易中"));
        qint64 time = 0;
        feed.serverTime(time);
        EXPECT_GT(time, 0);

        // No instrument files loaded: the centre knows no index.
        BottomFeed::Instrument facts;
        EXPECT_FALSE(feed.instrument(Utility::convertKey(QStringLiteral("HSI"), 7), facts));

        std::vector<int> heard;
        auto login = feed.onLoginState([&](int level, int code, QString) { heard.push_back(level * 1000 + code); });
        auto refresh = feed.onMarketRefresh([&](int cmd) { heard.push_back(cmd); });
        auto rights = feed.onRightsChanged([&](int cmd) { heard.push_back(-cmd); });
        centre->sigLoadMessage(0, 0, QString());
        centre->sigMarketDataRefresh(6);
        centre->sendPowerChange(4);
        // Nothing to reconnect to yet: the centre reports the failure.
        EXPECT_FALSE(feed.isConnection());
        feed.reConnection();
        EXPECT_EQ(heard, (std::vector<int>{0, 6, -4, -1001}));

        login.reset();
        refresh.reset();
        rights.reset();
        centre->sigLoadMessage(0, 0, QString());
        centre->sigMarketDataRefresh(5);
        centre->sendPowerChange(2);
        EXPECT_EQ(heard.size(), 4u);
    }
    StockDataCenter::delInstance();
}
