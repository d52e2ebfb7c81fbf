// The answer readers: message texts in, records out.
#include "VozudClient.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

using namespace QV::Base::Adapter;

namespace {
template <class Out>
Out read(bool (*reader)(const pugi::xml_node&, Out&), const std::string& text)
{
    Out out{};
    VozudClient::read(reader, text, out);
    return out;
}
} // namespace

TEST(VozudReaders, OrderRowsStartEmptySoNothingCarriesFromTheRowBefore)
{
    const auto rows = read(&VozudClient::getMulti_order_response, R"(<message type="multi_order_response" msgnum="9">
  <order><reference>R1</reference><order_no>V1</order_no><order_status>WA</order_status>
    <last_order_action_code>Cancel</last_order_action_code><reject_reason>price off</reject_reason>
    <create_time>2026-07-03 09:30:15</create_time><updated_time>2026-07-03 09:31:00</updated_time>
    <exchange_code>SHA</exchange_code><product_code>600519</product_code><bs_flag>B</bs_flag>
    <order_type>L</order_type><ccy>CNY</ccy><qty>300</qty><price>1702.5</price><exec_qty>100</exec_qty>
    <outstand_qty>200</outstand_qty><exec_price>1702.1</exec_price>
    <hold_release_condition>TIME 2026-07-03 10:00:00</hold_release_condition></order>
  <skipped/>
  <order><reference>R2</reference><order_status>ZZ</order_status><exchange_code>LSE</exchange_code>
    <create_time>2026-07-03 09:30:1</create_time><order_type>X</order_type><bs_flag>Q</bs_flag></order>
</message>)");
    ASSERT_EQ(2u, rows.size());
    const OrderRtn& a = rows[0].m_orderRtn;
    EXPECT_EQ("R1", textOf(a.m_orderInsert.m_orderLocalRef));
    EXPECT_EQ(OrderStatus::PendingCancel, a.m_status);
    EXPECT_EQ("price off", textOf(a.m_statusInfo));
    EXPECT_EQ(20260703, a.m_orderInsert.m_tradingDay);
    EXPECT_EQ(93015, a.m_orderInsert.m_insertTime);
    EXPECT_EQ(93100, a.m_updateTime);
    EXPECT_EQ(Exchange::SSE, a.m_orderInsert.m_instrumentKey.m_exchangeID);
    EXPECT_EQ(Direction::Buy, a.m_orderInsert.m_direction);
    EXPECT_EQ(OrderType::Limit, a.m_orderInsert.m_orderType);
    EXPECT_EQ(Currency::CNY, a.m_orderInsert.m_currency);
    EXPECT_EQ(300, a.m_orderInsert.m_volume);
    EXPECT_EQ(100, a.m_tradeVolume);
    EXPECT_EQ(200, a.m_remainVolume);
    EXPECT_DOUBLE_EQ(1702.1, a.m_averageFilledPrice);
    EXPECT_EQ(CondType::Time, a.m_orderInsert.m_condType);
    EXPECT_EQ("TIME 2026-07-03 10:00:00", textOf(a.m_conditionContext));
    const OrderRtn& b = rows[1].m_orderRtn;
    EXPECT_EQ("", textOf(b.m_statusInfo));
    EXPECT_EQ(OrderStatus::NA, b.m_status);
    EXPECT_EQ(Exchange::NA, b.m_orderInsert.m_instrumentKey.m_exchangeID);
    EXPECT_EQ(0, b.m_orderInsert.m_tradingDay); // 18 characters: no time read
    EXPECT_EQ(OrderType::NA, b.m_orderInsert.m_orderType);
    EXPECT_EQ(Direction::NA, b.m_orderInsert.m_direction);
    EXPECT_TRUE(read(&VozudClient::getMulti_order_response, "not xml").empty());
}

TEST(VozudReaders, OutstandingOrdersFillTheOrderTableByReference)
{
    std::map<std::string, OrderVozud> table;
    VozudClient::read(&VozudClient::getos_order_response, std::string(R"(<message type="os_order_response">
  <order><reference>R1</reference><order_no>V1</order_no><order_status>Q</order_status><qty>100</qty>
    <exec_qty>0</exec_qty><exchange_code>HKEX</exchange_code><product_code>00700</product_code></order>
  <order><reference>R1</reference><order_no>V2</order_no><order_status>PEX</order_status><qty>400</qty>
    <exec_qty>100</exec_qty><exec_price>368.2</exec_price><exchange_code>US</exchange_code></order>
</message>)"), table);
    ASSERT_EQ(1u, table.size());
    const OrderVozud& o = table.at("R1");
    EXPECT_EQ("V2", o.m_orderNo);
    EXPECT_EQ("PEX", o.m_orderStatus);
    EXPECT_EQ(100, o.m_execQty);
    EXPECT_DOUBLE_EQ(368.2, o.m_orderInsert.m_stopPrice);
    EXPECT_EQ(Exchange::NASDAQ, o.m_orderInsert.m_instrumentKey.m_exchangeID);
    EXPECT_EQ("", textOf(o.m_orderInsert.m_instrumentKey.m_instrumentID));
}

TEST(VozudReaders, TradeRowsCarryTheirOrderAndTheExchangesReference)
{
    const auto trades = read(&VozudClient::getMulti_Trade_response, R"(<message type="multi_order_response">
  <order><reference>R1</reference><order_no>V1</order_no><qty>400</qty><exec_qty>400</exec_qty>
    <exchange_code>HKEX</exchange_code><product_code>00700</product_code><bs_flag>S</bs_flag>
    <trades><trade><trade_id>T1</trade_id><price>368.2</price><qty>100</qty>
             <create_time>2026-07-03 09:30:15</create_time><exch_trade_ref>X-1</exch_trade_ref></trade>
            <trade><trade_id>T2</trade_id><price>368.4</price><qty>300</qty>
             <create_time>2026-07-03 09:30:1</create_time></trade></trades></order>
  <order><reference>R2</reference><trades/></order>
</message>)");
    ASSERT_EQ(2u, trades.size());
    EXPECT_EQ("X-1", textOf(trades[0].m_tradeRtn.m_tradeID));
    EXPECT_EQ(93015, trades[0].m_tradeRtn.m_tradeTime);
    EXPECT_EQ("T2", textOf(trades[1].m_tradeRtn.m_tradeID));
    EXPECT_EQ(300, trades[1].m_tradeRtn.m_tradeVolume);
    EXPECT_EQ(0, trades[1].m_tradeRtn.m_tradeTime); // 18 characters would cut the seconds
    EXPECT_EQ("V1", textOf(trades[1].m_tradeRtn.m_orderInsert.m_orderSysRef));
    EXPECT_EQ(400, trades[1].m_tradeRtn.m_orderInsert.m_volume);

    const auto ofOrder = read(&VozudClient::getorder_trades_enq_response, R"(<message>
  <trades><trade><trade_id>T1</trade_id><qty>100</qty><price>1.5</price></trade><trade><trade_id>T2</trade_id></trade></trades>
</message>)");
    ASSERT_EQ(2u, ofOrder.size());
    EXPECT_EQ(0, ofOrder[1].m_tradeRtn.m_tradeVolume);
    EXPECT_DOUBLE_EQ(0, ofOrder[1].m_tradeRtn.m_tradePrice);
}

TEST(VozudReaders, PositionsAndCashOfThePortfolio)
{
    const std::string text = R"(<message type="portfolio_response">
  <product_pos>
    <product><exchange_code>SHA</exchange_code><product_code>600519</product_code><qty>900</qty>
      <avail_sell_qty>1</avail_sell_qty><os_sell_qty>300</os_sell_qty><max_sell_qty>800</max_sell_qty><ccy>CNY</ccy></product>
    <product><exchange_code>HKEX</exchange_code><avail_sell_qty>400</avail_sell_qty><max_sell_qty>800</max_sell_qty></product>
    <product><exchange_code>NA</exchange_code><avail_sell_qty>400</avail_sell_qty><max_sell_qty>800</max_sell_qty></product>
  </product_pos>
  <cash_pos><cash><ccy>HKD</ccy><amt>100.5</amt><rate>1</rate></cash><cash><ccy>USD</ccy></cash></cash_pos>
</message>)";
    const auto positions = read(&VozudClient::getportfolio_product_pos, text);
    ASSERT_EQ(3u, positions.size());
    EXPECT_EQ(800, positions[0].m_positionStatics.m_oldPosition);
    EXPECT_EQ(500, positions[0].m_positionStatics.m_canCloseVol);
    EXPECT_EQ(400, positions[1].m_positionStatics.m_canCloseVol);
    EXPECT_EQ(0, positions[2].m_positionStatics.m_canCloseVol);
    for (const auto& p : positions) EXPECT_EQ(1, static_cast<int>(p.m_positionStatics.m_instrumentType));
    std::vector<PositionQryRsp> none;
    EXPECT_FALSE(VozudClient::read(&VozudClient::getportfolio_product_pos, std::string("<m/>"), none));

    const auto cash = read(&VozudClient::getportfolio_cash_pos, text);
    ASSERT_EQ(2u, cash.size());
    const AccountInfo& hkd = cash[0].m_accountInfo;
    EXPECT_DOUBLE_EQ(100.5, hkd.m_balance);
    EXPECT_DOUBLE_EQ(100.5, hkd.m_available);
    EXPECT_DOUBLE_EQ(100.5, hkd.m_fetch);
    EXPECT_DOUBLE_EQ(100.5, hkd.m_dynamicRights);
    EXPECT_DOUBLE_EQ(0, hkd.m_totalMV);
    EXPECT_DOUBLE_EQ(0, cash[1].m_accountInfo.m_balance); // not the HKD row's
}

TEST(VozudReaders, MovementsKeepOnlyDepositsWithdrawalsAndTransfers)
{
    const auto cash = read(&VozudClient::getcash_io_response, R"(<message>
  <cash><id>C1</id><tran_type>Withdraw</tran_type><amount>200</amount><remark>提款 ATM</remark>
    <create_time>2026-12-01</create_time><approve_time>2026-12-02 10:00:00</approve_time><ccy>HKD</ccy></cash>
  <cash><id>C2</id><amount>-200</amount><tran_type>Deposit</tran_type><remark>存款</remark></cash>
  <cash><id>C3</id><amount>5</amount><remark>fee</remark></cash>
  <cash><id>C4</id><amount>5</amount></cash>
</message>)");
    ASSERT_EQ(2u, cash.size());
    EXPECT_DOUBLE_EQ(-200, cash[0].m_amount);
    EXPECT_EQ(20261201, cash[0].m_insertDate);
    EXPECT_EQ(20261202, cash[0].m_tradingDay);
    EXPECT_EQ(1, cash[0].m_status);
    EXPECT_DOUBLE_EQ(200, cash[1].m_amount);
    EXPECT_EQ(0, cash[1].m_insertDate);
    EXPECT_EQ(Currency::NA, cash[1].m_currency);

    const auto products = read(&VozudClient::getproduct_io_response, R"(<message>
  <product><exchange_code>SZA</exchange_code><product_code>000001</product_code><qty>100</qty><status>N</status>
    <tran_type>Withdraw</tran_type><create_user>ops01</create_user><remark>转出</remark></product>
  <product><status>Y</status><remark>adjust</remark></product>
</message>)");
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(3, products[0].m_status);
    EXPECT_EQ(TransferDirection::Out, products[0].m_dir);
    EXPECT_EQ(Exchange::SZSE, products[0].m_instrumentKey.m_exchangeID);
    EXPECT_EQ("ops01", textOf(products[0].m_createUser));
}

TEST(VozudReaders, IpoListWithPriceRangeFeesAndQuantities)
{
    const auto ipos = read(&VozudClient::getipo_master_response, R"(<message>
  <ipo><id>I1</id><exchange_code>HKEX</exchange_code><product_code>02099</product_code><name>New Co</name>
    <issue_price_range> 10.5 - 12.0 </issue_price_range><max_margin_ratio>90</max_margin_ratio><charge>100</charge>
    <loan_charge>50</loan_charge><start_time>2026-12-01 09:00:0</start_time><listing_date>2026-12-20</listing_date></ipo>
  <ipo><id>I2</id><exchange_code>HKEX</exchange_code><product_code>02100</product_code><issue_price_range>8.8</issue_price_range></ipo>
  <ipo_qty><id>I1</id><qty>500</qty></ipo_qty><ipo_qty><id>I1</id><qty>100</qty></ipo_qty>
  <ipo_qty><id>I9</id><qty>7</qty></ipo_qty><ipo_qty><qty>3</qty></ipo_qty>
</message>)");
    ASSERT_EQ(2u, ipos.size());
    EXPECT_DOUBLE_EQ(10.5, ipos[0].m_minPrice);
    EXPECT_DOUBLE_EQ(12.0, ipos[0].m_maxPrice);
    EXPECT_DOUBLE_EQ(0.9, ipos[0].m_ratio);
    EXPECT_DOUBLE_EQ(150, ipos[0].m_marginApplyFee);
    EXPECT_EQ(20261201, ipos[0].m_startDate);
    EXPECT_EQ(20261220, ipos[0].m_openDate);
    ASSERT_EQ(2, ipos[0].m_countListSize);
    EXPECT_EQ(500, ipos[0].m_countList[0]);
    EXPECT_EQ(100, ipos[0].m_countList[1]);
    EXPECT_EQ(500, ipos[0].m_unit);
    EXPECT_DOUBLE_EQ(0, ipos[1].m_minPrice);
    EXPECT_DOUBLE_EQ(0, ipos[1].m_applyFee); // not the first IPO's
    EXPECT_EQ(0, ipos[1].m_countListSize);

    const auto applications = read(&VozudClient::getipo_enq_response, R"(<message>
  <application><exchange_code>HKEX</exchange_code><amount>5000</amount></application>
  <application><qty>1000</qty><actual_qty>500</actual_qty><amount>5000</amount><refund_amt>2500</refund_amt></application>
</message>)");
    ASSERT_EQ(2u, applications.size());
    EXPECT_DOUBLE_EQ(0, applications[0].m_payAmt);
    EXPECT_DOUBLE_EQ(5000, applications[1].m_payAmt);
    EXPECT_EQ(500, applications[1].m_hitVolume);
}

TEST(VozudReaders, CurrenciesBalancesAndAuthentication)
{
    VozudCurrencyTable table;
    table["JPY"].m_rate = 0.05;
    VozudClient::read(&VozudClient::getccy_enq_response, std::string(R"(<message>
  <currency><ccy>USD</ccy><rate>7.8</rate><bid_rate>7.79</bid_rate></currency>
  <currency><ccy>HKD</ccy><base_ccy>Y</base_ccy><rate>1</rate></currency>
  <currency><ccy>USD</ccy><rate>7.81</rate></currency>
</message>)"), table);
    EXPECT_EQ(3u, table.size());
    EXPECT_DOUBLE_EQ(7.81, table["USD"].m_rate);
    EXPECT_DOUBLE_EQ(0, table["USD"].m_bidRate); // replaced whole
    EXPECT_TRUE(table["HKD"].m_baseCurrency);
    EXPECT_FALSE(table["USD"].m_baseCurrency);

    const auto bals = read(&VozudClient::getclient_cash_bal_response, R"(<message><bals>
  <bal><ccy>HKD</ccy><bos_t0_amt>1</bos_t0_amt><bos_t1_amt>2</bos_t1_amt><bos_tn_amt>3</bos_tn_amt>
    <bos_db_interest>4</bos_db_interest><bos_cr_interest>5</bos_cr_interest></bal><bal><ccy>USD</ccy></bal></bals></message>)");
    ASSERT_EQ(2u, bals.size());
    EXPECT_DOUBLE_EQ(5, bals[0].m_creditInterest);
    EXPECT_DOUBLE_EQ(0, bals[1].m_t0Amount);

    const auto auth = read(&VozudClient::getclient_auth_response, R"(<message><client_acc_code>C1001</client_acc_code>
  <last_login_time>2026-12-16 18:45:09</last_login_time></message>)");
    EXPECT_EQ("C1001", textOf(auth.m_accountID));
    EXPECT_EQ(20261216, auth.m_lastLoginDate);
    EXPECT_EQ(184509, auth.m_lastLoginTime);
}
