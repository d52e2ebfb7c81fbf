#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

// Frameless moving and resizing under a real X server: a private Xvfb picks a free display and
// reports it; the check runs in a child program on the xcb platform.
TEST(FramelessXServer, MovesAndResizesUnderXvfb)
{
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

    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0"); // the X libraries keep their caches to exit
    env.remove("XAUTHORITY");
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(QV_XCHECK_PROGRAM), QStringList());
    ASSERT_TRUE(check.waitForStarted(5000));
    const bool finished = check.waitForFinished(60000);
    const QByteArray output = check.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    if (check.exitCode() == 2) GTEST_SKIP() << "the xcb platform is not available: " << output.toStdString();
    EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
}
