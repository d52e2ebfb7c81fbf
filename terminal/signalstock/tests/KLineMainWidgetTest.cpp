#include "KLineFixture.h"

#include "DishSummaryPanel.h"
#include "DishTitlePanel.h"
#include "HistoryTimer.h"
#include "HistoryTimerWindow.h"
#include "KLineMainWidget.h"
#include "KLineTitleStockRightWidget.h"
#include "TargetArgsWindow.h"
#include "TargetPannal.h"
#include "TargetTitle.h"
#include "TargetWidget.h"

#include <SarvikSignalStock/DishWidget.h>
#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/HandOverTick.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikChartLib/FramePacer.h>
#include <SarvikChartLib/RefreshPacer.h>
#include <SarvikChartLib/CustomListView.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstring>

namespace {

StockSearch shown(const QString& code, int exchange)
{
    StockSearch s = stockOf(code, exchange);
    s.target = 1;
    return s;
}

class KLinePageTest : public KLineCentreTest {
protected:
    void SetUp() override
    {
        KLineCentreTest::SetUp();
        // Sub-charts an earlier case of the program saved for its user do not come back here.
        const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
        if (!ini.isEmpty()) {
            QSettings settings(ini, QSettings::IniFormat);
            for (const char* key : {"Stock/FirstSubChart", "Stock/SecondSubChart", "Stock/CurrentSubChart"})
                settings.remove(QLatin1String(key));
        }
        page = std::make_unique<KLineMainWidget>();
        page->resize(900, 600);
        page->show();
        page->setKLineType(dayType());
        page->setStockRight(-1);
    }
    void TearDown() override
    {
        page.reset();
        KLineCentreTest::TearDown();
    }
    void load(const QString& code = QStringLiteral("00700"))
    {
        ASSERT_TRUE(reloads(page->dataController(), [&] {
            page->setStock(shown(code, 7));
            page->setActivate(true);
        }));
        drainEvents();
    }
    int reads() const { return centre->targetReads.load(); }
    void clickSelector(int row)
    {
        CustomListView* view = page->selector()->listView();
        const QRect r = view->visualRect(page->selector()->listModel()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    std::unique_ptr<KLineMainWidget> page;
};

}  // namespace

TEST_F(KLinePageTest, IndicatorsGoWhereTheSelectorAndMenuEntriesSay)
{
    EXPECT_EQ(page->overlayType(), 1);
    EXPECT_TRUE(page->firstSub()->isHidden());
    EXPECT_TRUE(page->secondSub()->isHidden());
    EXPECT_TRUE(page->noSubChartAction()->isChecked());

    clickSelector(3);  // KDJ with both sub-charts hidden
    EXPECT_FALSE(page->firstSub()->isHidden());
    EXPECT_EQ(page->firstSub()->targetType(), TargetKDJ);
    EXPECT_TRUE(page->oneSubChartAction()->isChecked());

    page->oneSubChartAction()->trigger();  // exactly one shown: nothing
    EXPECT_TRUE(page->secondSub()->isHidden());

    page->twoSubChartsAction()->trigger();
    EXPECT_FALSE(page->secondSub()->isHidden());
    EXPECT_EQ(page->firstSub()->targetType(), TargetKDJ);
    EXPECT_EQ(page->secondSub()->targetType(), TargetMACD);
    EXPECT_TRUE(page->firstSub()->isActive());

    // The second current: RSI changes only the second.
    QTest::mouseClick(page->secondSub(), Qt::LeftButton);
    clickSelector(5);
    EXPECT_EQ(page->secondSub()->targetType(), TargetRSI);
    EXPECT_EQ(page->firstSub()->targetType(), TargetKDJ);

    // Closing the current one: the other becomes current and its indicator is selected.
    page->secondSub()->titleLine()->closeButton()->click();
    EXPECT_TRUE(page->secondSub()->isHidden());
    EXPECT_TRUE(page->firstSub()->isActive());
    ASSERT_EQ(page->selector()->selectedTargets().size(), 1);
    EXPECT_EQ(page->selector()->selectedTargets()[0].type, int(TargetKDJ));

    page->noSubChartAction()->trigger();
    EXPECT_TRUE(page->firstSub()->isHidden());
    EXPECT_TRUE(page->noSubChartAction()->isChecked());
    EXPECT_TRUE(page->selector()->selectedTargets().isEmpty());

    page->clearOverlayAction()->trigger();
    EXPECT_EQ(page->overlayType(), 0);
    EXPECT_FALSE(page->title()->settingButton()->isEnabled());
}

TEST_F(KLinePageTest, TwoSubChartsOnAFreshPageAreVolumeOverMacd)
{
    page->twoSubChartsAction()->trigger();
    EXPECT_EQ(page->firstSub()->targetType(), TargetMAVOL);
    EXPECT_EQ(page->secondSub()->targetType(), TargetMACD);
    EXPECT_TRUE(page->firstSub()->isActive());
    EXPECT_FALSE(page->secondSub()->isActive());
}

TEST_F(KLinePageTest, ParameterWindowsReplaceEachOtherAndRefetchOnlyTheChartsShowingTheKind)
{
    load();
    // The overlay's settings are reachable from the title line.
    EXPECT_TRUE(page->title()->settingButton()->isVisibleTo(page.get()));
    page->title()->settingButton()->click();
    ASSERT_NE(page->parameterWindow(), nullptr);
    EXPECT_EQ(static_cast<TargetArgsWindow*>(page->parameterWindow())->targetKind(), TargetMA);

    page->twoSubChartsAction()->trigger();
    QTest::mouseClick(page->firstSub(), Qt::LeftButton);
    clickSelector(4);  // MACD on both
    ASSERT_EQ(page->firstSub()->targetType(), TargetMACD);
    ASSERT_EQ(page->secondSub()->targetType(), TargetMACD);

    QPointer<QWidget> previous = page->parameterWindow();
    emit page->firstSub()->sendSettingTarget(TargetMACD);
    EXPECT_TRUE(previous.isNull());  // the MA window was closed and deleted first
    auto* macd = static_cast<TargetArgsWindow*>(page->parameterWindow());
    ASSERT_NE(macd, nullptr);
    EXPECT_EQ(macd->targetKind(), TargetMACD);

    emit page->firstSub()->sendSettingTarget(TargetTypeEnum(0));  // none: the open one stays
    EXPECT_EQ(page->parameterWindow(), macd);

    int before = reads();
    emit macd->sendTargetEnumChanged(TargetMACD);
    EXPECT_EQ(reads() - before, 2);  // both sub-charts fetched again
    before = reads();
    emit macd->sendTargetEnumChanged(TargetRSI);
    EXPECT_EQ(reads() - before, 0);  // none shows RSI
}

TEST_F(KLinePageTest, KeysWheelAndEnterDriveNavigatorCrossHairAndHistoryWindow)
{
    load();
    page->twoSubChartsAction()->trigger();
    page->setFocus();
    const int grade = page->navigatorStrip()->getGrade();
    QWheelEvent forward(QPointF(100, 100), page->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page.get(), &forward);
    EXPECT_EQ(page->navigatorStrip()->getGrade(), grade + 1);
    QWheelEvent back(QPointF(100, 100), page->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page.get(), &back);
    EXPECT_EQ(page->navigatorStrip()->getGrade(), grade);

    EXPECT_FALSE(page->crossHair());
    QTest::keyClick(page.get(), Qt::Key_Up);
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_FALSE(page->crossHair());
    QTest::keyClick(page.get(), Qt::Key_Left);
    EXPECT_TRUE(page->crossHair());
    EXPECT_TRUE(page->chartPanel()->getIscross());

    // Enter twice: one window, showing the second day.
    QTest::keyClick(page.get(), Qt::Key_Return);
    HistoryTimerWindow* window = page->historyTimerWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(page.get(), Qt::Key_Left);
    QTest::keyClick(page.get(), Qt::Key_Enter);
    EXPECT_EQ(page->historyTimerWindow(), window);
    EXPECT_EQ(window->chart()->currentDay().code, QStringLiteral("00700"));
    EXPECT_TRUE(window->chart()->currentDay().flag);
    EXPECT_EQ(window->chart()->currentDay().dayCount, 1);

    QPointer<HistoryTimerWindow> gone = window;
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(page->historyTimerWindow(), nullptr);
    drainEvents();
    EXPECT_TRUE(gone.isNull());
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_NE(page->historyTimerWindow(), nullptr);
}

TEST_F(KLinePageTest, StoredExRightsValuesShowAModeAndApplyIt)
{
    load();
    struct Case {
        int stored;
        int shown;
        int row;
    };
    for (const Case& k : {Case{0, 0, 1}, Case{7, -1, 0}, Case{1, 1, 2}, Case{2, -1, 0}, Case{-5, -1, 0}}) {
        page->setStockRight(k.stored);
        EXPECT_EQ(page->shownStockRight(), k.shown) << k.stored;
        EXPECT_EQ(page->title()->rightCombo()->currentIndex(), k.row) << k.stored;
        EXPECT_EQ(page->dataController()->getStockRight(), k.shown) << k.stored;
        EXPECT_TRUE(page->stockRightAction(k.shown)->isChecked()) << k.stored;
    }
    // The menu's entry goes through the combo box.
    page->stockRightAction(1)->trigger();
    EXPECT_EQ(page->title()->rightCombo()->currentIndex(), 2);
    EXPECT_EQ(page->dataController()->getStockRight(), 1);
}

TEST_F(KLinePageTest, SelectionsNotForDisplayAreIgnoredAndTheMainMarketsNeedNoRight)
{
    StockSearch other = shown(QStringLiteral("09988"), 7);
    other.target = 3;
    page->setActivate(true);
    page->setStock(other);
    EXPECT_TRUE(page->dataController()->getCurrentStockSearch().code.isEmpty());
    page->setStock(shown(QStringLiteral("600000"), 5));
    EXPECT_EQ(page->dataController()->getCurrentStockSearch().code, QStringLiteral("600000"));
}

TEST_F(KLinePageTest, SubscriptionsBalanceThroughShowSwitchHideShowAndClose)
{
    load();
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 1);
    page->setStock(shown(QStringLiteral("09988"), 7));
    page->setKLineType(weekType());
    // Two loads of one instrument in quick succession may each hold one until the next change.
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("09988"), 7) >= 1; }));
    // The first stock's push ends on the channel's thread.
    EXPECT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 0; }))
        << centre->klineSubs(QStringLiteral("00700"), 7);
    page->setActivate(false);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("09988"), 7) == 0; }));
    page->setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("09988"), 7) == 1; }));
    page.reset();
    EXPECT_EQ(centre->klineSubs(QStringLiteral("09988"), 7), 0);
}

// The page's header and its chart over one stream of pushes, as the stock page shows them side
// by side: the price a push brought shows in both in the same hand-over tick, so midway between
// two ticks today's bar closes at the header's price. Windows paint at the terminal's frame of a
// terminal nobody works in (five a second), as they do under the eyes of someone comparing them.
TEST_F(KLinePageTest, TodaysBarClosesAtTheHeadersPriceInEveryHandOverTick)
{
    NoRememberedLevels levels;
    DishWebCalls web;
    web.status = [](const QString&, const QString&, StockRelateInfo* r) { *r = StockRelateInfo(); };
    web.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
    web.profile = [](StockProfile*, const QString&, const QString&) {};
    DishWidget header(true, nullptr, nullptr, new DishChannel(centre.get(), web), [](int, bool) { return true; },
                      centre.get());
    header.resize(header.width(), 900);
    header.setActivate(true);
    StockSearch stock = stockOf(QStringLiteral("00700"), 7, QStringLiteral("N00700"));
    stock.instrumentType = 1;
    header.customStock(stock);
    header.show();
    load();
    ASSERT_TRUE(waitUntil([&] { return header.acceptsAnswers(); }));

    const IQuoteDataCenter::Key key = Utility::convertKey(QStringLiteral("00700"), 7);
    std::vector<KlineInner>& bars = centre->bars[FakeQuoteCentre::keyText(key)];
    ASSERT_FALSE(page->chartPanel()->shownBars().isEmpty());
    ASSERT_EQ(page->chartPanel()->shownBars().lastKey(), bars.back().time);
    FramePacer frames(FramePacer::kUnattendedFrameMs);
    qApp->installEventFilter(&frames);
    int step = 0;
    // A push as the centre makes it: today's bar takes the snapshot's price, then both are
    // announced from the quote client's thread. The bars are changed here, on the thread that
    // reads them.
    auto push = [&] {
        const double last = 10.0 + 0.01 * (++step % 40);
        KlineInner& today = bars.back();
        today.close = float(last);
        today.high = std::max(today.high, today.close);
        today.low = std::min(today.low, today.close);
        ExtQuote q;
        q.tick.key = key;
        q.tick.last = last;
        q.tick.preClose = 10.0;
        q.tick.tradingPhase = 2;
        std::strcpy(q.tick.timeInfo, "Trading 10:00");
        centre->getInstrumentInfo(QStringLiteral("00700"), 7, q.info);
        FakeQuoteCentre::onProducerThread([&] {
            centre->sigKLineChanged(key, 1);
            centre->sigSnapshot(q);
        });
    };
    const auto headerPrice = [&] { return header.summaryPanel()->title()->lastText().toDouble(); };
    const auto barClose = [&] { return double(page->chartPanel()->shownBars().last().close); };

    // Pushes every 20 ms for two seconds, none within 10 ms of a tick of the grid (a push that
    // lands on a tick may reach one view in it and the other in the next, as on any screen);
    // in the middle of each interval both views are compared.
    const int interval = RefreshPacer::kDefaultIntervalMs;
    const qint64 until = HandOverTick::nowMs() + 2000;
    qint64 nextPush = HandOverTick::nowMs();
    qint64 lastSample = -1;
    int samples = 0;
    QStringList disagreements;
    while (HandOverTick::nowMs() < until) {
        const qint64 now = HandOverTick::nowMs();
        const qint64 phase = now % interval;
        if (now >= nextPush && phase >= 10 && phase <= interval - 10) {
            push();
            nextPush = now + 20;
        }
        const qint64 tick = now - phase;
        if (phase >= interval / 2 && tick != lastSample && step > 0) {
            lastSample = tick;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ++samples;
            if (std::abs(headerPrice() - barClose()) > 0.0005)
                disagreements << QStringLiteral("%1 ms: header %2, bar %3")
                                     .arg(phase)
                                     .arg(header.summaryPanel()->title()->lastText())
                                     .arg(barClose(), 0, 'f', 2);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    EXPECT_GE(samples, 15);
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.size() << " of " << samples << ": "
                                         << disagreements.join(QStringLiteral("; ")).toStdString();
    header.hide();
    header.setActivate(false);
    qApp->removeEventFilter(&frames);
}

TEST(KLineMainWidget, OnlyAbsoluteHttpAndHttpsLinksOpen)
{
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"https://news.example.com/a?id=1", true},
        {"http://news.example.com/a", true},
        {"HTTPS://news.example.com/", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"news.example.com/a", false},
        {"//news.example.com/a", false},
        {"ftp://news.example.com/a", false},
        {"http://", false},
        {"http://exa mple.com/", false},
        {"smb://host/share", false},
    };
    for (const Case& c : cases) EXPECT_EQ(KLineMainWidget::isOpenableLink(QString::fromLatin1(c.link)), c.opens) << c.link;
    EXPECT_FALSE(KLineMainWidget::isOpenableLink(QStringLiteral("https://example.com/") + QString(100000, QLatin1Char('a'))
                                                 .replace(0, 1, QLatin1Char(' '))));
}
