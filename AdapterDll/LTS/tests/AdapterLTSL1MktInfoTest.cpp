// The LTS market-info adapter over the level-1 library's query interface against the loopback
// hub: the list at start, a start that is never answered and then retried, and the row
// conversion's table of cases.
#include "AdapterLTSL1_MktInfo.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/L1Hub.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>

using namespace QV::Base::Adapter;
using QV::Testing::L1Hub;

namespace {

class AdapterLTSL1MktInfoTest : public ::testing::Test {
protected:
    boost::shared_ptr<MktInfoAdapter> create()
    {
        const std::string xml = "<configure><adapters><item key=\"staticMD\" value=\"ltsinfo\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_PLUGIN_DIR) +
                                "\"/><ltsinfo><item key=\"dll\" value=\"QV_Adapter_LTS.dll\"/><item key=\"type\" value=\"LTSL1\"/>"
                                "<item key=\"mktInfoAddrs\" value=\"" + hub.address() +
                                "\"/><item key=\"brokerID\" value=\"2011\"/><item key=\"userID\" value=\"u1\"/>"
                                "<item key=\"passwordM\" value=\"pw\"/><item key=\"authCode\" value=\"ac\"/>"
                                "</ltsinfo></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        return factory.createMktInfoAdapter("ltsinfo");
    }

    L1Hub hub;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

CSecurityFtdcInstrumentField row(const char* code, const char* exchange, char productClass)
{
    CSecurityFtdcInstrumentField r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.InstrumentID, code);
    std::strcpy(r.ExchangeID, exchange);
    std::strcpy(r.InstrumentName, "NAME");
    r.ProductClass = productClass;
    r.DeliveryYear = 2027;
    r.DeliveryMonth = 3;
    r.VolumeMultiple = 10000;
    r.PriceTick = 0.001;
    r.ExecPrice = 2.5;
    std::strcpy(r.CreateDate, "20261201");
    std::strcpy(r.ExpireDate, "20270324");
    r.MaxLimitOrderVolume = 100;
    return r;
}

} // namespace

TEST_F(AdapterLTSL1MktInfoTest, StartReturnsWithTheListAndAFailedStartCanBeRetried)
{
    auto a = create();
    ASSERT_TRUE(a);
    auto& info = dynamic_cast<AdapterLTSL1_MktInfo&>(*a);
    hub.setAnswerLogin(false);
    info.setWaitLimit(std::chrono::milliseconds(300));
    EXPECT_EQ(-1, a->start());
    EXPECT_EQ(0, info.status());
    EXPECT_TRUE(a->getInstrument().empty());

    hub.setAnswerLogin(true);
    info.setWaitLimit(std::chrono::seconds(30));
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(0, a->start());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
    EXPECT_EQ(2, info.status());
    EXPECT_FALSE(a->getInstrument().empty());
    EXPECT_EQ(0, a->start()); // already complete
    EXPECT_EQ(0, a->stop());
    EXPECT_EQ(0, info.status());
    ASSERT_EQ(0, a->start());
    EXPECT_FALSE(a->getInstrument().empty());
}

TEST(LtsInstrumentConversion, TypesByProductClassAndCode)
{
    AdapterParams params;
    AdapterLTSL1_MktInfo adapter(params);
    struct Case {
        const char* code;
        const char* exchange;
        char productClass;
        bool accepted;
        InstrumentType type;
    };
    for (const auto& c : {Case{"000300", "SSE", '6', true, InstrumentType::Index}, Case{"600000", "SSE", '6', true, InstrumentType::Security},
                          Case{"399001", "SZE", '8', true, InstrumentType::Index}, Case{"000001", "SZE", '9', true, InstrumentType::Security},
                          Case{"IF2703", "SSE", '1', true, InstrumentType::Futures}, Case{"10000001", "SSE", '2', true, InstrumentType::Options},
                          Case{"600000", "SSE", '3', false, InstrumentType::Security}, Case{"600000", "HKE", '6', false, InstrumentType::Security}}) {
        Instrument out;
        ASSERT_EQ(c.accepted, adapter.OriginInfoToInstrument(out, row(c.code, c.exchange, c.productClass))) << c.code;
        if (!c.accepted) continue;
        EXPECT_EQ(static_cast<int32_t>(c.type), out.m_insType) << c.code << c.productClass;
        EXPECT_STREQ(c.code, out.m_instrumentKey.m_instrumentID);
        EXPECT_EQ(20270301, out.m_delivDate);
        EXPECT_EQ(20261201, out.m_createDate);
        EXPECT_EQ(20270324, out.m_expireDate);
        EXPECT_EQ(10000, out.m_multiple);
        EXPECT_DOUBLE_EQ(2.5, out.m_strike);
        EXPECT_EQ(100, out.m_maxLOVol);
        EXPECT_STREQ("NAME", out.m_insName);
    }
}

TEST_F(AdapterLTSL1MktInfoTest, StopWakesAWaitingStart)
{
    auto a = create();
    auto& info = dynamic_cast<AdapterLTSL1_MktInfo&>(*a);
    hub.setAnswerLogin(false);
    info.setWaitLimit(std::chrono::seconds(60));
    std::atomic<int> result{1};
    std::thread starter([&] { result = a->start(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (info.status() != 1 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(0, a->stop());
    starter.join();
    EXPECT_EQ(-1, result.load());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    EXPECT_EQ(0, info.status());
}
