// The window a start-up during an outage shows: it says what failed, tries again by itself and
// on Retry (each try off the GUI thread), goes on once the services answer, and ends only by
// Exit or its close.
#include "StationTestSupport.h"

#include "app/StartupOutageDialog.h"

#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>
#include <QV/Testing/SilentPort.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <memory>

struct OutageDialogTestTag;

// The transport's door for the tests: transfers go again after a test gave them up.
template <>
struct WebBasisAccess<OutageDialogTestTag> {
    static void resumeTransfers() { WebBasisAPI::resumeTransfers(); }
};

namespace {

using StationTest::waitFor;

QString tx(int n) { return LTranslater::getTranstext(n); }

// The shipped texts: the window's own carry the failure and the retry interval.
class StartupOutageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_STATION_LANGUAGE_DIR) + QStringLiteral("/English.ini")));
    }
    void TearDown() override { ASSERT_TRUE(StationTest::loadPlaceholderTexts()); }
};

struct Tries {
    std::atomic<int> count{0};
    std::atomic<int> succeedAt{1 << 30};
    std::atomic<bool> offGuiThread{true};
    QThread* gui = QThread::currentThread();

    StartupOutageDialog::Attempt attempt()
    {
        return [this] {
            if (QThread::currentThread() == gui) offGuiThread = false;
            const int n = ++count;
            return n >= succeedAt ? QString() : QStringLiteral("failure %1").arg(n);
        };
    }
};

TEST_F(StartupOutageDialogTest, SaysWhatFailedAndGoesOnOnceAnAutomaticTrySucceeds)
{
    Tries tries;
    tries.succeedAt = 2;
    StartupOutageDialog dialog(QStringLiteral("first failure"), tries.attempt(), 30);
    EXPECT_EQ(dialog.messageLabel()->text(), tx(StartupOutageDialog::kTextCannotStart).arg("first failure").arg(1));
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return dialog.result() == QDialog::Accepted; }, 20000)) << dialog.messageLabel()->text().toStdString();
    EXPECT_EQ(tries.count.load(), 2) << "one failed try said, then the one that answered";
    EXPECT_TRUE(tries.offGuiThread.load());
    EXPECT_FALSE(dialog.isVisible());
}

// A silent server keeps each try for a while: the tries still start the said interval apart,
// not the interval after the try ended.
TEST_F(StartupOutageDialogTest, TriesStartTheSaidIntervalApartHoweverLongEachTakes)
{
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> starts;
    StartupOutageDialog::Attempt slow = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            starts.push_back(std::chrono::steady_clock::now());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the silent server
        return QStringLiteral("no answer");
    };
    StartupOutageDialog dialog(QStringLiteral("no answer"), slow, 1200);
    dialog.show();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return starts.size() >= 3;
    }, 20000));
    dialog.reject();
    std::lock_guard<std::mutex> lock(mutex);
    const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(starts[2] - starts[1]).count();
    EXPECT_GE(apart, 1100);
    EXPECT_LT(apart, 1900) << "the next try waited the whole interval after the last one ended";
}

// Retry and Exit are buttons of the terminal's size, their texts inside with room to spare;
// Enter retries.
TEST_F(StartupOutageDialogTest, RetryAndExitAreWholeButtons)
{
    Tries tries;
    StartupOutageDialog dialog(QStringLiteral("no answer"), tries.attempt(), 60000);
    dialog.show();
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->objectName() == QLatin1String("closeBtn")) continue;
        EXPECT_GE(b->height(), 28) << b->text().toStdString();
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 20) << b->text().toStdString();
    }
    QTest::keyClick(dialog.messageLabel(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return tries.count.load() == 1; }, 5000)) << "Enter did not retry";
    EXPECT_TRUE(waitFor([&] { return !dialog.trying(); }, 5000));
}

TEST_F(StartupOutageDialogTest, RetryTriesAtOnceAndExitEnds)
{
    Tries tries;
    StartupOutageDialog dialog(QStringLiteral("down"), tries.attempt(), 600000);
    dialog.show();
    dialog.retryButton()->click();
    EXPECT_FALSE(dialog.retryButton()->isEnabled()) << "one try at a time";
    ASSERT_TRUE(waitFor([&] { return !dialog.trying(); }, 20000));
    EXPECT_EQ(tries.count.load(), 1);
    EXPECT_EQ(dialog.messageLabel()->text(), tx(StartupOutageDialog::kTextCannotStart).arg("failure 1").arg(600));
    EXPECT_TRUE(dialog.retryButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible()) << "a failed try keeps the window";

    dialog.exitButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// A retry that a silent server holds keeps what failed on screen, with the window saying it
// tries again.
TEST_F(StartupOutageDialogTest, WhatFailedStaysReadableWhileTheNextTryRuns)
{
    std::atomic<bool> release{false};
    StartupOutageDialog dialog(QStringLiteral("no answer"), [&] {
        while (!release.load()) QThread::msleep(1);
        return QStringLiteral("no answer");
    }, 600000);
    const QString failure = tx(StartupOutageDialog::kTextCannotStart).arg("no answer").arg(600);
    dialog.show();
    dialog.retryButton()->click();
    ASSERT_TRUE(dialog.trying());
    EXPECT_EQ(dialog.messageLabel()->text(), failure + QLatin1Char('\n') + tx(StartupOutageDialog::kTextTrying));
    release = true;
    ASSERT_TRUE(waitFor([&] { return !dialog.trying(); }, 20000));
    EXPECT_EQ(dialog.messageLabel()->text(), failure);
    dialog.reject();
}

TEST_F(StartupOutageDialogTest, ATryStillRunningWhenTheWindowGoesIsWaitedFor)
{
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    auto dialog = std::make_unique<StartupOutageDialog>(QStringLiteral("frozen"), [&] {
        while (!release.load()) QThread::msleep(1);
        ended = true;
        return QStringLiteral("still frozen");
    }, 600000);
    dialog->show();
    dialog->retryButton()->click();
    ASSERT_TRUE(dialog->trying());
    dialog->exitButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    release = true;
    dialog.reset();
    EXPECT_TRUE(ended.load());
}

// Exit while a try is under way: the window goes at once, the thread goes on handling events,
// and exec returns only once the try has ended, so the start-up's end never meets a running try.
TEST_F(StartupOutageDialogTest, ExitDuringATryClosesAtOnceAndReturnsAfterTheTryEnded)
{
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    StartupOutageDialog dialog(QStringLiteral("frozen"), [&] {
        while (!release.load()) QThread::msleep(1);
        ended = true;
        return QStringLiteral("still frozen");
    }, 600000);
    bool goneWhileTrying = false;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        // Events are handled while the try runs on; the third tick lets it end.
        if (++ticks == 3) {
            goneWhileTrying = !dialog.isVisible() && dialog.trying();
            release = true;
        }
    });
    QTimer::singleShot(0, &dialog, [&] {
        dialog.retryButton()->click();
        ASSERT_TRUE(dialog.trying());
        dialog.exitButton()->click();
        tick.start(10);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    release = true;
    EXPECT_TRUE(ended.load()) << "exec returned while its try still ran";
    EXPECT_TRUE(goneWhileTrying);
    EXPECT_FALSE(dialog.trying());
}

// The start-up's first try shows its window at once while a server holds it: the starting
// title, the trying text and Exit; its failure then reads as every later one.
TEST_F(StartupOutageDialogTest, TheFirstTryShowsItsWindowAtOnceWhileTheServerHoldsIt)
{
    std::atomic<bool> release{false};
    StartupOutageDialog dialog(QString(), [&] {
        while (!release.load()) QThread::msleep(1);
        return QStringLiteral("no answer");
    }, 600000);
    ASSERT_TRUE(dialog.trying()) << "the first try starts with the window";
    QElapsedTimer sinceExec;
    qint64 shownAfter = -1;
    bool tryingLook = false;
    bool failureLook = false;
    // Looks from within exec, without a nested wait.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
        if (shownAfter < 0) {
            if (!dialog.isVisible()) return;
            shownAfter = sinceExec.elapsed();
            tryingLook = dialog.windowTitle() == tx(StartupOutageDialog::kTextStarting) &&
                         dialog.messageLabel()->text() == tx(StartupOutageDialog::kTextTrying) &&
                         !dialog.retryButton()->isEnabled() && dialog.exitButton()->isEnabled();
            release = true;
        } else if (!dialog.trying()) {
            failureLook = dialog.windowTitle() == tx(StartupOutageDialog::kTextTitle) &&
                          dialog.messageLabel()->text() == tx(StartupOutageDialog::kTextCannotStart).arg("no answer").arg(600);
            look.stop();
            dialog.exitButton()->click();
        }
    });
    QTimer::singleShot(20000, &dialog, [&] { dialog.reject(); }); // the test's own limit
    look.start(10);
    sinceExec.start();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    release = true;
    ASSERT_GE(shownAfter, 0) << "no window while the first try was held";
    EXPECT_LT(shownAfter, StartupOutageDialog::kQuietMs + 1500) << "the window waited for the try";
    EXPECT_TRUE(tryingLook) << dialog.windowTitle().toStdString();
    EXPECT_TRUE(failureLook) << dialog.messageLabel()->text().toStdString();
}

// Services that answer at once: the start-up goes on to the login without any window of its own.
TEST_F(StartupOutageDialogTest, AFirstTryThatAnswersAtOnceShowsNoWindow)
{
    StartupOutageDialog dialog(QString(), [] { return QString(); }, 600000);
    struct Shows : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show) ++count;
            return false;
        }
    } shows;
    dialog.installEventFilter(&shows);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(shows.count, 0);
    EXPECT_FALSE(dialog.trying());
}

// Exit while a try waits on a server that holds its answers (a real download from a peer that
// takes the connection and never answers, with limits of a minute): the try is given up and
// exec returns at once, not after the try's limits.
TEST_F(StartupOutageDialogTest, ExitGivesUpATryWaitingOnASilentServer)
{
    QV::Testing::SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    QTemporaryDir folder;
    const WebBasisSettings::Limits kept = WebBasisSettings::limits();
    WebBasisSettings::Limits slow = kept;
    slow.downloadConnectTimeoutMs = 60000;
    slow.downloadTotalTimeoutMs = 60000;
    WebBasisSettings::setLimits(slow);
    const QString url = QStringLiteral("http://127.0.0.1:%1/config.ini").arg(silent.port());
    const QString file = folder.filePath(QStringLiteral("config.ini"));
    StartupOutageDialog dialog(QString(), [url, file] {
        bool ok = false;
        WebBasisAPI::downFiledat(url, file, ok, QString());
        return ok ? QString() : QStringLiteral("no answer");
    }, 600000);
    dialog.setAbort([] { WebBasisAPI::abandonTransfers(); });
    QElapsedTimer sinceExit;
    bool reached = false;
    QElapsedTimer waited;
    waited.start();
    // Exit from the shown window once the try waits at the server.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &dialog, [&] {
        reached = silent.waitForCaller(std::chrono::milliseconds(0));
        if ((!reached || !dialog.isVisible()) && waited.elapsed() < 20000) return;
        look.stop();
        sinceExit.start();
        dialog.exitButton()->click();
    });
    look.start(10);
    const int result = dialog.exec();
    const qint64 took = sinceExit.elapsed();
    WebBasisAccess<OutageDialogTestTag>::resumeTransfers();
    WebBasisSettings::setLimits(kept);
    EXPECT_TRUE(reached) << "the try never reached the server";
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_LT(took, 3000) << "exec waited for the try's own limits";
    EXPECT_FALSE(dialog.trying());
}

} // namespace
