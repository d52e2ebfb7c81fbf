#include "app/StartupRules.h"

#include "StationTestSupport.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Word = StartupRules::RestartWord;

TEST(StartupRulesTest, RestartWordsAndExitCodes)
{
    struct Case {
        QStringList arguments;
        Word word;
    };
    const Case cases[] = {
        {{"/opt/SarvikStation"}, Word::None},
        {{"/opt/SarvikStation", "switchrwhfuser"}, Word::SwitchUser},
        {{"/opt/SarvikStation", "LANGUAGE"}, Word::Language},
        {{"/opt/SarvikStation", "SwitchRwhfUser", "language"}, Word::SwitchUser}, // first match wins
        {{"language"}, Word::Language},                                           // the program path counts
        {{"/opt/SarvikStation", "languages", "--switchrwhfuser"}, Word::None},
    };
    for (const Case& c : cases) EXPECT_EQ(StartupRules::restartWord(c.arguments), c.word) << c.arguments.join(' ').toStdString();

    EXPECT_EQ(StartupRules::restartArgument(100), QStringLiteral("switchrwhfuser"));
    EXPECT_EQ(StartupRules::restartArgument(101), QStringLiteral("language"));
    for (int code : {0, -1, 1, 99, 102}) EXPECT_TRUE(StartupRules::restartArgument(code).isEmpty()) << code;
}

TEST(StartupRulesTest, VersionsCompareAsNumbersPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.3.0", "1.2.52", 1},       // the stripped-dots reading took 130 < 1252
        {"1.2.52Beta", "1.2.52", 0},
        {"1.2.52Beta", "1.2.53", -1},
        {"1.10", "1.9", 1},
        {"2", "1.99.99", 1},
        {"1.2", "1.2.0", 0},
        {"9.9.0", "1.2.52Beta", 1},
        {"abc", "0.0.1", -1},
        {"", "0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupRules::compareVersions(StartupRules::versionParts(c.a), StartupRules::versionParts(c.b)), c.order)
            << c.a << " vs " << c.b;
}

TEST(StartupRulesTest, ForcedRuleComparesWithTheInternalVersion)
{
    struct Case {
        const char* local;
        int internal;
        int kind;
        bool shown;
    };
    const Case cases[] = {
        {"1.2.52Beta", 10253, 1, true},  {"1.2.52Beta", 10252, 1, false}, {"1.2.52Beta", 10252, 2, true},
        {"1.2.52Beta", 10251, 2, false}, {"1.2.52Beta", 10252, 3, true},  {"1.2.52Beta", 10253, 0, false},
        {"1.3.0", 10252, 1, false},      {"3.2.1", 30201, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartupRules::versionComparison(c.local, c.internal, c.kind), c.shown)
            << c.local << " " << c.internal << " kind " << c.kind;
        StartupRules::Offer forced;
        forced.forceUpdateVersion = 2;
        forced.internalVersion = c.internal;
        forced.forceUpdateSymbol = c.kind;
        forced.versionName = QStringLiteral("0.0.1"); // the forced rule ignores the name
        // A forced offer knows no postponement.
        EXPECT_EQ(StartupRules::showOffer(forced, c.local, {QStringLiteral("0.0.1"), QStringLiteral("2030-01-01")},
                                          QDate(2030, 1, 1)),
                  c.shown);
    }
}

TEST(StartupRulesTest, PostponedOfferReturnsAfterItsCycle)
{
    const QDate today(2026, 12, 17);
    struct Case {
        const char* offered;
        const char* postponedVersion;
        const char* postponedDate;
        int cycle;
        bool shown;
    };
    const Case cases[] = {
        {"1.3.0", "", "", 7, true},                      // newer, never postponed
        {"1.2.52", "", "", 7, false},                    // the same version
        {"1.2.51", "", "", 7, false},                    // older
        {"1.3.0", "1.3.0", "2026-12-10", 7, false},      // exactly the cycle ago
        {"1.3.0", "1.3.0", "2026-12-09", 7, true},       // one day later
        {"1.3.0", "1.3.0", "2026-12-24", 7, false},      // a date ahead counts by its distance
        {"1.3.0", "1.2.60", "2026-12-17", 7, true},      // another version was postponed
        {"1.3.0", "1.3.0", "", 7, true},                 // no date: no postponement
        {"1.3.0", "1.3.0", "17.12.2026", 0, true},       // unreadable date: no postponement
        {"1.3.0", "1.3.0", "2026-12-17", 0, false},      // postponed today, cycle 0
    };
    for (const Case& c : cases) {
        StartupRules::Offer offer;
        offer.versionName = c.offered;
        offer.upgradeCycle = c.cycle;
        EXPECT_EQ(StartupRules::showOffer(offer, QStringLiteral("1.2.52Beta"), {c.postponedVersion, c.postponedDate}, today),
                  c.shown)
            << c.offered << " " << c.postponedVersion << " " << c.postponedDate;
    }
}

// A failed device report is told as what failed: a server that refuses or cuts the connection
// is not reachable (the network carried the call); only a failure of the transfer itself is
// the network's.
TEST(StartupRulesTest, AFailedReportSaysWhatFailed)
{
    // A text of its own for each number the outcome may name; the placeholders come back after.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Text]\n525=network\n9740=late\n9741=identity\n9744=refused %1\n9747=unreachable\n");
    }
    ASSERT_TRUE(LTranslater::loadFile(path));
    struct Restore {
        ~Restore() { StationTest::loadPlaceholderTexts(); }
    } restore;
    const auto text = [](int n) { return LTranslater::getTranstext(n); };
    const struct {
        int transport;
        int code;
        QString said;
    } cases[] = {
        {28, -99999, text(9740)},
        {60, -99999, text(9741)},
        {7, -99999, text(9747)},
        {56, -99999, text(9747)},
        {52, -99999, text(9747)},
        {6, -99999, text(525)},
        {0, -99999, text(525)},
        {0, 4001, text(9744).arg(4001)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.said.isEmpty()) << c.transport;
        EXPECT_EQ(StartupRules::reachFailureText(c.transport, c.code), c.said) << c.transport;
    }
    EXPECT_NE(text(9747), text(525));
}
