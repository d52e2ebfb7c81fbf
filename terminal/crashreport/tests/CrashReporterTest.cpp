#include "CrashReporter.h"
#include "TitleBar.h"

#include <PlatformOs/UserPaths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <functional>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

struct LanguageCase {
    const char* ini;  // nullptr: no file
    QLocale::Language system;
    int expected;     // 1 English, 0 Chinese
};

} // namespace

TEST(CrashReporterLanguage, FollowsLanThenTheSystemLanguage)
{
    const std::vector<LanguageCase> cases = {
        {"[Language]\nlan=1\n", QLocale::Chinese, 1},
        {"[Language]\nlan=0\n", QLocale::English, 0},
        {"[Language]\nlan=2\n", QLocale::English, 0},
        {"[Language]\nlan=-1\n", QLocale::English, 0},
        {"[Language]\nlan=english\n", QLocale::English, 0}, // not a number: the key exists, so no locale
        {"[Language]\nother=1\n", QLocale::English, 1},
        {"[Language]\nother=1\n", QLocale::Chinese, 0},
        {"[Language]\nother=1\n", QLocale::German, 0},
        {"[Other]\nlan=1\n", QLocale::Chinese, 0},
        {"", QLocale::English, 1},
        {nullptr, QLocale::English, 1},
        {nullptr, QLocale::Chinese, 0},
    };
    for (const LanguageCase& c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("app.ini"));
        if (c.ini) writeFile(ini, c.ini);
        const int language = CrashReporter::chooseLanguage(ini, c.system);
        EXPECT_EQ(language == 1 ? 1 : 0, c.expected) << (c.ini ? c.ini : "(no file)") << " system " << c.system;
    }
    EXPECT_EQ(CrashReporter::languageFile(1), QStringLiteral("English.ini"));
    for (int other : {0, 2, -1, 99}) EXPECT_EQ(CrashReporter::languageFile(other), QStringLiteral("Sim_chinese.ini"));
}

TEST(CrashReporterLanguage, AppIniIsWhereTheTerminalKeepsIt)
{
    EXPECT_EQ(CrashReporter::appIniPath(),
              QString::fromStdString(PlatformOs::configHome()) + QStringLiteral("/RWHF/2.0beta/data/app.ini"));
}

TEST(CrashReporterTexts, ReadsTheTerminalLanguageFiles)
{
    for (const char* name : {"English.ini", "Sim_chinese.ini"}) {
        const auto texts = CrashReporter::readTexts(QStringLiteral(QV_LANGUAGE_DIR "/") + QLatin1String(name));
        for (int number : {7, 52, 53, 280, 400, 401, 402})
            EXPECT_FALSE(texts.value(number).isEmpty()) << name << " has no text " << number;
    }
    const auto english = CrashReporter::readTexts(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    EXPECT_EQ(english.value(7), QStringLiteral("Cancel"));
}

TEST(CrashReporterTexts, MissingFilesAndKeysGiveEmptyTextsAndCommasStay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("English.ini"));
    writeFile(file, "[Text]\n400=Start again\n401=It stopped, sorry, try again\n[Language]\n402=wrong group\n");
    const auto texts = CrashReporter::readTexts(file);
    EXPECT_EQ(texts.value(400), QStringLiteral("Start again"));
    // The ini reader cuts such a text at its commas; it comes back whole (as the terminal's
    // own reader joins it), only the blanks after the commas are gone.
    EXPECT_EQ(QString(texts.value(401)).remove(QLatin1Char(' ')), QStringLiteral("Itstopped,sorry,tryagain"));
    EXPECT_TRUE(texts.value(402).isEmpty());
    EXPECT_TRUE(texts.value(7).isEmpty());
    const auto none = CrashReporter::readTexts(dir.filePath(QStringLiteral("missing.ini")));
    for (int number : {7, 52, 53, 280, 400, 401, 402}) EXPECT_TRUE(none.value(number).isEmpty());
}

class CrashReporterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        QDir().mkpath(program.filePath(QStringLiteral("Language")));
        for (const char* name : {"English.ini", "Sim_chinese.ini"})
            QFile::copy(QStringLiteral(QV_LANGUAGE_DIR "/") + QLatin1String(name),
                        program.filePath(QStringLiteral("Language/")) + QLatin1String(name));
        writeFile(CrashReporter::appIniPath(), "[Language]\nlan=1\n");
    }
    void TearDown() override { QFile::remove(CrashReporter::appIniPath()); }

    void placeTerminal() { writeFile(program.filePath(QStringLiteral("SarvikStation")), "#!/bin/sh\n"); }

    QTemporaryDir program;
};

TEST_F(CrashReporterWindowTest, ShowsTheNumberedTextsInTheChosenLanguage)
{
    CrashReporter w(program.path(), nullptr);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.size(), QSize(280, 200));
    auto* title = w.findChild<TitleBar*>(QStringLiteral("TitleBar"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 30);
    QStringList labels;
    for (QLabel* l : title->findChildren<QLabel*>(QStringLiteral("titleLb"))) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Crash report")));
    EXPECT_EQ(title->closeButton()->toolTip(), QStringLiteral("close"));
    auto* msg = w.findChild<QLabel*>(QStringLiteral("msgLb"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->text(), w.text(401));
    EXPECT_TRUE(msg->wordWrap());
    EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("restartBtn"))->text(), QStringLiteral("Restart"));
    EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("canceltBtn"))->text(), QStringLiteral("Cancel"));

    writeFile(CrashReporter::appIniPath(), "[Language]\nlan=0\n");
    CrashReporter chinese(program.path(), nullptr);
    EXPECT_EQ(chinese.findChild<QPushButton*>(QStringLiteral("canceltBtn"))->text(), QStringLiteral("取消"));
}

TEST_F(CrashReporterWindowTest, OpensCentredWithButtonTextsUncut)
{
    QFile style(QStringLiteral(":/CrashReporter/Resources/CrashReporter_black.qss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    for (const char* lan : {"[Language]\nlan=1\n", "[Language]\nlan=0\n"}) {
        SCOPED_TRACE(lan);
        writeFile(CrashReporter::appIniPath(), lan);
        CrashReporter w(program.path(), nullptr);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(qAbs(w.geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(qAbs(w.geometry().center().y() - area.center().y()), 1);
        for (const char* name : {"restartBtn", "canceltBtn"}) {
            auto* button = w.findChild<QPushButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->height(), 30);
            EXPECT_GE(button->width(), 60);
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << name;
            EXPECT_GE(button->font().pixelSize(), 18) << name;
            // Inside the window.
            EXPECT_LE(button->mapTo(&w, QPoint(button->width(), 0)).x(), w.width());
        }
    }
    qApp->setStyleSheet(QString());
}

TEST_F(CrashReporterWindowTest, WithoutLanguageFilesTheWindowStillWorks)
{
    QDir(program.filePath(QStringLiteral("Language"))).removeRecursively();
    placeTerminal();
    CrashReporter w(program.path(), nullptr);
    QStringList started;
    w.setStarter([&](const QString& p, const QString&) { started << p; return true; });
    w.show();
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("restartBtn"))->text().isEmpty());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("restartBtn")), Qt::LeftButton);
    EXPECT_EQ(started.size(), 1);
}

TEST_F(CrashReporterWindowTest, RestartClosesFirstThenStartsTheTerminalOfItsOwnFolder)
{
    placeTerminal();
    CrashReporter w(program.path(), nullptr);
    QStringList started;
    bool visibleAtStart = true;
    w.setStarter([&](const QString& p, const QString& dir) {
        visibleAtStart = w.isVisible();
        started << p << dir;
        return true;
    });
    w.show();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("restartBtn")), Qt::LeftButton);
    EXPECT_EQ(started, QStringList({program.filePath(QStringLiteral("SarvikStation")), program.path()}));
    EXPECT_FALSE(visibleAtStart);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(CrashReporterWindowTest, CancelAndCloseEndWithoutStarting)
{
    placeTerminal();
    for (const char* button : {"canceltBtn", "closeBtn"}) {
        CrashReporter w(program.path(), nullptr);
        int starts = 0;
        w.setStarter([&](const QString&, const QString&) { return ++starts > 0; });
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        EXPECT_FALSE(w.isVisible()) << button;
        EXPECT_EQ(starts, 0) << button;
    }
}

// The keyboard alone: the focus starts on Restart and Tab goes to Cancel (never to the x);
// Enter presses the focused button, Escape cancels.
TEST_F(CrashReporterWindowTest, EnterEscapeAndTabWork)
{
    placeTerminal();
    struct Case {
        const char* what;
        std::function<void(CrashReporter&)> keys;
        int starts;
    } cases[] = {
        {"Enter", [](CrashReporter& w) { QTest::keyClick(w.focusWidget(), Qt::Key_Return); }, 1},
        {"Tab, Enter", [](CrashReporter& w) {
             QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
             QTest::keyClick(w.focusWidget(), Qt::Key_Return);
         }, 0},
        {"Escape", [](CrashReporter& w) { QTest::keyClick(w.focusWidget(), Qt::Key_Escape); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashReporter w(program.path(), nullptr);
        int starts = 0;
        w.setStarter([&](const QString&, const QString&) { return ++starts > 0; });
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(w.focusWidget(), w.findChild<QPushButton*>(QStringLiteral("restartBtn")));
        if (QString::fromLatin1(c.what).startsWith(QLatin1String("Tab"))) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(w.focusWidget(), w.findChild<QPushButton*>(QStringLiteral("canceltBtn")));
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(w.focusWidget(), w.findChild<QPushButton*>(QStringLiteral("restartBtn"))) << "no Tab stop on the x";
        }
        c.keys(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(CrashReporterWindowTest, AFailedStartWarnsWithItsTexts)
{
    // Once with a terminal that will not start, once with none in the folder at all.
    for (bool present : {true, false}) {
        if (present) placeTerminal();
        else QFile::remove(program.filePath(QStringLiteral("SarvikStation")));
        CrashReporter w(program.path(), nullptr);
        int starts = 0;
        w.setStarter([&](const QString&, const QString&) { ++starts; return false; });
        w.show();
        QString title, message;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            message = box->text();
            box->accept();
        });
        w.restart();
        EXPECT_EQ(title, w.text(52));
        EXPECT_EQ(message, w.text(53));
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(starts, present ? 1 : 0);
    }
}

TEST_F(CrashReporterWindowTest, DraggingTheTitleBarMovesTheWindow)
{
    CrashReporter w(program.path(), nullptr);
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* title = w.findChild<TitleBar*>(QStringLiteral("TitleBar"));
    const QPoint start = w.pos();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPoint(80, 30), title->mapToGlobal(QPoint(80, 30)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(title, &move);
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));
}
