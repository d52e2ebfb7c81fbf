#include "SellOrBuyWidget.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

using Book = SimulationTradeSellBuyStruct;

Book book(int asks, int bids, double base, double volume = 1000)
{
    Book b;
    for (int i = 0; i < asks; ++i) {
        Book::Row r;
        r.price.value = base + 0.01 * (i + 1);
        r.price.text = QString::number(r.price.value, 'f', 2);
        r.volume.value = volume + i;
        r.volume.text = QString::number(r.volume.value, 'f', 0);
        b.sell.append(r);
    }
    for (int i = 0; i < bids; ++i) {
        Book::Row r;
        r.price.value = base - 0.01 * i;
        r.price.text = QString::number(r.price.value, 'f', 2);
        r.volume.value = volume + 10 + i;
        r.volume.text = QString::number(r.volume.value, 'f', 0);
        b.buy.append(r);
    }
    return b;
}

struct Ladder : ::testing::Test {
    void SetUp() override
    {
        ladder.resize(180, 300);
        ladder.show();
        ladder.updateRects();
    }
    QPoint priceOf(bool ask, int k) { return (ask ? ladder.askLevel(k) : ladder.bidLevel(k)).priceCell.center(); }
    QPoint volumeOf(bool ask, int k) { return (ask ? ladder.askLevel(k) : ladder.bidLevel(k)).volumeCell.center(); }

    Market::Quote::InstrumentKey a = Utility::convertKey(QStringLiteral("00700"), 7);
    Market::Quote::InstrumentKey b = Utility::convertKey(QStringLiteral("600000"), 5);
    SellOrBuyWidget ladder;
};

TEST_F(Ladder, BeforeTheFirstInstrumentNothingCanBeClicked)
{
    QSignalSpy prices(&ladder, &SellOrBuyWidget::sigPriceChanged);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ladder.askLevel(k).priceText, QStringLiteral("--"));
        QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(true, k));
        QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(false, k));
    }
    EXPECT_EQ(prices.count(), 0);
    EXPECT_FALSE(ladder.updateLevels(book(5, 5, 10), a, -1));
}

TEST_F(Ladder, ClicksOfferTheLevelsPriceAndVolume)
{
    ladder.switchInstrument(a);
    ASSERT_TRUE(ladder.updateLevels(book(5, 5, 10), a, -1));
    QSignalSpy prices(&ladder, &SellOrBuyWidget::sigPriceChanged);
    QSignalSpy volumes(&ladder, &SellOrBuyWidget::sigVolunmChanged);
    QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(true, 0));
    QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(false, 4));
    QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, volumeOf(false, 0));
    QTest::mouseClick(&ladder, Qt::RightButton, Qt::NoModifier, priceOf(true, 1));
    ASSERT_EQ(prices.count(), 2);
    EXPECT_DOUBLE_EQ(prices.at(0).at(0).toDouble(), 10.01);
    EXPECT_DOUBLE_EQ(prices.at(1).at(0).toDouble(), 9.96);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_DOUBLE_EQ(volumes.at(0).at(0).toDouble(), 1010);
}

TEST_F(Ladder, SwitchingStockDropsThePreviousBookAtOnce)
{
    ladder.switchInstrument(a);
    ladder.updateLevels(book(5, 5, 300), a, -1);
    ladder.switchInstrument(b);
    QSignalSpy prices(&ladder, &SellOrBuyWidget::sigPriceChanged);
    QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(true, 0));
    EXPECT_EQ(prices.count(), 0);
    // A delayed book of the previous stock arrives after the switch.
    EXPECT_FALSE(ladder.updateLevels(book(5, 5, 300), a, -1));
    EXPECT_EQ(ladder.askLevel(0).priceText, QStringLiteral("--"));
    ASSERT_TRUE(ladder.updateLevels(book(5, 5, 8), b, -1));
    QTest::mouseClick(&ladder, Qt::LeftButton, Qt::NoModifier, priceOf(true, 0));
    ASSERT_EQ(prices.count(), 1);
    EXPECT_DOUBLE_EQ(prices.at(0).at(0).toDouble(), 8.01);
}

// Books pushed from another thread while the user switches back and forth: every level the
// ladder shows belongs to the instrument it shows.
TEST_F(Ladder, BooksPushedDuringSwitchesNeverShowAnotherStock)
{
    ladder.switchInstrument(a);
    std::atomic<bool> stop{false};
    std::thread feed([&] {
        const Book ba = book(5, 5, 300), bb = book(5, 5, 8);
        while (!stop) {
            ladder.updateLevels(ba, a, -1);
            ladder.updateLevels(bb, b, -1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        const bool toA = i % 2;
        ladder.switchInstrument(toA ? a : b);
        // The feed keeps pushing both books: the shown stock's comes within the limit.
        double price = 0;
        QElapsedTimer waited;
        waited.start();
        while ((price = ladder.firstAsk()) == 0 && waited.elapsed() < 5000) std::this_thread::yield();
        const Market::Quote::InstrumentKey shown = ladder.currentKey();
        if (price == 0) {
            ADD_FAILURE() << "no book shown after switch " << i;
            break;
        }
        EXPECT_TRUE(Utility::compareInstrumentKey(shown, toA ? a : b)) << i;
        if (toA) EXPECT_GT(price, 100) << i;
        else EXPECT_LT(price, 100) << i;
    }
    stop = true;
    feed.join();
    QCoreApplication::processEvents();
}

struct BadBook {
    const char* name;
    double price;
    double volume;
    bool priceClickable;
    bool volumeClickable;
};

TEST_F(Ladder, UnpriceableLevelsShowEmpty)
{
    const BadBook cases[] = {
        {"nan price", std::nan(""), 5, false, true},
        {"negative price", -1, 5, false, true},
        {"volume above 2^31", 10, 3.0e9, true, true},
        {"infinite volume", 10, std::numeric_limits<double>::infinity(), true, false},
    };
    for (const BadBook& c : cases) {
        ladder.switchInstrument(a);
        Book bk = book(1, 1, 10);
        bk.sell[0].price.value = c.price;
        bk.sell[0].volume.value = c.volume;
        bk.sell[0].volume.text = QString::number(c.volume, 'f', 0);
        ASSERT_TRUE(ladder.updateLevels(bk, a, -1));
        const LadderLevel level = ladder.askLevel(0);
        EXPECT_EQ(level.priceText != QLatin1String("--"), c.priceClickable) << c.name;
        EXPECT_EQ(level.volumeText != QLatin1String("--"), c.volumeClickable) << c.name;
        if (c.volumeClickable) {
            EXPECT_DOUBLE_EQ(level.volume, c.volume) << c.name;
        }
    }
}

TEST_F(Ladder, AShortBookUpdatesOnlyItsRows)
{
    ladder.switchInstrument(a);
    ladder.updateLevels(book(5, 5, 10, 100), a, -1);
    ladder.updateLevels(book(3, 5, 20, 200), a, -1);
    EXPECT_EQ(ladder.askLevel(2).priceText, QStringLiteral("20.03"));
    EXPECT_EQ(ladder.bidLevel(2).priceText, QStringLiteral("19.98"));
    EXPECT_EQ(ladder.askLevel(3).priceText, QStringLiteral("10.04"));
    EXPECT_EQ(ladder.bidLevel(3).priceText, QStringLiteral("9.97"));
}

TEST_F(Ladder, VolumeMarksLastUntilTheFlashEnds)
{
    ladder.setFlashInterval(10);
    ladder.switchInstrument(a);
    ladder.updateLevels(book(5, 5, 10, 100), a, -1);
    ladder.updateLevels(book(5, 5, 10, 150), a, -1);
    EXPECT_EQ(ladder.askLevel(0).volumeChange, 50);
    QSignalSpy priceType(&ladder, &SellOrBuyWidget::sigPriceType);
    ladder.updateLevels(book(5, 5, 10, 120), a, 6);
    EXPECT_EQ(priceType.count(), 1);
    EXPECT_EQ(ladder.askLevel(0).volumeChange, -30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ladder.isFlashing());
    QTRY_VERIFY_WITH_TIMEOUT(!ladder.isFlashing(), 5000);
    EXPECT_EQ(ladder.askLevel(0).volumeChange, 0);
}

// A followed price is offered once for the books that came while the last offer waited for
// the GUI thread, and its receiver reads the latest book.
TEST_F(Ladder, BooksInARowOfferTheFollowedPriceOnce)
{
    ladder.switchInstrument(a);
    QSignalSpy priceType(&ladder, &SellOrBuyWidget::sigPriceType);
    std::vector<double> read;
    QObject::connect(&ladder, &SellOrBuyWidget::sigPriceType, &ladder, [&] { read.push_back(ladder.firstBid()); },
                     Qt::QueuedConnection); // as from the channel's thread
    for (int i = 0; i < 20; ++i) ladder.updateLevels(book(5, 5, 10 + 0.01 * i, 100), a, 6);
    EXPECT_EQ(priceType.count(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_DOUBLE_EQ(read[0], ladder.firstBid());
    ladder.updateLevels(book(5, 5, 11, 100), a, 6);
    EXPECT_EQ(priceType.count(), 2) << "a book after the offer was taken offers again";
    ladder.updateLevels(book(5, 5, 11, 100), a, 0);
    EXPECT_EQ(priceType.count(), 2) << "no price followed, no offer";
}

// The row labels and badges are painted once and kept; after a new size, font or language the
// ladder looks exactly like one that started with them.
TEST_F(Ladder, KeptBackgroundFollowsSizeFontAndLanguage)
{
    auto picture = [](SellOrBuyWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        w.render(&image);
        return image;
    };
    auto fresh = [&](const QSize& size, const QFont* font) {
        auto w = std::make_unique<SellOrBuyWidget>();
        if (font) w->setLadderFont(*font);
        w->resize(size);
        w->updateRects();
        w->switchInstrument(a);
        w->updateLevels(book(5, 5, 10), a, -1);
        return w;
    };
    ladder.switchInstrument(a);
    ladder.updateLevels(book(5, 5, 10), a, -1);
    const QImage first = picture(ladder);
    EXPECT_EQ(first, picture(*fresh(ladder.size(), nullptr)));

    // Another book repaints only the levels over the kept background.
    ladder.updateLevels(book(5, 5, 20), a, -1);
    EXPECT_NE(picture(ladder), first);
    EXPECT_EQ(picture(ladder), [&] {
        auto w = fresh(ladder.size(), nullptr);
        w->updateLevels(book(5, 5, 20), a, -1);
        return picture(*w);
    }());

    ladder.resize(220, 360);
    ladder.updateRects();
    EXPECT_EQ(picture(ladder), [&] {
        auto w = fresh(QSize(220, 360), nullptr);
        w->updateLevels(book(5, 5, 20), a, -1);
        return picture(*w);
    }());

    QFont big;
    big.setPixelSize(18);
    ladder.setLadderFont(big);
    EXPECT_EQ(picture(ladder), [&] {
        auto w = fresh(QSize(220, 360), &big);
        w->updateLevels(book(5, 5, 20), a, -1);
        return picture(*w);
    }());

    // A changed language changes the labels without any call to the ladder.
    const QImage before = picture(ladder);
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/Sim_chinese.ini")));
    const QImage chinese = picture(ladder);
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini")));
    EXPECT_NE(chinese, before);
    EXPECT_EQ(picture(ladder), before);
}

} // namespace
