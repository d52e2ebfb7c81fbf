// The K-line page fed records decoded elsewhere that are empty, tiny, huge or damaged: it
// loads, pages, zooms and paints them without fault.
#include "KLineFixture.h"

#include "KLineMainWidget.h"
#include "TargetPannal.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <KLineViewKit/InformationPanal.h>
#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QTest>

#include <limits>

TEST_F(KLineCentreTest, PageSurvivesEmptyTinyHugeAndDamagedBars)
{
    const std::string key = FakeQuoteCentre::keyText(Utility::convertKey(QStringLiteral("00700"), 7));
    struct Case {
        const char* what;
        std::function<void(BarCentre&)> make;
    };
    const Case cases[] = {
        {"no bars", [&](BarCentre& c) {
             c.bars[key].clear();
             c.klineTimes.clear();
         }},
        {"one bar", [](BarCentre& c) { c.addBars(QStringLiteral("00700"), 7, 1); }},
        {"20,000 bars", [](BarCentre& c) { c.addBars(QStringLiteral("00700"), 7, 20000, QDate(1960, 1, 4)); }},
        {"zero and NaN prices", [&](BarCentre& c) {
             c.addBars(QStringLiteral("00700"), 7, 300);
             auto& b = c.bars[key];
             for (std::size_t i = 0; i < b.size(); i += 3) b[i].open = b[i].close = b[i].high = b[i].low = 0;
             for (std::size_t i = 1; i < b.size(); i += 5) b[i].close = b[i].high = std::numeric_limits<float>::quiet_NaN();
             b[7].volume = std::numeric_limits<double>::quiet_NaN();
         }},
        {"repeated and unordered times", [&](BarCentre& c) {
             c.addBars(QStringLiteral("00700"), 7, 300);
             auto& b = c.bars[key];
             for (std::size_t i = 0; i + 1 < b.size(); i += 4) std::swap(b[i], b[i + 1]);
             for (std::size_t i = 10; i < b.size(); i += 10) b[i].time = b[i - 1].time;
             c.klineTimes.append(c.klineTimes.front());
             std::reverse(c.klineTimes.begin(), c.klineTimes.end());
         }},
        {"one repeated time", [&](BarCentre& c) {
             c.addBars(QStringLiteral("00700"), 7, 50);
             for (KlineInner& bar : c.bars[key]) bar.time = c.klineTimes.front();
             const QDateTime only = c.klineTimes.front();
             c.klineTimes.clear();
             for (int i = 0; i < 50; ++i) c.klineTimes.append(only);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.make(*centre);
        KLineMainWidget page;
        page.resize(800, 500);
        page.show();
        page.setKLineType(dayType());
        page.twoSubChartsAction()->trigger();
        bool loaded = false;
        QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page, [&] { loaded = true; });
        StockSearch s = stockOf(QStringLiteral("00700"), 7);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return loaded; }));
        drainEvents();
        page.setFocus();
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down})
            QTest::keyClick(&page, key);
        drainEvents();
        QImage image(page.size(), QImage::Format_ARGB32);
        page.render(&image);
    }
}

TEST_F(KLineCentreTest, NewsMarkersWithEmptyAndVeryLongLinksAreShownAndOnlyWebLinksOpen)
{
    KLineMainWidget page;
    page.resize(800, 500);
    page.show();
    const QDateTime d0(QDate(2023, 1, 2), QTime());
    QMap<QDateTime, QList<InformationNewsData>> marks;
    marks[d0] = {{QString(), QString()}, {QStringLiteral("long"), QStringLiteral("https://example.com/") + QString(200000, QLatin1Char('x'))}};
    marks[d0.addDays(1)] = {{QString(5000, QLatin1Char('t')), QStringLiteral("javascript:alert(1)")}};
    page.newsStrip()->setInformation(marks);
    QImage image(page.size(), QImage::Format_ARGB32);
    page.render(&image);
    EXPECT_TRUE(KLineMainWidget::isOpenableLink(marks[d0][1].link));
    EXPECT_FALSE(KLineMainWidget::isOpenableLink(marks[d0][0].link));
    EXPECT_FALSE(KLineMainWidget::isOpenableLink(marks[d0.addDays(1)][0].link));
}
