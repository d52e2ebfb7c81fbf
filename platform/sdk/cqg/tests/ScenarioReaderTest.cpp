// The scenario reader: the statements it takes and the lines it refuses.
#include "ScenarioReader.h"

#include <gtest/gtest.h>

namespace {

TEST(CqgScenario, ReadsAccountsPositionsAndAutoFill)
{
    CQGStandIn::Scenario s;
    std::string why;
    ASSERT_TRUE(CQGStandIn::readScenario("# demo\naccount 101 demo USD 1000 900 EUR 5 4\n"
                                         "position 101 F.US.CNZ18 1 3 12.5 1 2\nautofill on\n",
                                         s, why))
        << why;
    ASSERT_EQ(1u, s.accounts.size());
    EXPECT_EQ(101, s.accounts[0].id);
    ASSERT_EQ(2u, s.accounts[0].summaries.size());
    EXPECT_EQ("EUR", s.accounts[0].summaries[1].currency);
    ASSERT_EQ(1u, s.positions.size());
    EXPECT_EQ(3, s.positions[0].second.quantity);
    EXPECT_EQ(2, s.positions[0].second.upl);
    EXPECT_TRUE(s.autoFill);
}

TEST(CqgScenario, RefusesBadLinesWithTheirNumber)
{
    const char* bad[] = {"account x demo", "account 1 demo USD 1", "position 1 F.US.CNZ18 3 1 1",
                         "position 1 F.US.CNZ18 1 1 nan", "autofill maybe", "order 1", "account 99999999999 a"};
    for (const char* line : bad) {
        CQGStandIn::Scenario s;
        std::string why;
        EXPECT_FALSE(CQGStandIn::readScenario(std::string("\n") + line, s, why)) << line;
        EXPECT_EQ(0u, why.rfind("line 2: ", 0)) << why;
    }
    CQGStandIn::Scenario s;
    std::string why;
    EXPECT_FALSE(CQGStandIn::readScenario(std::string(2000, 'a'), s, why));
}

} // namespace
