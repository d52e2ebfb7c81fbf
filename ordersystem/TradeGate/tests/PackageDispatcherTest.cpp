#include "FakeSpi.h"
#include "LogCapture.h"
#include "PackageDispatcher.h"
#include "TradeLog.h"

#include <ordersystem/Comm/Protocol.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using QV::Encoder;

class PackageDispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<Encoder> package(int32_t msgId, int32_t requestId = 11, bool last = true)
    {
        auto enc = Encoder::create(msgId, requestId);
        enc->setLast(last);
        return enc;
    }
    static QV::RspInfoField status(int id, const char* msg)
    {
        QV::RspInfoField s{};
        s.ErrorID = id;
        std::strncpy(s.ErrorMsg, msg, sizeof s.ErrorMsg - 1);
        return s;
    }
    void dispatch(const std::shared_ptr<Encoder>& enc)
    {
        // Own copy of exactly the body, so a read past it shows up under the sanitizer.
        std::vector<unsigned char> body(enc->data(), enc->data() + enc->size());
        dispatcher.handlePackage(body.data(), static_cast<uint32_t>(body.size()));
    }

    // These cases read the line of every push they make.
    struct EveryPushLine {
        EveryPushLine() { QV::setPushLinesPerMinute(1000); }
        ~EveryPushLine() { QV::setPushLinesPerMinute(QV::kPushLinesPerMinute); }
    } everyPushLine;
    LogCapture log;
    FakeSpi spi;
    QV::PackageDispatcher dispatcher{&spi};
};

TEST_F(PackageDispatcherTest, ReplyTakesTheLastDataItemAndTheStatus)
{
    auto onlyStatus = package(QV::MSG_RSP_ORDER_INSERT, 21);
    onlyStatus->add(status(17, "rejected"));
    dispatch(onlyStatus);

    QV::OrderInsertField first{}, second{};
    first.Volume = 100;
    second.Volume = 200;
    auto twoData = package(QV::MSG_RSP_ORDER_INSERT, -5, false);
    twoData->add(first);
    twoData->add(second);
    dispatch(twoData);

    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].name, "onRspOrderInsert");
    EXPECT_EQ(ev[0].requestId, 21);
    EXPECT_TRUE(ev[0].isLast);
    EXPECT_FALSE(ev[0].hasRecord);
    EXPECT_EQ(ev[0].errorId, 17);
    EXPECT_EQ(ev[0].errorMsg, "rejected");
    EXPECT_EQ(ev[1].requestId, -5);
    EXPECT_FALSE(ev[1].isLast);
    EXPECT_FALSE(ev[1].hasStatus);
    ASSERT_TRUE(ev[1].hasRecord);
    EXPECT_EQ(reinterpret_cast<const QV::OrderInsertField*>(ev[1].record.data())->Volume, 200);
}

TEST_F(PackageDispatcherTest, EveryReplyAndPushReachesItsCallback)
{
    // One row per message id the client handles: a data item of the struct id the path looks
    // for (any id on the untyped paths), longer than every record, plus a success status.
    struct Row {
        int32_t msgId;
        const char* callback;
        bool reply;
        uint16_t structId;
    };
    const Row rows[] = {
        {QV::MSG_RSP_USER_LOGIN, "onRspUserLogin", true, 50},
        {QV::MSG_RSP_USER_LOGOUT, "onRspUserLogout", true, 50},
        {QV::MSG_RSP_ORDER_INSERT, "onRspOrderInsert", true, 50},
        {QV::MSG_RSP_ORDER_UPDATE, "onRspOrderUpdate", true, 50},
        {QV::MSG_RSP_ORDER_CANCEL, "onRspOrderCancel", true, 50},
        {QV::MSG_RSP_ORDER_INSERT_EX, "onRspOrderInsertEx", true, 50},
        {QV::MSG_RTN_ORDER, "onRtnOrder", false, 50},
        {QV::MSG_RTN_TRADE, "onRtnTrade", false, 50},
        {QV::MSG_RTN_FUND_TRANSFER, "onRtnFundTransfer", false, 50},
        {QV::MSG_RTN_POSITION, "onRtnPosition", false, 15},
        {QV::MSG_RSP_QRY_POSITION, "onRspQryPosition", true, 50},
        {QV::MSG_RSP_QRY_ORDER, "onRspQryOrder", true, 50},
        {QV::MSG_RSP_QRY_TRADE, "onRspQryTrade", true, 50},
        {QV::MSG_RSP_QRY_PARAM, "onRspQryParam", true, 50},
        {QV::MSG_RSP_QRY_CURRENCY, "onRspQryCurrency", true, 50},
        {QV::MSG_RSP_QRY_ACCOUNT, "onRspQryAccount", true, 50},
        {QV::MSG_RSP_QRY_INSTRUMENT, "onRspQryInstrument", true, 50},
        {QV::MSG_RSP_QRY_EXCHANGE, "onRspQryExchange", true, 50},
        {QV::MSG_RSP_QRY_STATEMENT, "onRspQryStatement", true, 50},
        {QV::MSG_RSP_QRY_FUND_TRANSFER, "onRspQryFundTransfer", true, 50},
        {QV::MSG_RSP_QRY_CURRENCY_EXCHANGE_RATE, "onRspQryCurrencyExchangeRate", true, 50},
        {QV::MSG_RSP_MODIFY_PASSWORD, "onRspModifyPassword", true, 50},
        {QV::MSG_RSP_QRY_IPO_INSTRUMENT, "onRspQryIPOInstrument", true, 50},
        {QV::MSG_RSP_QRY_IPO_INSTRUMENT_QTY, "onRspQryIPOInstrumentQty", true, 64},
        {QV::MSG_RSP_QRY_IPO_ORDER, "onRspQryIPOOrder", true, 50},
        {QV::MSG_RSP_IPO_ORDER_INSERT, "onRspIPOOrderInsert", true, 50},
        {QV::MSG_RSP_IPO_ORDER_CANCEL, "onRspIPOOrderCancel", true, 50},
        {QV::MSG_RSP_QRY_POSITION_TRANSFER, "onRspQryPositionTransfer", true, 50},
        {QV::MSG_RSP_STOCK_LOAN_ORDER_INSERT, "onRspStockLoanOrderInsert", true, 50},
        {QV::MSG_RSP_STOCK_LOAN_ORDER_CANCEL, "onRspStockLoanOrderCancel", true, 50},
        {QV::MSG_RSP_QUERY_STOCK_LOAN_ORDER, "onRspQueryStockLoanOrder", true, 50},
        {QV::MSG_RSP_QUERY_STOCK_LOAN_TRADE, "onRspQueryStockLoanTrade", true, 50},
        {QV::MSG_RSP_QUERY_STOCK_LOAN_POSITION, "onRspQueryStockLoanPosition", true, 50},
        {QV::MSG_RTN_STOCK_LOAN_ORDER, "onRtnStockLoanOrder", false, 311},
        {QV::MSG_RTN_STOCK_LOAN_TRADE, "onRtnStockLoanTrade", false, 312},
        {QV::MSG_RTN_STOCK_LOAN_POSITION, "onRtnStockLoanPosition", false, 313},
        {QV::MSG_RTN_STOCK_LOAN_ORDER_INSERT_ERROR, "onRtnStockLoanOrderInsertError", false, 330},
        {QV::MSG_RTN_STOCK_LOAN_ORDER_CANCEL_ERROR, "onRtnStockLoanOrderCancelError", false, 331},
        {QV::MSG_RSP_IPO_ORDER_ACTION, "onRspIPOOrderAction", true, 50},
        {QV::MSG_RTN_IPO_ORDER, "onRtnIPOOrder", false, 50},
        {QV::MSG_RTN_210005, "onRtnMsg210005", false, 50},
        {QV::MSG_RTN_FORCED_USER_LOGOUT, "onRtnForcedUserLogout", false, 50},
        {QV::MSG_RSP_COND_ORDER_INSERT, "onRspCondOrderInsert", true, 97},
        {QV::MSG_RSP_COND_ORDER_UPDATE, "onRspCondOrderUpdate", true, 101},
        {QV::MSG_RSP_COND_ORDER_CANCEL, "onRspCondOrderCancel", true, 99},
        {QV::MSG_RTN_COND_ORDER_DETAIL, "onRtnConditionOrderDetail", false, 102},
        {QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, "onRspQueryCondOrderDetail", true, 102},
    };
    std::vector<std::shared_ptr<Encoder>> packages;
    const std::vector<unsigned char> data(2000, 0x33);
    for (const Row& r : rows) {
        auto enc = package(r.msgId, 77);
        enc->add(status(0, ""));
        enc->addItem(r.structId, data.data(), static_cast<uint16_t>(data.size()));
        packages.push_back(enc);
        dispatch(enc);
        auto ev = spi.take();
        ASSERT_EQ(ev.size(), 1u) << r.callback;
        EXPECT_EQ(ev[0].name, r.callback);
        EXPECT_TRUE(ev[0].hasRecord) << r.callback;
        ASSERT_FALSE(ev[0].record.empty()) << r.callback;
        EXPECT_EQ(ev[0].record[0], 0x33) << r.callback;
        if (r.reply) {
            EXPECT_EQ(ev[0].requestId, 77) << r.callback;
            EXPECT_TRUE(ev[0].hasStatus) << r.callback;
            EXPECT_EQ(ev[0].errorId, 0) << r.callback;
        }
    }

    auto error = package(QV::MSG_ERROR, 78, false);
    error->add(status(1002, "not logged in"));
    dispatch(error);
    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].name, "onRspError");
    EXPECT_EQ(ev[0].requestId, 78);
    EXPECT_FALSE(ev[0].isLast);
    EXPECT_EQ(ev[0].errorId, 1002);

    // A callback object that overrides nothing takes every one of them.
    QV::TradeSpi plain;
    QV::PackageDispatcher quiet(&plain);
    packages.push_back(error);
    for (const auto& enc : packages) quiet.handlePackage(enc->data(), static_cast<uint32_t>(enc->size()));
    EXPECT_TRUE(log.find("[SERVICE] Failed to handle communicator package").empty());
}

TEST_F(PackageDispatcherTest, ShortItemsAreNeverReadPastTheirEnd)
{
    // An order row of 100 bytes on the untyped reply path and a borrowed position of 90 bytes on
    // the typed push path both arrive as zero-padded full records.
    std::vector<unsigned char> row(100, 0x41);
    auto reply = package(QV::MSG_RSP_QRY_ORDER);
    reply->addItem(QV::OrderField::StructId, row.data(), 100);
    dispatch(reply);

    std::vector<unsigned char> pos(90, 0x07);
    auto push = package(QV::MSG_RTN_STOCK_LOAN_POSITION);
    push->addItem(QV::StockLoanPosition::StructId, pos.data(), 90);
    dispatch(push);

    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 2u);
    ASSERT_EQ(ev[0].record.size(), sizeof(QV::OrderField));
    EXPECT_EQ(ev[0].record[99], 0x41);
    EXPECT_EQ(ev[0].record[100], 0);
    EXPECT_EQ(ev[0].record.back(), 0);
    ASSERT_EQ(ev[1].name, "onRtnStockLoanPosition");
    EXPECT_EQ(ev[1].record[89], 0x07);
    EXPECT_EQ(std::vector<unsigned char>(ev[1].record.begin() + 90, ev[1].record.end()), std::vector<unsigned char>(6, 0));
    EXPECT_EQ(log.find("Invalid struct data size 90 as 96 is required").size(), 1u);
}

TEST_F(PackageDispatcherTest, TypedPushWithoutItsRecordLogsNullDataAndCallsNothing)
{
    QV::OrderField wrongId{};
    auto push = package(QV::MSG_RTN_POSITION);
    push->addItem(16, &wrongId, 272);
    dispatch(push);
    dispatch(package(QV::MSG_RTN_ORDER)); // an order push without a record: same treatment

    EXPECT_TRUE(spi.events().empty());
    EXPECT_EQ(log.find("[TRADE-GATE] [PUSH] [Position] - { null data }").size(), 1u);
    EXPECT_EQ(log.find("[TRADE-GATE] [PUSH] [Order] - { null data }").size(), 1u);
}

TEST_F(PackageDispatcherTest, ConditionOrderRepliesAlwaysCarryAStatus)
{
    dispatch(package(QV::MSG_RSP_COND_ORDER_INSERT, 3));

    QV::RespCondOrderInsert rec{};
    std::strcpy(rec.OrdID, "C1");
    auto wrongId = package(QV::MSG_RSP_COND_ORDER_CANCEL, 4);
    wrongId->add(QV::RespCondOrderInsert::InsertReplyStructId, rec); // 97 where 99 belongs
    dispatch(wrongId);

    auto ok = package(QV::MSG_RSP_COND_ORDER_UPDATE, 5);
    ok->add(QV::RespCondOrderInsert::UpdateReplyStructId, rec);
    dispatch(ok);

    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].name, "onRspCondOrderInsert");
    EXPECT_EQ(ev[0].errorId, -1001);
    EXPECT_EQ(ev[0].errorMsg, "resp is null");
    EXPECT_FALSE(ev[0].hasRecord);
    EXPECT_EQ(ev[1].name, "onRspCondOrderCancel");
    EXPECT_FALSE(ev[1].hasRecord);
    EXPECT_EQ(ev[1].errorId, -1001);
    EXPECT_EQ(ev[2].name, "onRspCondOrderUpdate");
    EXPECT_TRUE(ev[2].hasStatus);
    EXPECT_EQ(ev[2].errorId, 0);
    EXPECT_TRUE(ev[2].hasRecord);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [COND-ORDER-INSERT] [Seq|3] FAILED, [ErrorID|-1001] [ErrorMsg|resp is null]").size(), 1u);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [COND-ORDER-UPDATE] [Seq|5] [User|] [Acct|] [RefID|] [OrdID|C1] SUCC").size(), 1u);
}

TEST_F(PackageDispatcherTest, ConditionOrderDetailReplyGivesOneCallWithTheList)
{
    dispatch(package(QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, 8));
    QV::ConditionOrderDetail d{};
    d.Status = QV::COND_STATUS_FILLED;
    auto two = package(QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, 9);
    two->add(d);
    two->add(d);
    dispatch(two);
    auto push = package(QV::MSG_RTN_COND_ORDER_DETAIL);
    push->add(d);
    dispatch(push);

    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].count, 0u);
    EXPECT_EQ(ev[0].errorId, 0);
    EXPECT_EQ(ev[1].count, 2u);
    EXPECT_EQ(ev[2].name, "onRtnConditionOrderDetail");
    EXPECT_EQ(log.find("[QUERY-COND-ORDER-DETAIL] [Seq|9] [RecNum|2] SUCC").size(), 1u);
    EXPECT_EQ(log.find("[TRADE-GATE] [PUSH] [COND-ORDER-DETAIL] - { ").size(), 1u);
    EXPECT_EQ(log.find("[Status|FILLED(50)]").size(), 1u);
}

TEST_F(PackageDispatcherTest, IpoQuantityRowsCarryTheLastFlagOnlyOnTheLastRow)
{
    for (bool last : {true, false}) {
        QV::IPOInstrumentQtyField row{};
        auto enc = package(QV::MSG_RSP_QRY_IPO_INSTRUMENT_QTY, 30, last);
        for (int i = 0; i < 3; ++i) enc->add(row);
        dispatch(enc);
        auto ev = spi.take();
        ASSERT_EQ(ev.size(), 3u);
        EXPECT_FALSE(ev[0].isLast);
        EXPECT_FALSE(ev[1].isLast);
        EXPECT_EQ(ev[2].isLast, last);
    }
    auto failed = package(QV::MSG_RSP_QRY_IPO_INSTRUMENT_QTY, 31);
    failed->add(status(5, "no offer"));
    dispatch(failed);
    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_FALSE(ev[0].hasRecord);
    EXPECT_EQ(ev[0].errorId, 5);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [QryIPOInstrumentQty] [Seq|31] FAILED, { [ErrorID|5] [ErrorMsg|no offer] }").size(), 1u);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [QryIPOInstrumentQty] [Seq|30] SUCC, { [RecNum|3] }").size(), 2u);
}

TEST_F(PackageDispatcherTest, LoggedReplyWithoutRecordSaysEmptyResp)
{
    auto enc = package(QV::MSG_RSP_MODIFY_PASSWORD, 12);
    enc->add(status(0, ""));
    dispatch(enc);
    auto ev = spi.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_FALSE(ev[0].hasRecord);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [ModifyPassword] [Seq|12] [Last|Y] SUCC - { empty resp }").size(), 1u);

    auto failed = package(QV::MSG_RSP_STOCK_LOAN_ORDER_INSERT, 13, false);
    failed->add(status(9, "no stock"));
    dispatch(failed);
    EXPECT_EQ(log.find("[StockLoanOrderInsert] [Seq|13] [Last|N] FAILED - { [ErrorID|9] [ErrorMsg|no stock] }").size(), 1u);

    // A character cut at the end of a text field is dropped there; it does not swallow the
    // bracket that follows it in the line.
    auto cut = package(QV::MSG_RSP_QUERY_STOCK_LOAN_TRADE, 14);
    cut->add(status(10, "closed\x81"));
    dispatch(cut);
    EXPECT_EQ(log.find("[QueryStockLoanTrade] [Seq|14] [Last|Y] FAILED - { [ErrorID|10] [ErrorMsg|closed] }").size(), 1u);
}

TEST_F(PackageDispatcherTest, MalformedBodyOrThrowingCallbackDropsOnlyThatPackage)
{
    class ThrowingSpi : public FakeSpi {
        void onRspUserLogout(int, bool, QV::UserLogoutField*, QV::RspInfoField*) override
        {
            throw std::runtime_error("boom");
        }
    } throwing;
    QV::PackageDispatcher d(&throwing);
    unsigned char tenBytes[10] = {};
    d.handlePackage(tenBytes, sizeof tenBytes);
    auto logout = package(QV::MSG_RSP_USER_LOGOUT);
    d.handlePackage(logout->data(), static_cast<uint32_t>(logout->size()));
    auto login = package(QV::MSG_RSP_USER_LOGIN, 2);
    d.handlePackage(login->data(), static_cast<uint32_t>(login->size()));
    auto ignored = package(QV::MSG_REQ_ORDER_INSERT_EX); // a request id: not ours to handle
    d.handlePackage(ignored->data(), static_cast<uint32_t>(ignored->size()));

    auto ev = throwing.take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].name, "onRspUserLogin");
    EXPECT_EQ(log.find("[SERVICE] Failed to handle communicator package, error: invalid package length 10, pos: 0, need_len: 32").size(), 1u);
    EXPECT_EQ(log.find("[SERVICE] Failed to handle communicator package, error: boom").size(), 1u);
}

// The order system reports orders several times a second all day: each push site writes a
// few lines a minute and the next line says how many it left out.
TEST_F(PackageDispatcherTest, OrderPushesWriteAFewLinesAMinute)
{
    QV::setPushLinesPerMinute(QV::kPushLinesPerMinute); // the program's budget
    QV::PushLogBudget budget;
    const struct {
        long long minute;
        int calls;
        int written;
        long long firstLeftOut;
    } steps[] = {{100, 50, QV::kPushLinesPerMinute, 0}, {100, 5, 0, 0}, {101, 2, 2, 50 + 5 - QV::kPushLinesPerMinute}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.minute);
        int written = 0;
        long long first = -1;
        for (int i = 0; i < step.calls; ++i) {
            long long leftOut = -1;
            if (!budget.takeAt(step.minute, leftOut)) continue;
            if (first < 0) first = leftOut;
            ++written;
        }
        EXPECT_EQ(written, step.written);
        if (step.written > 0) EXPECT_EQ(first, step.firstLeftOut);
    }

    // Through the dispatcher: every push is delivered.
    for (int i = 0; i < 100; ++i) {
        QV::OrderField o{};
        o.Vol = 100 + i;
        auto push = package(QV::MSG_RTN_ORDER);
        push->add(o);
        dispatch(push);
    }
    EXPECT_EQ(spi.count("onRtnOrder"), 100u);
    // The hundred may straddle a minute's edge.
    EXPECT_LE(log.find("[TRADE-GATE] [PUSH] [Order] - { ").size(), 2u * QV::kPushLinesPerMinute);
}

TEST_F(PackageDispatcherTest, OrderAndTradePushLines)
{
    QV::OrderField o{};
    o.Vol = 200;
    o.TrdVol = 150.5;
    o.Exch = QV::EXCHANGE_HKEX;
    o.Status = QV::ORDER_STATUS_PARTIALLY_FILLED;
    std::memset(o.OrdStatusInfo, 'x', sizeof o.OrdStatusInfo); // no terminator
    auto push = package(QV::MSG_RTN_ORDER);
    push->add(o);
    dispatch(push);

    QV::TradeField tr{};
    std::strcpy(tr.TrdID, "8812");
    auto tpush = package(QV::MSG_RTN_TRADE);
    tpush->add(tr);
    dispatch(tpush);

    EXPECT_EQ(spi.count("onRtnOrder"), 1u);
    EXPECT_EQ(spi.count("onRtnTrade"), 1u);
    auto order = log.find("[TRADE-GATE] [PUSH] [Order] - { ");
    ASSERT_EQ(order.size(), 1u);
    EXPECT_NE(order[0].find("[Exch|HKEX(1)]"), std::string::npos);
    EXPECT_NE(order[0].find("[Vol|200.000000]"), std::string::npos);
    EXPECT_NE(order[0].find("[TrdVol|150.5]"), std::string::npos);
    EXPECT_NE(order[0].find("[Status|PARTIALLY_FILLED(3)]"), std::string::npos);
    EXPECT_NE(order[0].find("[OrdStatusInfo|" + std::string(128, 'x') + "] [Bcan|]"), std::string::npos);
    EXPECT_EQ(log.find("[TrdID|8812] [Side|UNKNOWN(0)]").size(), 1u);
}

} // namespace
