// The name conversions, the status table and the text conversions, case by case.
#include "CqgCodes.h"
#include "CqgNames.h"

#include <gtest/gtest.h>

namespace {

using namespace QV::Base::Adapter;

TEST(CqgNames, FullNamesAndCodes)
{
    const std::pair<const char*, const char*> toLocal[] = {
        {"F.US.CNZ18", "CN1812"}, {"F.US.GCEM19", "GC1906"}, {"F.US.ZUCH19", "UC1903"}, {"F.US.ZCYU18", "CU1809"},
        {"F.US.ESZ18", ""},       {"F.US.CNA18", "CN18A"},   {"AB", ""},                {"", ""}};
    for (const auto& c : toLocal) EXPECT_EQ(c.second, CqgNames::toLocalSymbol(c.first)) << c.first;
    const std::pair<const char*, const char*> toFull[] = {{"CN1812", "F.US.CNZ18"}, {"GC1906", "F.US.GCEM19"},
                                                          {"UC1903", "F.US.ZUCH19"}, {"CU1809", "F.US.ZCYU18"},
                                                          {"ES1812", "F.US."},       {"CN18", "F.US."},
                                                          {"CN1813", "F.US.CN1318"}};
    for (const auto& c : toFull) EXPECT_EQ(c.second, CqgNames::toCQGSymbol(c.first)) << c.first;
    EXPECT_TRUE(CqgNames::isTradableCode("CN1812"));
    for (const char* code : {"CN1813", "ES1812", "CN18", "CNab12", "CN181212"}) EXPECT_FALSE(CqgNames::isTradableCode(code)) << code;
    EXPECT_EQ("12", CqgNames::monthCodeToNumber("Z"));
    EXPECT_EQ("ZZ", CqgNames::monthCodeToNumber("ZZ"));
    EXPECT_EQ("F", CqgNames::monthNumberToCode("01"));
}

TEST(CqgCodes, StatusTable)
{
    const std::pair<int, OrderStatus> cases[] = {
        {1, OrderStatus::Submitting}, {2, OrderStatus::Submitting}, {8, OrderStatus::Submitting}, {16, OrderStatus::Submitting},
        {4, OrderStatus::NoTradeQueueing}, {10, OrderStatus::Canceled}, {11, OrderStatus::AllTraded}, {9, OrderStatus::NA},
        {14, OrderStatus::NA}, {99, OrderStatus::NA}, {0, OrderStatus::Error}, {3, OrderStatus::Error},
        {5, OrderStatus::Error}, {6, OrderStatus::Error}, {7, OrderStatus::Error}, {12, OrderStatus::Error},
        {13, OrderStatus::Error}, {15, OrderStatus::Error}};
    for (const auto& c : cases) EXPECT_EQ(c.second, CqgCodes::toOrderStatus(c.first)) << c.first;
    EXPECT_EQ(3, CqgCodes::toControlType(OrderType::MarketStop));
    EXPECT_EQ(4, CqgCodes::toControlType(OrderType::LimitStop));
    EXPECT_EQ(0, CqgCodes::toControlType(OrderType::MarketAuction));
    EXPECT_EQ(0, CqgCodes::toControlSide(Direction::Short));
    CQG::DateTime invalid;
    EXPECT_EQ(0, CqgCodes::dateOf(invalid));
    EXPECT_EQ(0, CqgCodes::timeOf(invalid));
}

TEST(CqgCodes, TextsAreUtf8)
{
    EXPECT_EQ("账户 A", CqgCodes::toUtf8(u"账户 A"));
    EXPECT_EQ(u"账户 A", CqgCodes::toUtf16("账户 A"));
    EXPECT_EQ("\xF0\x9F\x98\x80", CqgCodes::toUtf8(std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ("\xEF\xBF\xBD" "a", CqgCodes::toUtf8(std::u16string{0xD83D, u'a'}));
    EXPECT_EQ((std::u16string{0xD83D, 0xDE00}), CqgCodes::toUtf16("\xF0\x9F\x98\x80"));
    EXPECT_EQ(u"\xFFFD\xFFFD", CqgCodes::toUtf16("\xE4\xB8"));
}

} // namespace
