// Whether the trading channel's position cache holds an answer: an empty cache right after a
// login or a logout says nothing about the positions, an answered empty list does.
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/OMSManager.h>

#include "LogFileScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

QV::RspInfoField answer(int errorId)
{
    QV::RspInfoField info;
    std::memset(&info, 0, sizeof info);
    info.ErrorID = errorId;
    return info;
}

TEST(BrokerPositionAnswer, OnlyASuccessfulAnswerCountsUntilTheCachesAreEmptied)
{
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    channel->clearCaches();
    EXPECT_FALSE(channel->positionListAnswered());

    // A refused query leaves the positions unknown.
    channel->respPositionList(answer(3006), {});
    EXPECT_FALSE(channel->positionListAnswered());

    // An answer with no rows is an answer: the account holds nothing. It arrives on the order
    // system's thread.
    std::thread([&] { channel->respPositionList(answer(0), {}); }).join();
    EXPECT_TRUE(channel->positionListAnswered());
    EXPECT_TRUE(channel->getPositionList().isEmpty());

    // A logout, a lost link or another account empties the caches and the answer with them.
    channel->clearCaches();
    EXPECT_FALSE(channel->positionListAnswered());
}

// An account without deals is answered with one call without a row; only a row missing from a
// list that goes on is a fault worth an error line (which reaches standard error).
TEST(BrokerQueryLog, AnEmptyDealListIsNoError)
{
    LogFileScope log("qv-bll-deal-query");
    ASSERT_TRUE(log.initialised());
    if (!log.active()) GTEST_SKIP() << "the program logs elsewhere (an earlier test configured the log first)";

    OMSManager* manager = OMSManager::getInstance();
    std::vector<int> answered;
    auto connection = manager->m_sigRspQryTrade.connect(
        [&](const QV::RspInfoField& info, const std::vector<QV::TradeField>& rows) {
            EXPECT_EQ(info.ErrorID, 0);
            answered.push_back(static_cast<int>(rows.size()));
        });
    manager->onRspQryTrade(0, true, nullptr, nullptr);
    // A list whose middle call lacks its row is still told.
    QV::TradeField deal;
    std::memset(&deal, 0, sizeof deal);
    manager->onRspQryTrade(-1, false, nullptr, nullptr);
    manager->onRspQryTrade(-1, true, &deal, nullptr);
    connection.disconnect();
    const std::string text = log.text();

    EXPECT_EQ(answered, (std::vector<int>{0, 1}));
    std::size_t errors = 0;
    for (std::size_t at = text.find("ERROR onRspQryTrade msg null"); at != std::string::npos;
         at = text.find("ERROR onRspQryTrade msg null", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << text;
    EXPECT_NE(text.find("INFO onRspQryTrade msg null, sequenceid:0"), std::string::npos) << text;
}

} // namespace
