#include "DataCenterFixture.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <gtest/gtest.h>

#include <cmath>

using Market::QuoteDef::QuoteInstrumentInfo;

namespace {

QuoteInstrumentInfo record(double tick, double preClose, int typeWord = 1)
{
    QuoteInstrumentInfo r;
    r.setInt(QuoteInstrumentInfo::ExchangeAt, 7);
    r.setText(QuoteInstrumentInfo::CodeAt, 32, "00700");
    r.setDouble(QuoteInstrumentInfo::PriceTickAt, tick);
    r.setDouble(QuoteInstrumentInfo::PreCloseAt, preClose);
    r.setInt(QuoteInstrumentInfo::InstrumentTypeAt, typeWord);
    return r;
}

} // namespace

TEST(StockInformationTest, SnapshotAndBookUpdatesTakeTheirOwnFields)
{
    StockInformation m;
    m.setQuoteInstrumentInfo(record(0.01, 0.0));
    Market::QuoteDef::L1TickEx l1;
    l1.sellVolume = 7;
    l1.last = 10.5;
    l1.bidPrice[0] = 10.4;
    l1.bidPrice[3] = 9.9;
    l1.tickTime = 93000123;
    m.updateSnapShotL1(&l1);
    auto snap = m.getQuoteSnap();
    EXPECT_EQ(snap->bookDepth, 0);
    EXPECT_EQ(snap->bidLevelCount, 5);
    EXPECT_EQ(snap->level1Time, 93000123);
    EXPECT_EQ(snap->bidLevels[3].price, 0.0); // levels beyond the first are not the snapshot's
    Market::QuoteDef::L2TickEx l2;
    l2.bidLevelCount = l2.askLevelCount = 1;
    l2.last = 10.5;
    l2.preClose = 10.0;
    m.updateSnapShotL2(&l2);
    EXPECT_EQ(m.getQuoteSnap()->bidLevelCount, 1);
    EXPECT_EQ(m.getQuoteSnap()->level1Time, 93000123);
    EXPECT_EQ(snap->last, 10.5); // a held image never changes
    EXPECT_EQ(snap->bidLevelCount, 5);

    m.updateQuote10L1(&l1);
    m.updateQuote10L2(&l2);
    const auto book = m.getTickQuoteSnap();
    EXPECT_EQ(book->activeSellVolume, 7); // from the level-1 book, kept by the level-2 one
    EXPECT_EQ(book->bookDepth, 10);
    EXPECT_EQ(book->last, 0.0); // books carry no prices or totals
    EXPECT_EQ(book->volume, 0);

    // Change figures come from the snapshot, whatever the book holds.
    EXPECT_DOUBLE_EQ(m.getIncreaseAmount(), 0.5);
    EXPECT_DOUBLE_EQ(m.getIncreaseAmountRate(), 0.05);
    EXPECT_FALSE(m.isPriceValid(0.005));
    EXPECT_TRUE(m.isPriceValid(0.0051));
    l2.preClose = 0.0;
    m.updateSnapShotL2(&l2);
    EXPECT_TRUE(std::isnan(m.getIncreaseAmount())); // no previous close anywhere
    m.setPreClose(10.0);
    EXPECT_DOUBLE_EQ(m.getpreSettlement(), 10.0);
}

TEST(StockInformationTest, PreviousClosePushQueueAndClearing)
{
    StockInformation m;
    m.setQuoteInstrumentInfo(record(0.01, 8.0, StockInformation::kAltPreCloseFlag));
    Market::QuoteDef::RespPreClosePrice push;
    push.preClose = 9.0;
    m.tcpPreClosePriceChanged(&push);
    EXPECT_EQ(m.getInstrumentInfo().getDouble(StockInformation::kAltPreCloseAt), 9.0);
    EXPECT_EQ(m.getInstrumentInfo().preClose(), 8.0);

    Market::QuoteDef::OrderQueue q;
    q.bidCount = 2;
    q.askCount = 1;
    q.entries = {1, 2, 3};
    ASSERT_TRUE(m.updateOrderData(&q));
    EXPECT_EQ(m.getOrderData().bidQueue, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(m.getOrderData().askQueue, (std::vector<std::int32_t>{3}));
    q.askCount = 5; // more than arrived: refused, the queue of before stays
    EXPECT_FALSE(m.updateOrderData(&q));
    EXPECT_EQ(m.getOrderData().askQueue.size(), 1u);

    Market::QuoteDef::L2TickEx l2;
    l2.last = 3.0;
    m.updateSnapShotL2(&l2);
    m.setSelfData(1.5, 300);
    m.ClearStockData();
    const auto snap = m.getQuoteSnap();
    EXPECT_EQ(snap->last, 0.0);
    EXPECT_EQ(snap->recordType, 1004);
    EXPECT_EQ(snap->recordLength, 825);
    EXPECT_EQ(std::string(snap->key.code), "00700");
    EXPECT_EQ(m.getSelfData().quantity, 300);
}

using DataCenterQueryTest = DataCenterFixture;

TEST_F(DataCenterQueryTest, InstrumentsInKeyOrderAndOptionsOfTheirOwn)
{
    QV::Testing::MarketFiles files2({{"SESZ", "000001", 1.0}, {"SESH", "600000", 1.0}, {"SESH", "60000", 1.0}});
    files2.serveAll(web, "/files/", {32, 33, 6});
    configure({32, 33, 6});
    centre->downFile(true);
    std::vector<QuoteInstrumentInfo> all;
    centre->getAllInstrument(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].code(), "60000"); // a prefix sorts first; SSE before SZSE
    EXPECT_EQ(all[1].code(), "600000");
    EXPECT_EQ(all[2].code(), "000001");
    EXPECT_FALSE(centre->getStock(key(5, "600001")));

    StockSearch option;
    option.code = QStringLiteral("AAPL@C150");
    option.exchange = 10;
    option.name = QStringLiteral("AAPL CALL");
    centre->setOptionStockInformation(option);
    const auto first = centre->getStock(option.code, 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getInstrumentInfo().name(), "AAPL CALL");
    EXPECT_EQ(first->getInstrumentInfo().precision(), 3);
    centre->setOptionStockInformation(option); // a new, empty model replaces the held one
    EXPECT_NE(centre->getStock(option.code, 10), first);

    centre->setBottomIndex({key(7, "HSI")});
    EXPECT_TRUE(centre->isExistIndexMarket(key(7, "hsi")));
    EXPECT_FALSE(centre->isExistIndexMarket(key(6, "HSI")));
}

TEST_F(DataCenterQueryTest, AFreshCentreAfterDelInstance)
{
    files.serveAll(web, "/files/", {34, 6});
    configure({34, 6});
    centre->downFile(true);
    StockDataCenter::delInstance();
    // The old centre's slots are gone with it: a state raised now reaches no freed object.
    CommunicationManager::getInstance().sigStationState(-1);
    centre = StockDataCenter::getInstance();
    std::vector<QuoteInstrumentInfo> all;
    centre->getAllInstrument(all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(IStockDataCenter::instance(), centre);
    int failures = 0;
    connections.emplace_back(centre->sigLoadMessage.connect([&](int kind, int, QString) { failures += kind == -1; }));
    CommunicationManager::getInstance().sigStationState(-1);
    EXPECT_EQ(failures, 1);

    // Both services' availability passes through.
    std::vector<int> services;
    connections.emplace_back(
        centre->sigServiceStatusChanged.connect([&](MsgServiceStatus& s) { services.push_back(s.type * 10 + s.state); }));
    MsgServiceStatus oms{2, 2};
    OMSTradeChannel::getInstance()->m_serviceStatusSignal(oms);
    MsgServiceStatus quote{1, 1};
    CommunicationManager::getInstance().sigServiceStatus(quote);
    EXPECT_EQ(services, (std::vector<int>{22, 11}));
}
