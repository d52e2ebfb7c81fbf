#include <QV/Base/Common/Utils.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using QV::Base::Common::Utils;

TEST(UtilsTest, TrimRemovesBlanksOnly)
{
    struct Case { std::string in, trim, ltrim, rtrim; };
    const Case cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
        {"    ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.in, l = c.in, r = c.in;
        EXPECT_EQ(Utils::trim(t), c.trim) << "[" << c.in << "]";
        EXPECT_EQ(Utils::ltrim(l), c.ltrim) << "[" << c.in << "]";
        EXPECT_EQ(Utils::rtrim(r), c.rtrim) << "[" << c.in << "]";
    }
}

TEST(UtilsTest, EqualsToleratesAboutTwoToTheMinus48)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Utils::equals(1.0, 1.0 + std::ldexp(1.0, -52)));
    EXPECT_TRUE(Utils::equals(1.0, 1.0 + std::ldexp(1.0, -49)));
    EXPECT_FALSE(Utils::equals(1.0, 1.0 + std::ldexp(1.0, -48)));
    EXPECT_FALSE(Utils::equals(0.0, 1e-300));
    EXPECT_FALSE(Utils::equals(nan, nan));
    EXPECT_TRUE(Utils::equals(inf, inf));
    EXPECT_FALSE(Utils::equals(inf, -inf));
    EXPECT_EQ(Utils::compare(nan, 1.0), -1);
    EXPECT_EQ(Utils::compare(2.0, 1.0), 1);
    EXPECT_EQ(Utils::compare(1.0, 1.0 + 1e-16), 0);
    EXPECT_TRUE(Utils::greaterOrEqual(1.0, 1.0 + 1e-16));
    EXPECT_FALSE(Utils::greater(1.0 + 1e-16, 1.0));
    EXPECT_TRUE(Utils::less(1.0, 2.0));
    EXPECT_TRUE(Utils::lessOrEqual(2.0, 2.0));
    EXPECT_TRUE(Utils::isInvalid(Utils::getInvalidValue()));
    EXPECT_FALSE(Utils::isInvalid(0.0));
}

TEST(UtilsTest, ParseUrlSplitsSchemeHostPortPathAndQuery)
{
    std::string scheme, host, path;
    int port = -7;
    std::map<std::string, std::string> query{{"old", "kept"}};

    ASSERT_TRUE(Utils::parseUrl("tcp://10.1.2.3:9000", scheme, host, port, path, query, '&'));
    EXPECT_EQ(scheme, "tcp");
    EXPECT_EQ(host, "10.1.2.3");
    EXPECT_EQ(port, 9000);
    EXPECT_EQ(path, "");
    EXPECT_TRUE(query.empty());

    ASSERT_TRUE(Utils::parseUrl("http://h:80/a/b?x=1&y=&&z", scheme, host, port, path, query, '&'));
    EXPECT_EQ(path, "a/b");
    EXPECT_EQ(query, (std::map<std::string, std::string>{{"x", "1"}, {"y", ""}, {"z", ""}}));

    for (const char* url : {"t://h:1/p?a=10&a=2", "t://h:1/p?a=2&a=10"}) {
        query.clear();
        ASSERT_TRUE(Utils::parseUrl(url, scheme, host, port, path, query, '&'));
        EXPECT_EQ(query["a"], "2") << url;
    }
    query.clear();
    ASSERT_TRUE(Utils::parseUrl("t://h:1/p?y&y=5", scheme, host, port, path, query, '&'));
    EXPECT_EQ(query["y"], "5");
    query = {{"y", "held"}};
    ASSERT_TRUE(Utils::parseUrl("t://h:1/p?y", scheme, host, port, path, query, '&'));
    EXPECT_EQ(query["y"], "held");

    ASSERT_TRUE(Utils::parseUrl("t://h:abc", scheme, host, port, '&'));
    EXPECT_EQ(port, 0);
    ASSERT_TRUE(Utils::parseUrl("t://h:65535", scheme, host, port, '&'));
    EXPECT_EQ(port, 65535);
}

TEST(UtilsTest, ParseUrlRejectsMalformedAddresses)
{
    std::string scheme, host;
    int port = 0;
    // A port beyond 65535 would reach the socket cut to 16 bits: another port than written.
    for (const char* url : {"", "noscheme", ":x//h:1", "tcp:h:1", "tcp://host", "tcp://:80", "tcp://h:-1",
                            "tcp://h:65536", "tcp://h:90000/p", "tcp://h:4294967297", "tcp://h:99999999999999999999"}) {
        EXPECT_FALSE(Utils::parseUrl(url, scheme, host, port, '&')) << url;
    }
}

TEST(UtilsTest, DnsLookupOfUnknownNameIsEmpty)
{
    EXPECT_EQ(Utils::getIpFromDNS("no-such-host.invalid"), "");
    EXPECT_EQ(Utils::getIpFromDNS("127.0.0.1"), "127.0.0.1");
}
