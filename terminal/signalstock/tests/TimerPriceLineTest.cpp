// The time-share page paints the price line through the minutes it is given: in the price
// line's colour, from the axis' start to the newest minute, rising with the prices.

#include "SignalStockFakes.h"

#include "FakeQuoteCentre.h"

#include "TimerMainWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The page's price series colour.
const QRgb kPriceLine = QColor(0x3e, 0x8c, 0xfd).rgb();

class PriceLineCentre : public FakeQuoteCentre {
public:
    // `minutes` points from 9:30 rising by a cent a minute, on an axis of two hours.
    explicit PriceLineCentre(int minutes)
    {
        addInstrument(QStringLiteral("600000"), 5, 10, 2);
        auto& p = points[keyText(Utility::convertKey(QStringLiteral("600000"), 5))];
        for (int m = 0; m < minutes; ++m) {
            Market::QuoteDef::TimeLine t;
            t.date = 20240528;
            const int minuteOfDay = 9 * 60 + 30 + m;
            t.time = (minuteOfDay / 60 * 100 + minuteOfDay % 60) * 100000; // HHMM then seconds and milliseconds
            t.price = 10 + m * 0.01;
            t.avgPrice = 10;
            t.volume = 100;
            t.highPrice = 10 + (minutes - 1) * 0.01;
            t.lowPrice = 10;
            t.highAvgPrice = t.highPrice;
            t.lowAvgPrice = 10;
            p.push_back(t);
        }
        for (int m = 0; m < 120; ++m) axis.push_back(QDateTime(QDate(2024, 5, 28), QTime(9, 30).addSecs(60 * m)));
    }
    ~PriceLineCentre() override { install(nullptr); }
    void push()
    {
        const Key key = Utility::convertKey(QStringLiteral("600000"), 5);
        onProducerThread([&] { sigTimeLineChanged(key); });
    }
};

// The price axis columns at both sides of the plot.
constexpr int kAxis = 60;

// Per column of the plot, the rows holding the line's colour, leaving out the dashed
// last-price mark (the one row that holds the colour across most of the width).
std::vector<std::vector<int>> lineRowsByColumn(const QImage& img)
{
    const int right = img.width() - kAxis;
    int markRow = -1;
    int most = 0;
    for (int y = 0; y < img.height(); ++y) {
        int n = 0;
        for (int x = kAxis; x < right; ++x) n += img.pixel(x, y) == kPriceLine;
        if (n > most) {
            most = n;
            markRow = y;
        }
    }
    std::vector<std::vector<int>> out(std::size_t(img.width()));
    for (int x = kAxis; x < right; ++x)
        for (int y = 0; y < img.height(); ++y)
            if (std::abs(y - markRow) > 1 && img.pixel(x, y) == kPriceLine) out[std::size_t(x)].push_back(y);
    return out;
}

// The configuration the page reads its largest day count from.
void configureMaxDay()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[Setting]\nTimerMaxDay=5\n");
    f.close();
    SystemSingleton::getInstance()->loadConfig(path);
}

} // namespace

TEST(TimerPriceLine, RunsFromTheAxisStartToTheNewestMinuteRisingWithThePrices)
{
    StockDataCenter::getInstance();
    IQuoteDataCenter* previous = StockDataCenter::getInstance();
    LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    configureMaxDay();
    for (int minutes : {30, 90}) {
        SCOPED_TRACE(minutes);
        auto centre = std::make_unique<PriceLineCentre>(minutes);
        {
            TimerMainWidget page;
            page.resize(900, 600);
            page.show();
            StockSearch s = stockOf(QStringLiteral("600000"), 5);
            s.target = 1;
            page.setStock(s);
            page.setActivate(true);
            // The centre's notice that the minutes arrived.
            centre->push();
            TimerPannal* panel = page.pricePanel();
            QImage shot;
            // Painted once the minutes and the axis' window are both in.
            const bool painted = waitUntil([&] {
                // The notice again until the page shows the minutes: on a busy machine the
                // page's request may reach the channel's thread after the first one.
                centre->push();
                drainEvents(2);
                shot = panel->grab().toImage();
                return shot.pixel(100, shot.height() - 5) != shot.pixel(panel->width() - 100, shot.height() - 5);
            });
            ASSERT_TRUE(painted);
            const std::vector<std::vector<int>> rows = lineRowsByColumn(shot);
            // The columns the line covers: one run, about minutes/120 of the plot.
            int first = -1, last = -1;
            for (int x = 0; x < int(rows.size()); ++x) {
                if (rows[std::size_t(x)].empty()) continue;
                if (first < 0) first = x;
                last = x;
            }
            int gaps = 0;
            for (int x = first; x <= last; ++x) gaps += rows[std::size_t(x)].empty();
            // Only where the line meets the last-price mark, whose rows are left out.
            EXPECT_LE(gaps, 3);
            ASSERT_GE(first, 0);
            const double plot = panel->width() - 2 * kAxis;
            const double share = (last - first) / plot;
            EXPECT_NEAR(share, minutes / 120.0, 0.05) << first << ".." << last;
            // Rising prices: the line's right end lies above its left end.
            EXPECT_LT(rows[std::size_t(last)].front(), rows[std::size_t(first)].front());
            page.setActivate(false);
            drainEvents();
        }
        std::string why;
        EXPECT_TRUE(centre->balanced(&why)) << why;
        centre.reset();
        IQuoteDataCenter::install(previous);
    }
}
