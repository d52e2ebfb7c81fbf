#include <QV/Testing/VirtualDisplay.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Runs these suites again in a child of this program on the xcb platform, with a private Xvfb;
// their pictures are written with the prefix "xvfb_". Skipped only when no X server starts.
void runOnXcb(const QString& suites)
{
    if (qEnvironmentVariableIsSet("QV_APPTRADING_CHILD")) GTEST_SKIP() << "already the child";
    QV::Testing::VirtualDisplay x(QStringLiteral("1600x1000x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";

    QProcessEnvironment env = x.childEnvironment();
    env.insert("QV_APPTRADING_CHILD", "1");
    env.insert("QV_APPTRADING_PICTURES", "xvfb_");
    const auto r = x.run(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + suites}, env,
                         280000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.right(6000).toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.right(6000).toStdString();
    EXPECT_FALSE(r.output.contains("[  FAILED  ]")) << r.output.right(6000).toStdString();
    const QString out = QString::fromUtf8(r.output);
    // Every suite of the filter ran and passed tests there: a filter that matches nothing, or
    // a suite whose tests all skipped, is no pass.
    for (const QString& pattern : suites.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString suite = pattern.section(QLatin1Char('.'), 0, 0);
        EXPECT_TRUE(out.contains(QStringLiteral("[       OK ] %1.").arg(suite)))
            << suite.toStdString() << " ran no test: " << r.output.right(2000).toStdString();
    }
    const QRegularExpressionMatch passed = QRegularExpression(QStringLiteral("\\[  PASSED  \\] (\\d+) test")).match(out);
    ASSERT_TRUE(passed.hasMatch()) << r.output.right(2000).toStdString();
    EXPECT_GT(passed.captured(1).toInt(), 0);
}

} // namespace

// The trading panels end to end under a real X server (real focus, window activation and
// popups): the suites that drive them over the local backend and in the dark skin.
TEST(TradingPanelsUnderXServer, BackendAndSkinSuitesPassOnXcb)
{
    runOnXcb(QStringLiteral("EntrustDayBackend.*:EntrustBackend.*:OrderPageShots.*:ConditionPage.*:"
                            "MiniTicketBackend.*:Screenshots.*"));
}

// The ticket's trade login by typing with its orders, and the table host with history, exports
// and the account switch, in a child of their own (their own time limit).
TEST(TicketAndTablesUnderXServer, BackendSuitesPassOnXcb)
{
    runOnXcb(QStringLiteral("TicketEndToEnd.*:AppTablePanelBackend.*:TradingPageBackend.*"));
}
