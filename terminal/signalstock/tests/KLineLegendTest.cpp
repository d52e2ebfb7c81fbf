#include "KLineFixture.h"

#include "KLineMainWidget.h"
#include "KLineTitleStockRightWidget.h"
#include "TargetPannal.h"
#include "TargetTitle.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/TargetTooltipModel.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <SharedGlobals/LTranslater.h>

#include <QLabel>
#include <QTest>

#include <functional>

namespace {

class KLineLegendTest : public KLineCentreTest {
protected:
    void SetUp() override
    {
        KLineCentreTest::SetUp();
        page = std::make_unique<KLineMainWidget>();
        page->resize(900, 600);
        page->show();
        page->setKLineType(dayType());
        page->setStockRight(-1);
        QObject::connect(page->navigatorStrip(), &TimeThumb::sendComplateArg, page.get(),
                         [this](const ThreadDrawCompalteArge& a) {
                             last = a;
                             ++draws;
                         });
    }
    void TearDown() override
    {
        page.reset();
        KLineCentreTest::TearDown();
    }
    // Shows a stock; the page keeps the one it shows already.
    void load(const QString& code, int exchange = 7)
    {
        StockSearch s = stockOf(code, exchange);
        s.target = 1;
        const StockSearch& now = page->dataController()->getCurrentStockSearch();
        const bool same = now.code == code && now.exchange == exchange;
        const auto show = [&] {
            page->setStock(s);
            page->setActivate(true);
        };
        if (same) {
            show();
            return;
        }
        ASSERT_TRUE(reloads(page->dataController(), show));
    }
    static QStringList legendOf(TargetTitle* title)
    {
        QStringList out;
        TargetTooltipModel* m = title->valuesModel();
        for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    // A title's legend once it shows what `ready` accepts, or what it shows at the limit: the
    // charts take the marked bar's values when they paint next.
    static QStringList legendOnceShown(TargetTitle* title, const std::function<bool(const QStringList&)>& ready)
    {
        QStringList now;
        waitUntil([&] {
            now = legendOf(title);
            return ready(now);
        });
        return now;
    }
    // What the legend must show at the marked bar: each series' value there, as the chart's
    // window holds it.
    QStringList valuesAtCursor(TargetTypeEnum kind) const { return valuesAt(kind, last.curTime); }
    // Without a mark: the newest bar in the chart's window.
    QStringList valuesAtNewest(TargetTypeEnum kind) const
    {
        return last.timeX.empty() ? QStringList() : valuesAt(kind, last.timeX.rbegin()->first);
    }
    QStringList valuesAt(TargetTypeEnum kind, const QDateTime& time) const
    {
        QList<MapTargetData> list;
        page->dataController()->getTarget(kind, last.startTime, last.count, list);
        QStringList out;
        for (const MapTargetData& s : list) {
            const auto v = s.getlistData().constFind(time);
            if (v != s.getlistData().cend())
                out << QStringLiteral("%1:%2").arg(s.getTargetDataName(), QString::number(v->value, 'f', s.getFomart())).toUpper();
        }
        return out;
    }
    void markABar()
    {
        page->setFocus();
        const int before = draws;
        QTest::keyClick(page.get(), Qt::Key_Left);
        // The navigator draws the mark when it paints next; the legends follow when the charts do.
        ASSERT_TRUE(waitUntil([&] { return draws > before && last.curX != -1; })) << "no marked bar";
    }
    std::unique_ptr<KLineMainWidget> page;
    ThreadDrawCompalteArge last;
    int draws = 0;
};

}  // namespace

// The overlay legend and the first sub-chart's title show the values of the marked bar; a new
// stock or period unmarks it, and the legends then read its newest bar: the values of the old
// one must not stay (they did: a Hong Kong stock's averages near 5 were shown with the previous
// stock's near 316).
TEST_F(KLineLegendTest, ValuesAreTheSeriesAtTheMarkedBarAndGoWithANewStockOrPeriod)
{
    // The second stock trades thirty times higher, so values of the first are told apart.
    for (KlineInner& b : centre->bars[FakeQuoteCentre::keyText(Utility::convertKey(QStringLiteral("09988"), 7))]) {
        b.open *= 30;
        b.close *= 30;
        b.high *= 30;
        b.low *= 30;
        b.preClose *= 30;
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool otherValues; // the fake serves one set of bars for every period
    };
    const Change changes[] = {
        {"another stock", [this] { load(QStringLiteral("09988")); }, true},
        {"another period",
         [this] { ASSERT_TRUE(reloads(page->dataController(), [this] { page->setKLineType(weekType()); })); },
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        load(QStringLiteral("00700"));
        page->oneSubChartAction()->trigger();
        drainEvents();
        const TargetTypeEnum overlay = TargetTypeEnum(page->overlayType());
        ASSERT_NE(int(overlay), 0);
        const TargetTypeEnum sub = page->firstSub()->targetType();
        ASSERT_NE(int(sub), 0);

        const auto atCursor = [&](const QStringList& l) { return !l.isEmpty() && l == valuesAtCursor(overlay); };
        const auto any = [](const QStringList& l) { return !l.isEmpty(); };
        markABar();
        const QStringList before = legendOnceShown(page->title(), atCursor);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(before.join(' '), valuesAtCursor(overlay).join(' '));
        EXPECT_FALSE(legendOnceShown(page->firstSub()->titleLine(), any).isEmpty());

        change.apply();
        ASSERT_TRUE(waitUntil([&] { return last.curX == -1; })) << "the mark stayed";
        // Unmarked, the legends read the newest bar of the new window, never the old mark's.
        const auto atNewest = [&](const QStringList& l) { return !l.isEmpty() && l == valuesAtNewest(overlay); };
        const QStringList unmarked = legendOnceShown(page->title(), atNewest);
        EXPECT_EQ(unmarked.join(' '), valuesAtNewest(overlay).join(' '));
        if (change.otherValues) {
            EXPECT_NE(unmarked.join(' '), before.join(' '));
        }
        EXPECT_FALSE(legendOnceShown(page->firstSub()->titleLine(), any).isEmpty());
        EXPECT_FALSE(page->title()->nameLabel()->text().isEmpty()); // the overlay still says what it is

        markABar();
        const QStringList after = legendOnceShown(page->title(), atCursor);
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after.join(' '), valuesAtCursor(overlay).join(' '));
        if (change.otherValues) {
            EXPECT_NE(after.join(' '), before.join(' '));
        }
        page->setKLineType(dayType());
        drainEvents();
    }
}

// The volume sub-chart's legend names the unit of its figures: the axis' ten thousands, and for
// a mainland stock, whose bar figures count lots, that these count shares.
TEST_F(KLineLegendTest, VolumeLegendNamesItsUnits)
{
    struct Case {
        const char* code;
        int exchange;
        const char* language;
        const char* volume;
    };
    const Case cases[] = {
        {"600000", 5, "/Sim_chinese.ini", "VOL:82.83万股"},
        {"600000", 5, "/English.ini", "VOL:82.83×10K SHARES"},
        {"00700", 7, "/Sim_chinese.ini", "VOL:82.83万"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.language);
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(c.language)));
        const QString code = QString::fromLatin1(c.code);
        centre->addBars(code, c.exchange, 300);
        for (KlineInner& b : centre->bars[FakeQuoteCentre::keyText(Utility::convertKey(code, c.exchange))])
            b.volume = 828300;
        load(code, c.exchange);
        if (page->firstSub()->isHidden()) page->oneSubChartAction()->trigger();
        drainEvents();
        ASSERT_EQ(int(page->firstSub()->targetType()), int(TargetMAVOL));
        markABar();
        const QStringList legend = legendOnceShown(page->firstSub()->titleLine(), [&](const QStringList& l) {
            return !l.isEmpty() && l.first() == QString::fromUtf8(c.volume);
        });
        ASSERT_FALSE(legend.isEmpty());
        EXPECT_EQ(legend.first().toStdString(), c.volume);
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
}
