#include "BottomTestSupport.h"
#include "StationTestSupport.h"

#include "bottom/BottomLinkDelgate.h"
#include "bottom/BottomLinkModel.h"
#include "bottom/BottomLinkSeletWidget.h"
#include "bottom/SuspensionMessageBox.h"
#include "bottom/TcpChangedWindow.h"

#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LoadingControle.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QPoint kAnchor(1900, 1000);

LinkData line(const char* name, const char* state, bool current = false)
{
    LinkData d;
    d.linkName = QString::fromLatin1(name);
    d.stateText = QString::fromLatin1(state);
    d.linkState = current ? 2 : 1;
    d.isCurrent = current;
    return d;
}

} // namespace

class ServiceNotice : public BottomTest::PlaceholderTexts {};

TEST_F(ServiceNotice, ShowsALineOnTheThirdDownReportAndClosesWhenAllAreUp)
{
    struct Step {
        int service;
        int state;
        bool visible;
        bool line0;
        bool line1;
    };
    // Up reports while a line is empty do not reset the count; other services are ignored.
    const std::vector<Step> steps = {
        {1, 1, false, false, false}, {1, 1, false, false, false}, {1, 2, false, false, false},
        {3, 1, false, false, false}, {1, 1, true, true, false},   {1, 1, true, true, false},
        {2, 1, true, true, false},   {2, 1, true, true, false},   {2, 1, true, true, true},
        {1, 2, true, false, true},   {2, 2, false, false, false},
    };
    SuspensionMessageBox box;
    int shownHeight = 0;
    QPoint shownAt;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        box.onServiceStatus({s.service, s.state}, kAnchor);
        EXPECT_EQ(box.isVisible(), s.visible);
        EXPECT_EQ(!box.message(0).isEmpty(), s.line0);
        EXPECT_EQ(!box.message(1).isEmpty(), s.line1);
        if (i == 4) {
            EXPECT_EQ(box.message(0), QStringLiteral("T233： T234"));
            EXPECT_EQ(box.geometry().bottomRight(), kAnchor - QPoint(2, 2));
            shownHeight = box.height();
            shownAt = box.pos();
        }
        if (i == 5) {
            EXPECT_EQ(box.pos(), shownAt);  // a repeated down report does not move it
        }
        if (i == 8) {
            EXPECT_EQ(box.message(1), QStringLiteral("T235： T234"));
            EXPECT_GT(box.height(), shownHeight);
            shownHeight = box.height();
        }
        if (i == 9) {
            // One line left: the notice shrinks and is placed again.
            EXPECT_LT(box.height(), shownHeight);
            EXPECT_EQ(box.geometry().bottomRight(), kAnchor - QPoint(2, 2));
        }
    }
}

// A trade server that answers nothing on an open link is said at once (no third report), as
// not answering rather than interrupted; a loss after it reads as one, an up report clears it.
TEST_F(ServiceNotice, ASilentTradeServerIsSaidAtOnceAndClearedWhenItAnswers)
{
    const QString silent = QStringLiteral("T235： ") + LTranslater::getTranstext(9166);
    ASSERT_NE(silent, QStringLiteral("T235： T234"));
    SuspensionMessageBox box;
    box.onServiceStatus({1, 3}, kAnchor); // only the trade service has this state
    EXPECT_FALSE(box.isVisible());
    box.onServiceStatus({2, 3}, kAnchor);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.message(1), silent);
    box.onServiceStatus({2, 3}, kAnchor);
    EXPECT_EQ(box.message(1), silent);
    box.onServiceStatus({2, 1}, kAnchor);
    EXPECT_EQ(box.message(1), QStringLiteral("T235： T234"));
    box.onServiceStatus({2, 2}, kAnchor);
    EXPECT_TRUE(box.message(1).isEmpty());
    EXPECT_FALSE(box.isVisible());
    box.onServiceStatus({2, 3}, kAnchor);
    box.onServiceStatus({2, 2}, kAnchor);
    EXPECT_FALSE(box.isVisible());
}

// An English notice separates a service from its state with an ASCII colon.
TEST_F(ServiceNotice, EnglishLinesTakeAnAsciiColon)
{
    const LTranslater::Language before = LTranslater::lg;
    LTranslater::lg = LTranslater::English;
    SuspensionMessageBox box;
    for (int i = 0; i < 3; ++i) box.onServiceStatus({1, 1}, kAnchor);
    box.onServiceStatus({2, 3}, kAnchor);
    EXPECT_EQ(box.message(0), QStringLiteral("T233: T234"));
    EXPECT_EQ(box.message(1), QStringLiteral("T235: ") + LTranslater::getTranstext(9166));
    LTranslater::lg = before;
}

// The reconnect line ends in the language's own ellipsis: three dots in English, the six of
// the Chinese text in Chinese.
TEST_F(ServiceNotice, TheReconnectLineEndsInTheLanguagesEllipsis)
{
    const LTranslater::Language before = LTranslater::lg;
    const struct {
        const char* file;
        LTranslater::Language language;
        const char* line;
    } cases[] = {{"/English.ini", LTranslater::English, "Quote service..."},
                 {"/Sim_chinese.ini", LTranslater::Chinese, "行情服务......"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_STATION_LANGUAGE_DIR) + QLatin1String(c.file)));
        LTranslater::lg = c.language;
        SuspensionMessageBox box;
        for (int i = 0; i < 3; ++i) box.onServiceStatus({1, 1}, kAnchor);
        QStringList texts;
        for (const auto& item : box.items())
            if (!item.isLine) texts << item.text;
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[1].toStdString(), c.line);
    }
    LTranslater::lg = before;
    ASSERT_TRUE(StationTest::loadPlaceholderTexts());
}

// The footer says which service reconnects, and only while one does: a silent trade server's
// link is open and nothing reconnects it.
TEST_F(ServiceNotice, OnlyADownLinkIsSaidToBeReconnecting)
{
    const QString silent = QStringLiteral("T235： ") + LTranslater::getTranstext(9166);
    const struct {
        std::vector<MsgServiceStatus> reports;
        QStringList texts;
    } cases[] = {
        {{{2, 3}}, {silent}},
        {{{2, 3}, {2, 1}}, {QStringLiteral("T235： T234"), QStringLiteral("T235......"), QStringLiteral("T237")}},
        {{{1, 1}, {1, 1}, {1, 1}, {2, 3}},
         {QStringLiteral("T233： T234"), silent, QStringLiteral("T233......"), QStringLiteral("T237")}},
        {{{1, 1}, {1, 1}, {1, 1}, {2, 3}, {1, 2}}, {silent}},
    };
    for (const auto& c : cases) {
        SuspensionMessageBox box;
        for (const MsgServiceStatus& r : c.reports) box.onServiceStatus(r, kAnchor);
        QStringList texts;
        for (const auto& item : box.items())
            if (!item.isLine) texts << item.text;
        EXPECT_EQ(texts, c.texts) << c.reports.size();
        EXPECT_EQ(box.reconnecting(), c.texts.size() > 2) << c.reports.size();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.geometry().bottomRight(), kAnchor - QPoint(2, 2));
    }
}

// In both languages every line of the notice lies inside it.
TEST_F(ServiceNotice, EveryLineFitsInsideTheNoticeInBothLanguages)
{
    for (const char* file : {"/English.ini", "/Sim_chinese.ini"}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_STATION_LANGUAGE_DIR) + QLatin1String(file)));
        for (const auto& reports : {std::vector<MsgServiceStatus>{{2, 3}},
                                    std::vector<MsgServiceStatus>{{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1}}}) {
            SuspensionMessageBox box;
            for (const MsgServiceStatus& r : reports) box.onServiceStatus(r, kAnchor);
            ASSERT_TRUE(box.isVisible());
            for (const auto& item : box.items()) {
                if (item.isLine) continue;
                ASSERT_EQ(item.points.size(), 2);
                EXPECT_LE(item.points[1].x(), box.width() - 5) << file << ": " << item.text.toStdString();
            }
            EXPECT_EQ(box.geometry().bottomRight(), kAnchor - QPoint(2, 2));
        }
    }
    ASSERT_TRUE(StationTest::loadPlaceholderTexts());
}

TEST_F(ServiceNotice, PaintsACrossAndTheLineOfEachDownService)
{
    SuspensionMessageBox box;
    for (int i = 0; i < 3; ++i) {
        box.onServiceStatus({1, 1}, kAnchor);
        box.onServiceStatus({2, 1}, kAnchor);
    }
    int lines = 0;
    QStringList texts;
    for (const auto& item : box.items()) {
        if (item.isLine) ++lines;
        else texts << item.text;
    }
    EXPECT_EQ(lines, 5);  // two crosses and the rule
    EXPECT_EQ(texts, (QStringList{QStringLiteral("T233： T234"), QStringLiteral("T235： T234"),
                                  QStringLiteral("T235......"), QStringLiteral("T237")}));
    // The lines take the skin's title colour when they are laid out.
    Initialize::INITIALIZE(0);
    QApplication::processEvents();
    box.layoutMessages();
    StationTest::screenshot(&box, QStringLiteral("service-notice-dark"));
    Initialize::loadLightSkin();
    QApplication::processEvents();
    box.layoutMessages();
    StationTest::screenshot(&box, QStringLiteral("service-notice-light"));
    qApp->setStyleSheet(QString());
}

TEST(LineSwitchNotice, EscapeIsSwallowedAndTheWaitEndsByTimeLimitOrCancel)
{
    TcpChangedWindow notice;
    EXPECT_EQ(notice.size(), QSize(150, 150));
    EXPECT_EQ(notice.timeLimit(), 30000);

    // Escape inside the wait changes nothing; the time limit then ends it.
    notice.setTimeLimit(200);
    bool stillOpenAfterEscape = false;
    QTimer::singleShot(0, &notice, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&notice, &escape);
        stillOpenAfterEscape = notice.isVisible();
    });
    EXPECT_EQ(notice.exec(), QDialog::Rejected);
    EXPECT_TRUE(stillOpenAfterEscape);

    // The cancel button is offered and ends the wait.
    notice.setTimeLimit(0);
    QTimer::singleShot(0, &notice, [&] {
        auto* cancel = notice.overlay()->findChild<QPushButton*>(QStringLiteral("redFlatteningBtn"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisible());
        cancel->click();
    });
    EXPECT_EQ(notice.exec(), QDialog::Rejected);

    // The outcome accepts it.
    QTimer::singleShot(0, &notice, [&] { notice.accept(); });
    EXPECT_EQ(notice.exec(), QDialog::Accepted);
}

TEST(LinePopup, FirstListSizesThePopupAndMarksTheCurrentLine)
{
    auto feed = std::make_shared<FakeBottomFeed>();
    BottomLinkSeletWidget popup(feed);
    QSignalSpy shown(&popup, &BottomLinkSeletWidget::sigShow);
    QSignalSpy changed(&popup, &BottomLinkSeletWidget::sigLinkChanged);
    popup.slotDataBack({line("A", "ok"), line("B", "fast", true), line("C", "down")});
    EXPECT_EQ(popup.size(), QSize(144, 3 * 24 + 2));
    EXPECT_EQ(shown.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    // Later lists keep the size; one without a current line reports none.
    popup.slotDataBack({line("A", "ok")});
    EXPECT_EQ(popup.size(), QSize(144, 3 * 24 + 2));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(popup.delegate()->sizeHint(QStyleOptionViewItem(), popup.linkModel()->index(0, 0)), QSize(144, 24));
    EXPECT_EQ(popup.delegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(-1, -1));

    // An empty first list gives a popup two pixels high.
    BottomLinkSeletWidget empty(feed);
    empty.slotDataBack({});
    EXPECT_EQ(empty.height(), 2);
}

TEST(LinePopup, ASwitchWaitsForTheOutcomeAndEndsOnTheReportedState)
{
    struct Case {
        const char* name;
        int level;
        int code;
        int state;    // what the bar is told
    };
    const std::vector<Case> cases = {
        {"accepted", 0, 0, 0},
        {"failed", -1, 92, -1},
        {"informational", 1, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto feed = std::make_shared<FakeBottomFeed>();
        BottomLinkSeletWidget popup(feed, 60000);
        QSignalSpy switched(&popup, &BottomLinkSeletWidget::sigLinkQuote);
        std::vector<int> told;
        QObject::connect(&popup, &BottomLinkSeletWidget::sigTcpClose, &popup, [&](int s) { told.push_back(s); });
        // A report before any switch is ignored.
        feed->loginState(0, 0, QString());
        QApplication::processEvents();
        popup.slotDataBack({line("A", "ok", true), line("B", "ok")});
        bool waiting = false;
        QTimer::singleShot(0, &popup, [&] {
            waiting = popup.waitingNotice() && popup.waitingNotice()->isVisible() && !popup.switchIdle;
            feed->loginState(c.level, c.code, QStringLiteral("T"));
        });
        popup.listView()->setCurrentIndex(popup.linkModel()->index(1, 0));
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(popup.switchIdle);
        EXPECT_EQ(popup.delegate()->markedRow(), 1);
        ASSERT_EQ(switched.count(), 1);
        EXPECT_EQ(switched.at(0).at(0).toInt(), 1);
        ASSERT_TRUE(BottomTest::waitUntil([&] { return told.size() >= 2; }));
        EXPECT_EQ(told.back(), c.state);
    }
}

TEST(LinePopup, ASwitchThatNeverReportsEndsAtTheTimeLimit)
{
    auto feed = std::make_shared<FakeBottomFeed>();
    BottomLinkSeletWidget popup(feed, 100);
    popup.slotDataBack({line("A", "ok", true), line("B", "ok")});
    popup.listView()->setCurrentIndex(popup.linkModel()->index(1, 0));
    EXPECT_TRUE(popup.switchIdle);
    EXPECT_FALSE(popup.waitingNotice()->isVisible());
    // The same row again starts nothing; another row starts a new wait.
    bool second = false;
    QTimer::singleShot(0, &popup, [&] {
        second = popup.waitingNotice()->isVisible();
        popup.waitingNotice()->reject();
    });
    popup.listView()->setCurrentIndex(popup.linkModel()->index(0, 0));
    EXPECT_TRUE(second);
}

TEST(LinePopup, Screenshots)
{
    auto feed = std::make_shared<FakeBottomFeed>();
    BottomLinkSeletWidget popup(feed);
    popup.slotDataBack({line("Shenzhen 1", "fast", true), line("Hong Kong", "normal"), line("Backup", "down")});
    TcpChangedWindow notice;
    Initialize::INITIALIZE(0);
    popup.show();
    notice.show();
    QApplication::processEvents();
    StationTest::screenshot(&popup, QStringLiteral("line-popup-dark"));
    StationTest::screenshot(&notice, QStringLiteral("line-switch-notice-dark"));
    Initialize::loadLightSkin();
    QApplication::processEvents();
    StationTest::screenshot(&popup, QStringLiteral("line-popup-light"));
    StationTest::screenshot(&notice, QStringLiteral("line-switch-notice-light"));
    qApp->setStyleSheet(QString());
}
