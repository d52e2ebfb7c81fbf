// The stand-ins' wire: frames round-trip to the right callback, and malformed frames are refused.
#include <QV/sdk/ctp/CtpWire.h>
#include <QV/sdk/ctp/ThostFtdcMdApi.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Spi : CThostFtdcTraderSpi {
    std::string seen;
    void OnRtnOrder(CThostFtdcOrderField* o) override { seen = o ? std::string("order ") + o->OrderRef : "order null"; }
    void OnRspQryTrade(CThostFtdcTradeField* t, CThostFtdcRspInfoField* r, int id, bool last) override
    {
        seen = std::string("trade ") + (t ? t->TradeID : "null") + " " + (r ? std::to_string(r->ErrorID) : "-") + " " +
               std::to_string(id) + (last ? " last" : "");
    }
};

bool dispatchOne(const std::string& bytes, Spi& spi, int& reason)
{
    CtpWire::Frame frame;
    std::size_t used = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (CtpWire::decodeFrame(data, bytes.size(), frame, used) != CtpWire::Decode::Complete) return false;
    return used == bytes.size() && CtpWire::dispatchTrader(frame, &spi, reason);
}

TEST(CtpWire, RecordsReachTheirCallbackWithAndWithoutTheirParts)
{
    Spi spi;
    int reason = 0;
    CThostFtdcOrderField order{};
    std::strcpy(order.OrderRef, "12");
    std::string bytes;
    CtpWire::appendRecord(bytes, CtpWire::RtnOrder, 0, true, nullptr, &order, sizeof order);
    ASSERT_TRUE(dispatchOne(bytes, spi, reason));
    EXPECT_EQ("order 12", spi.seen);

    bytes.clear();
    CtpWire::appendRecord(bytes, CtpWire::RtnOrder, 0, true, nullptr, nullptr, 0);
    ASSERT_TRUE(dispatchOne(bytes, spi, reason));
    EXPECT_EQ("order null", spi.seen);

    CThostFtdcRspInfoField rsp{};
    rsp.ErrorID = 7;
    CThostFtdcTradeField trade{};
    std::strcpy(trade.TradeID, "T1");
    bytes.clear();
    CtpWire::appendRecord(bytes, CtpWire::RspQryTrade, 42, true, &rsp, &trade, sizeof trade);
    ASSERT_TRUE(dispatchOne(bytes, spi, reason));
    EXPECT_EQ("trade T1 7 42 last", spi.seen);

    bytes.clear();
    CtpWire::appendDisconnect(bytes, 0x1001);
    ASSERT_TRUE(dispatchOne(bytes, spi, reason));
    EXPECT_EQ(0x1001, reason);
}

TEST(CtpWire, RefusesBodiesThatDoNotFitTheirTypeAndOversizedLengths)
{
    Spi spi;
    int reason = 0;
    CThostFtdcOrderField order{};
    std::string good;
    CtpWire::appendRecord(good, CtpWire::RtnOrder, 0, true, nullptr, &order, sizeof order);

    std::string shortBody = good.substr(0, good.size() - 1);
    shortBody[0] = static_cast<char>(shortBody[0] - 1);
    EXPECT_FALSE(dispatchOne(shortBody, spi, reason));

    std::string wrongType = good;
    wrongType[4] = static_cast<char>(CtpWire::RtnTrade);
    EXPECT_FALSE(dispatchOne(wrongType, spi, reason));

    std::string unknown = good;
    unknown[4] = 99;
    EXPECT_FALSE(dispatchOne(unknown, spi, reason));

    std::string huge = good;
    huge[3] = 0x7f;
    CtpWire::Frame frame;
    std::size_t used = 0;
    EXPECT_EQ(CtpWire::Decode::Error,
              CtpWire::decodeFrame(reinterpret_cast<const unsigned char*>(huge.data()), huge.size(), frame, used));
    EXPECT_EQ(CtpWire::Decode::NeedMore,
              CtpWire::decodeFrame(reinterpret_cast<const unsigned char*>(good.data()), good.size() - 1, frame, used));
}

TEST(CtpWire, CodeListsCarryTheirCountExactly)
{
    char a[] = "cu1805", b[] = "IF1806";
    char* codes[] = {a, b};
    std::string bytes;
    CtpWire::appendCodes(bytes, CtpWire::SubMarketData, codes, 2);
    CtpWire::Frame frame;
    std::size_t used = 0;
    ASSERT_EQ(CtpWire::Decode::Complete,
              CtpWire::decodeFrame(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), frame, used));
    std::vector<std::string> list;
    ASSERT_TRUE(CtpWire::codeList(frame, list));
    EXPECT_EQ((std::vector<std::string>{"cu1805", "IF1806"}), list);
    bytes[CtpWire::kHeaderSize] = 3; // claims a third code it does not carry
    ASSERT_EQ(CtpWire::Decode::Complete,
              CtpWire::decodeFrame(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), frame, used));
    EXPECT_FALSE(CtpWire::codeList(frame, list));
}

} // namespace
