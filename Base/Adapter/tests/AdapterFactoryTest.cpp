#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/SettlementAdapter.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace QV::Base::Adapter;
using QV::Base::Common::XmlConfig;

namespace {

std::string item(const std::string& key, const std::string& value)
{
    return "<item key=\"" + key + "\" value=\"" + value + "\"/>";
}

// One adapter node per (id, dll, extra items).
std::string configText(const std::string& lists, const std::string& nodes)
{
    return "<configure><adapters>" + lists + nodes + "</adapters></configure>";
}

std::string node(const std::string& id, const std::string& items)
{
    return "<" + id + ">" + items + "</" + id + ">";
}

// Number of creates the loaded copy of a test plug-in made; -1 when it is not loaded.
int createsOf(const char* file)
{
    void* handle = ::dlopen((std::string(QV_TEST_PLUGIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return -1;
    auto count = reinterpret_cast<int (*)()>(::dlsym(handle, "testPluginCreates"));
    const int n = count ? count() : -2;
    ::dlclose(handle);
    return n;
}

class AdapterFactoryTest : public ::testing::Test {
protected:
    void load(const std::string& text)
    {
        ASSERT_EQ(0, config.loadText(text));
        factory.setPluginDir(QV_TEST_PLUGIN_DIR);
        factory.loadConfig(config);
    }

    XmlConfig config;
    AdapterFactory factory;
};

} // namespace

TEST(AdapterFactoryNames, PluginFileNamesStayInsideThePluginFolder)
{
    struct Case {
        const char* dll;
        const char* file;
    } cases[] = {
        {"QV_Adapter_VE.dll", "libQV_Adapter_VE.so"},
        {"QV_Adapter_VE", "libQV_Adapter_VE.so"},
        {"libQV_Adapter_VE.so", "libQV_Adapter_VE.so"},
        {"../evil.dll", ""},
        {"/usr/lib/libc.so", ""},
        {"C:\\x\\y.dll", ""},
        {"..", ""},
        {".dll", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.file, AdapterFactory::pluginFileName(c.dll)) << c.dll;
}

TEST_F(AdapterFactoryTest, ListsAreMergedIntoOneEntryPerIdentifier)
{
    load(configText(item("trade", "a, b") + item("realMD", "b,,a ") + item("staticMD", " , "),
                    node("a", item("dll", "x.dll") + item("quoteExchanges", "SSE, SZSE") + item("accountType", "3") +
                                  item("auth", "yes") + item("tickFreq", "5"))));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), factory.adapterIDs());
    AdapterParams a;
    ASSERT_TRUE(factory.getParams("a", a));
    EXPECT_EQ("a", a.m_adapterID);
    EXPECT_EQ("x.dll", a.m_dll);
    EXPECT_EQ((std::set<Exchange>{Exchange::SSE, Exchange::SZSE}), a.m_quoteExchanges);
    EXPECT_EQ(3, a.m_accountType);
    EXPECT_TRUE(a.m_auth);
    EXPECT_EQ(5, a.m_tickFreq);

    // An entry without any key equals a freshly built record but for its identifier.
    AdapterParams b, expected;
    ASSERT_TRUE(factory.getParams("b", b));
    expected.m_adapterID = "b";
    EXPECT_EQ(expected, b);
}

TEST_F(AdapterFactoryTest, CreatesEveryKindFromOnePluginLoadedOnce)
{
    load(configText(item("trade", "full"), node("full", item("dll", "qv_adapter_test_full.dll"))));
    const int before = createsOf("libqv_adapter_test_full.so");
    auto t1 = factory.createTradeAdapter("full");
    auto t2 = factory.createTradeAdapter("full");
    ASSERT_TRUE(t1 && t2);
    EXPECT_NE(t1.get(), t2.get());
    EXPECT_TRUE(factory.createQuoteAdapter("full"));
    EXPECT_TRUE(factory.createMktInfoAdapter("full"));
    EXPECT_TRUE(factory.createSettlementAdapter("full"));
    EXPECT_TRUE(factory.createTradeAdapterEx("full", UserInfo{}));
    EXPECT_EQ(std::max(before, 0) + 6, createsOf("libqv_adapter_test_full.so"));
    EXPECT_EQ("full", t1->getParams().m_adapterID);
}

TEST_F(AdapterFactoryTest, RefusesUnknownMissingBrokenAndEntryLessPlugins)
{
    // A file that is not a library, in the plug-in folder.
    const std::string broken = std::string(QV_TEST_PLUGIN_DIR) + "/libqv_adapter_test_broken.so";
    std::ofstream(broken) << "not a library";
    load(configText(item("trade", "missing,broken,tradeonly,outside,throws"),
                    node("missing", item("dll", "qv_adapter_nothere.dll")) +
                        node("broken", item("dll", "qv_adapter_test_broken.dll")) +
                        node("tradeonly", item("dll", "qv_adapter_test_tradeonly.dll")) +
                        node("outside", item("dll", "../Adapter/libqv_adapter_test_full.so")) +
                        node("throws", item("dll", "qv_adapter_test_full.dll") + item("type", "throw"))));
    struct Case {
        std::function<bool()> create;
        const char* message;
    } cases[] = {
        {[&] { return !!factory.createTradeAdapter("nobody"); }, "unknown adapter:nobody\n"},
        {[&] { return !!factory.createTradeAdapter("missing"); },
         "failed to load dll or so file:qv_adapter_nothere.dll, reason:"},
        {[&] { return !!factory.createTradeAdapter("broken"); },
         "failed to load dll or so file:qv_adapter_test_broken.dll, reason:"},
        {[&] { return !!factory.createTradeAdapter("outside"); },
         "failed to load dll or so file:../Adapter/libqv_adapter_test_full.so, reason:"},
        {[&] { return !!factory.createQuoteAdapter("tradeonly"); },
         "no createQuoteAdapter function in file:qv_adapter_test_tradeonly.dll\n"},
        {[&] { return !!factory.createTradeAdapterEx("tradeonly", UserInfo{}); },
         "no createTradeAdapterEX function in file:qv_adapter_test_tradeonly.dll\n"},
        {[&] { return !!factory.createTradeAdapter("throws"); }, "adapter throws failed to start"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(c.create()) << c.message;
        EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find(c.message)) << c.message;
    }
    // The missing entry point unloaded the library; the trade entry still loads it again.
    EXPECT_EQ(-1, createsOf("libqv_adapter_test_tradeonly.so"));
    EXPECT_TRUE(factory.createTradeAdapter("tradeonly"));
    std::remove(broken.c_str());
}

TEST_F(AdapterFactoryTest, UserDetailsGoToOneAdapterOnly)
{
    load(configText(item("trade", "full"), node("full", item("dll", "qv_adapter_test_full.dll") +
                                                            item("userID", "cfg") + item("passwordT", "cfgpw"))));
    UserInfo user{};
    std::strcpy(user.m_userID, "alice");
    std::strcpy(user.m_accountID, "A001");
    std::strcpy(user.m_password, "s3cret");
    auto ex = factory.createTradeAdapterEx("full", user);
    ASSERT_TRUE(ex);
    EXPECT_EQ("alice", ex->getParams().m_userID);
    EXPECT_EQ("A001", ex->getParams().m_investorID);
    EXPECT_EQ("s3cret", ex->getParams().m_passwordT);

    auto later = factory.createTradeAdapter("full");
    ASSERT_TRUE(later);
    EXPECT_EQ("cfg", later->getParams().m_userID);
    EXPECT_EQ("cfgpw", later->getParams().m_passwordT);
    AdapterParams entry;
    factory.getParams("full", entry);
    EXPECT_EQ("cfgpw", entry.m_passwordT);
}

TEST_F(AdapterFactoryTest, UpdateOneConfigRereadsOneEntryAndKeepsItsTimers)
{
    load(configText(item("trade", "a"), node("a", item("name", "old") + item("syncTimeout", "7"))));
    XmlConfig changed;
    ASSERT_EQ(0, changed.loadText(configText(item("trade", "a"), node("a", item("name", "new") +
                                                                               item("syncTimeout", "9")))));
    ::testing::internal::CaptureStdout();
    factory.updateOneConfig(changed, "nobody");
    EXPECT_EQ("can't find nobody in adapters\n", ::testing::internal::GetCapturedStdout());
    factory.updateOneConfig(changed, "a");
    AdapterParams a;
    factory.getParams("a", a);
    EXPECT_EQ("new", a.m_name);
    EXPECT_EQ(7, a.m_syncTimeout);
}
