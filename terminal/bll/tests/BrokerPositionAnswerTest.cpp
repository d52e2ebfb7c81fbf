// Whether the trading channel's position cache holds an answer: an empty cache right after a
// login or a logout says nothing about the positions, an answered empty list does.
#include <SarvikBLL/OMSTradeChannel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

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

} // namespace
