#include <QV/Testing/VirtualDisplay.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

// The panel end to end under a real X server: the suites over the local backend and in the
// dark skin run again in a child of this program on the xcb platform, with a private Xvfb;
// their pictures are written with the prefix "xvfb_". Skipped only when no X server starts.
TEST(PanelUnderXServer, BackendAndSkinSuitesPassOnXcb)
{
    if (qEnvironmentVariableIsSet("QV_SELFSTOCK_CHILD")) GTEST_SKIP() << "already the child";
    QV::Testing::VirtualDisplay x(QStringLiteral("1280x800x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";

    QProcessEnvironment env = x.childEnvironment();
    env.insert("QV_SELFSTOCK_CHILD", "1");
    env.insert("QV_SELFSTOCK_PICTURES", "xvfb_");
    const auto r = x.run(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=PanelOnBackend.*:PanelLook.*:AreaInteraction.*")}, env, 240000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.right(6000).toStdString();
    EXPECT_TRUE(r.output.contains("[  PASSED  ]")) << r.output.right(2000).toStdString();
}
