#include <QV/Testing/VirtualDisplay.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

// The trading panels end to end under a real X server: the suites that drive them over the
// local backend and in the dark skin run again in a child of this program on the xcb platform,
// with a private Xvfb (real focus, window activation and popups); their pictures are written
// with the prefix "xvfb_". Skipped only when no X server starts.
TEST(TradingPanelsUnderXServer, BackendAndSkinSuitesPassOnXcb)
{
    if (qEnvironmentVariableIsSet("QV_APPTRADING_CHILD")) GTEST_SKIP() << "already the child";
    QV::Testing::VirtualDisplay x(QStringLiteral("1600x1000x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";

    QProcessEnvironment env = x.childEnvironment();
    env.insert("QV_APPTRADING_CHILD", "1");
    env.insert("QV_APPTRADING_PICTURES", "xvfb_");
    const QString suites = QStringLiteral(
        "EntrustDayBackend.*:EntrustBackend.*:OrderPageShots.*:ConditionPage.*:MiniTicketBackend.*:Screenshots.*");
    const auto r = x.run(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + suites}, env,
                         280000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.right(6000).toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.right(6000).toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ]")) << r.output.right(2000).toStdString();
}

// The ticket's trade login by typing with its orders, and the table host with history, exports
// and the account switch, on xcb in a child of their own (their own time limit).
TEST(TicketAndTablesUnderXServer, BackendSuitesPassOnXcb)
{
    if (qEnvironmentVariableIsSet("QV_APPTRADING_CHILD")) GTEST_SKIP() << "already the child";
    QV::Testing::VirtualDisplay x(QStringLiteral("1600x1000x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";

    QProcessEnvironment env = x.childEnvironment();
    env.insert("QV_APPTRADING_CHILD", "1");
    env.insert("QV_APPTRADING_PICTURES", "xvfb_");
    const QString suites = QStringLiteral("TicketEndToEnd.*:AppTablePanelBackend.*:TradingPageBackend.*");
    const auto r = x.run(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + suites}, env,
                         280000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.right(6000).toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.right(6000).toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ]")) << r.output.right(2000).toStdString();
}
