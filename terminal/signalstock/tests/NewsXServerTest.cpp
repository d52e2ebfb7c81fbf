#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

// The tab bar and area end to end under a real X server: the backend and picture suites run
// again in a child of this program on the xcb platform, with a private Xvfb; their pictures
// get the prefix "xvfb_". Skipped only when no X server starts.
TEST(NewsUnderXServer, BackendAndPictureSuitesPassOnXcb)
{
    if (qEnvironmentVariableIsSet("QV_NEWS_CHILD")) GTEST_SKIP() << "already the child";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";

    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    QByteArray display;
    if (server.waitForStarted(5000)) {
        for (int i = 0; i < 50 && !display.contains('\n'); ++i) {
            server.waitForReadyRead(200);
            display += server.readAllStandardOutput();
        }
    }
    display = display.trimmed();
    if (display.isEmpty()) {
        server.kill();
        server.waitForFinished(2000);
        GTEST_SKIP() << "no X server could start";
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QV_NEWS_CHILD", "1");
    env.insert("QV_NEWS_PICTURES", "xvfb_");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");  // the X libraries keep their caches to exit
    env.remove("XAUTHORITY");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NewsBackend.*:NewsScreens.*")});
    ASSERT_TRUE(child.waitForStarted(5000));
    const bool finished = child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.right(6000).toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.right(2000).toStdString();
}
