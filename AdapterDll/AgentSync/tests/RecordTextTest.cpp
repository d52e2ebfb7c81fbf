#include "RecordText.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace QV::Base::Adapter;

namespace recordtext {
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
} // namespace recordtext

TEST(RecordText, SmallRecordsWholeLines)
{
    InstrumentKey zero{};
    EXPECT_EQ("m_exchangeID:0, m_instrumentID:", toString(zero));
    InstrumentKey sse{};
    sse.m_exchangeID = Exchange::SSE;
    setText(sse.m_instrumentID, "600000");
    EXPECT_EQ("m_exchangeID:5, m_instrumentID:600000", toString(sse));

    NewStockQuotaQryRsp quota{6, 5000};
    EXPECT_EQ("m_exchange:6, m_quantity:5000", toString(quota));

    BankInfoQryRsp bank{};
    setText(bank.m_bankName, "B");
    setText(bank.m_bankCode, "C");
    bank.m_currency = Currency::CNY;
    setText(bank.m_navAccount, "N");
    setText(bank.m_bankAccount, "X");
    EXPECT_EQ("m_bankName:B, m_bankCode:C, m_currency:1, m_navAccount:N, m_bankAccount:X", toString(bank));

    BankTransferRsp transfer{};
    CollateralTransferRsp collateral{};
    RepaymentRsp repayment{};
    setText(transfer.m_orderSysRef, "R1");
    setText(collateral.m_orderSysRef, "R1");
    setText(repayment.m_orderSysRef, "R1");
    EXPECT_EQ("m_orderSysRef:R1", toString(transfer));
    EXPECT_EQ(toString(transfer), toString(collateral));
    EXPECT_EQ(toString(transfer), toString(repayment));

    MaxBuyCountQryRsp most{-300};
    EXPECT_EQ("m_buyMaxCount:-300", toString(most));
}

TEST(RecordText, NumbersAsTheStandardStreamWritesThem)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, "0"},           {12.5, "12.5"},     {100000, "100000"}, {1000000, "1e+06"},
                 {1234567.89, "1.23457e+06"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {-2.5, "-2.5"}};
    for (const Case& c : cases) {
        NewStockListQryRsp row{};
        row.m_fixPrice = c.value;
        const std::string text = toString(row);
        EXPECT_NE(std::string::npos, text.find(std::string(", m_fixPrice:") + c.text + ", m_buyUnit:")) << text;
    }
    SettlementQryRsp s{};
    s.m_stkEffect = 4294967296LL;
    s.m_matchCode = -5;
    EXPECT_NE(std::string::npos, toString(s).find("m_stkEffect:4294967296, m_matchCode:-5, m_posiStr:"));
}

TEST(RecordText, WhatIsLeftOut)
{
    // No password, whatever it holds.
    UserInfo a{};
    setText(a.m_userID, "U1");
    UserInfo b = a;
    setText(b.m_password, "TopSecret");
    EXPECT_EQ(toString(a), toString(b));
    EXPECT_EQ(0u, toString(b).find("m_userID:U1, m_accountID:, m_tradeAdapter:"));
    EXPECT_NE(std::string::npos, toString(b).find(", m_hua:m_platform:"));

    // No user or account of a nested order.
    OrderInsert o1{};
    OrderInsert o2{};
    setText(o2.m_userID, "someone");
    setText(o2.m_accountID, "else");
    EXPECT_EQ(toString(o1), toString(o2));
    EXPECT_EQ(0u, toString(o1).find("m_instrumentKey:m_exchangeID:0"));

    // No number lists of an IPO row; flags as 1 and 0.
    IPOListQryRspEx ipo{};
    ipo.m_allotDate = 20240110;
    ipo.m_countList = {500, 1000};
    ipo.m_amountList = {2.5};
    ipo.m_suspendMarginLoan = true;
    setText(ipo.m_user.m_password, "TopSecret");
    const std::string text = toString(ipo);
    EXPECT_NE(std::string::npos, text.find(", m_allotDate:20240110, m_posiStr:, m_interestDays:")) << text;
    EXPECT_NE(std::string::npos, text.find("m_suspendMarginLoan:1, m_isDisallowedInsert:0")) << text;
    EXPECT_EQ(std::string::npos, text.find("List"));
    EXPECT_EQ(std::string::npos, text.find("TopSecret"));
    IPOListQryRspEx noLists = ipo;
    noLists.m_countList.clear();
    noLists.m_amountList.clear();
    EXPECT_EQ(text, toString(noLists));
}

TEST(RecordText, NestedRecordsRunOnInline)
{
    OrderQryRspEx row{};
    setText(row.m_posiStr, "7");
    row.m_fee = 1.5;
    row.m_orderRtn.m_orderInsert.m_tmp3 = 3;
    row.m_orderRtn.m_tmp10 = 10;
    const std::string text = toString(row);
    EXPECT_EQ(0u, text.find("m_posiStr:7, m_orderRtn:m_orderInsert:m_instrumentKey:m_exchangeID:0"));
    EXPECT_EQ(text.size() - std::strlen(", m_fee:1.5"), text.rfind(", m_fee:1.5"));
    EXPECT_EQ(2u, recordtext::occurrences(text, "m_tmp1:"));
    EXPECT_NE(std::string::npos, text.find("m_tmp2:0, m_tmp3:3, m_remainVolume:")) << text;
    EXPECT_NE(std::string::npos, text.find("m_tmp10:10, m_fee:1.5"));

    AccountQryRspEx account{};
    setText(account.m_userID, "U1");
    setText(account.m_accountID, "A1");
    EXPECT_EQ(0u, toString(account).find("m_accountInfo:m_baseBusiness:m_userID:U1, m_accountID:A1, m_tradingDay:0"));

    // A text that fills its whole width is written up to the width.
    TradeQryRspEx trade{};
    std::memset(trade.m_posiStr, 'p', sizeof trade.m_posiStr);
    EXPECT_EQ(0u, toString(trade).find("m_posiStr:" + std::string(sizeof trade.m_posiStr, 'p') + ", m_tradeRtn:"));
}
