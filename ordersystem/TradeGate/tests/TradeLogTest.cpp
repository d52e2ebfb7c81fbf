#include "TradeLog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TradeLogTest, PasswordChangeShowsNeitherPassword)
{
    QV::ReqModifyPassword r{};
    std::strcpy(r.BrokerID, "B01");
    std::strcpy(r.User, "alice");
    std::strcpy(r.Pwd, "old-secret");
    std::strcpy(r.NewPwd, "new-secret");
    EXPECT_EQ(QV::recordText(r), "[User|alice] [BrokerID|B01]");
}

TEST(TradeLogTest, TextsStopAtTheirFieldWidth)
{
    // A user text filling all 32 bytes is followed directly by the next field's bytes.
    QV::RespCondOrderInsert r{};
    std::memset(r.User, 'u', sizeof r.User);
    std::memset(r.Acct, 'a', sizeof r.Acct);
    std::memset(r.RefID, 'r', sizeof r.RefID);
    std::memset(r.OrdID, 'o', sizeof r.OrdID); // the last field: nothing after it may be read
    EXPECT_EQ(QV::recordText(r), "[User|" + std::string(32, 'u') + "] [Acct|" + std::string(16, 'a') + "] [RefID|"
            + std::string(32, 'r') + "] [OrdID|" + std::string(20, 'o') + "]");
}

TEST(TradeLogTest, GbkIsConvertedAndStrayBytesDropped)
{
    EXPECT_EQ(QV::gbkToUtf8("abc"), "abc");
    EXPECT_EQ(QV::gbkToUtf8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87"); // two Chinese characters
    EXPECT_EQ(QV::gbkToUtf8("[ErrorMsg|bad\x81"), "[ErrorMsg|bad");           // cut at the end
    EXPECT_EQ(QV::gbkToUtf8("bad\x81 tail"), "bad tail");                      // lead byte without trail
    EXPECT_EQ(QV::gbkToUtf8("x\xFFy"), "xy");                                  // never a GBK byte
}

TEST(TradeLogTest, RecordTextsComeOutAsUtf8FieldByField)
{
    QV::RspInfoField r{};
    r.ErrorID = 10;
    std::strcpy(r.ErrorMsg, "\xD6\xD0\xCE\xC4 closed\x81"); // GBK text, a lead byte cut at the end
    EXPECT_EQ(QV::recordText(r), "[ErrorID|10] [ErrorMsg|\xE4\xB8\xAD\xE6\x96\x87 closed]");
}

TEST(TradeLogTest, ConditionOrderTextUsesCharacterCodes)
{
    QV::ReqCondOrderInsert r{};
    r.PriceType = static_cast<QV::CondPriceType>('9');
    r.CompareOp = QV::COMPARE_GE;
    r.TargetPrice = 10.5;
    r.BeginDate = 20240101;
    r.BeginTime = 93000;
    const std::string text = QV::recordText(r);
    EXPECT_NE(text.find("[Time|20240101:93000 - 0:0] [Condition|UNKNOWN(9) >= 10.500000]"), std::string::npos);
}

} // namespace
