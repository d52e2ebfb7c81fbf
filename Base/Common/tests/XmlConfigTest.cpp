#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <fstream>

using QV::Base::Common::XmlConfig;

namespace {

const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<configure>
  <item key="trade" value="top-level"/>
  <adapters>
    <item key="trade" value=""/>
    <item key="trade" value="ctp,ufx"/>
    <item key="trade" value="second"/>
    <item key="count" value="12abc"/>
    <item key="letters" value="abc"/>
    <item key="ratio" value="2.5e1x"/>
    <item key="t1" value="true"/><item key="t2" value="Y"/><item key="t3" value="yes"/>
    <item key="f1" value="True"/><item key="f2" value="1"/><item key="f3" value="YES"/>
    <item key="empty" value=""/>
    <item key="novalue"/>
    <item key="amp" value="a &amp; b"/>
    <leaf/>
    <ctp><item key="dll" value="QV_Adapter_CTP.dll"/></ctp>
  </adapters>
</configure>)";

class XmlConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cfg.loadText(kConfig), 0); }
    XmlConfig cfg;
};

} // namespace

TEST_F(XmlConfigTest, FindsItemsAlongThePath)
{
    EXPECT_EQ(cfg.getString("/configure/adapters/trade", "d"), "ctp,ufx");
    EXPECT_EQ(cfg.getString(" configure / adapters // trade /", "d"), "ctp,ufx");
    EXPECT_EQ(cfg.getString("configure/adapters/ctp/dll", "d"), "QV_Adapter_CTP.dll");
    EXPECT_EQ(cfg.getString("/configure/adapters/amp", "d"), "a & b");
    EXPECT_EQ(cfg.getString("trade", "d"), "d");                    // one component
    EXPECT_EQ(cfg.getString("/Configure/adapters/trade", "d"), "d"); // case-sensitive
    EXPECT_EQ(cfg.getString("/configure/adapters/leaf/x", "d"), "d");
    EXPECT_EQ(cfg.getString("/configure/adapters/empty", "d"), "d");
    EXPECT_EQ(cfg.getString("/configure/adapters/novalue", "d"), "d");
    EXPECT_EQ(cfg.getString("/configure/trade", "d"), "top-level");
}

TEST_F(XmlConfigTest, ConvertsNumbersAndBooleansLikeTheCLibrary)
{
    EXPECT_EQ(cfg.getInt("/configure/adapters/count", -1), 12);
    EXPECT_EQ(cfg.getInt("/configure/adapters/letters", -1), 0);
    EXPECT_EQ(cfg.getInt("/configure/adapters/missing", -1), -1);
    EXPECT_DOUBLE_EQ(cfg.getDouble("/configure/adapters/ratio", -1), 25.0);
    for (const char* key : {"t1", "t2", "t3"}) EXPECT_TRUE(cfg.getBool(std::string("/configure/adapters/") + key, false)) << key;
    for (const char* key : {"f1", "f2", "f3"}) EXPECT_FALSE(cfg.getBool(std::string("/configure/adapters/") + key, true)) << key;
    EXPECT_TRUE(cfg.getBool("/configure/adapters/missing", true));
}

TEST(XmlConfigLoadTest, FailuresLeaveAnEmptyReader)
{
    XmlConfig cfg;
    EXPECT_EQ(cfg.loadText(kConfig), 0);
    EXPECT_EQ(cfg.loadText("<configure><adapters><item key=\"trade\" value=\"x\"/></adapters>"), -2);
    EXPECT_EQ(cfg.getString("/configure/adapters/trade", "d"), "d");

    EXPECT_EQ(cfg.loadFile("/nonexistent/dir/config.xml"), -1);

    const std::string empty = ::testing::TempDir() + "qv-xmlconfig-empty.xml";
    std::ofstream(empty).close();
    EXPECT_EQ(cfg.loadFile(empty), 0);
    EXPECT_EQ(cfg.getInt("/a/b", 5), 5);

    const std::string withBom = ::testing::TempDir() + "qv-xmlconfig-bom.xml";
    std::ofstream(withBom) << "\xEF\xBB\xBF<c><item key=\"k\" value=\"v\"/></c>";
    XmlConfig fromFile(withBom);
    EXPECT_EQ(fromFile.getString("/c/k", "d"), "v");
}
