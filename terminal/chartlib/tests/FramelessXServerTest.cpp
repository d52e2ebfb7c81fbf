#include <QV/Testing/VirtualDisplay.h>

#include <gtest/gtest.h>

// Frameless moving and resizing under a real X server: a private Xvfb picks a free display and
// reports it; the check runs in a child program on the xcb platform.
TEST(FramelessXServer, MovesAndResizesUnderXvfb)
{
    QV::Testing::VirtualDisplay x(QStringLiteral("1280x800x24"));
    if (!x.start()) GTEST_SKIP() << "no X server could start";
    const auto r = x.run(QStringLiteral(QV_XCHECK_PROGRAM), QStringList(), 60000);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    if (r.exitCode == 2) GTEST_SKIP() << "the xcb platform is not available: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}
