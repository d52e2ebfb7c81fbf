// The order book as a whole (switching stocks, subscriptions) and its summary, title and
// related strip.

#include "SignalStockFakes.h"
#include "TextRecorder.h"

#include "DishLevel.h"
#include "DishRelateWidget.h"
#include "DishSummaryPanel.h"
#include "DishTitlePanel.h"
#include "DealWidgets.h"
#include "MentStockWidget.h"
#include "MiniStockTimerWidget.h"
#include "paintReWidget.h"

#include <SarvikSignalStock/BuyPowerWidget.h>
#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/DishDispData.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <SarvikChartLib/Initialize.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QDesktopServices>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <KLineViewKit/TimerPannal.h>

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

QStringList labelsOf(const QList<SummaryItem>& items)
{
    QStringList l;
    for (const SummaryItem& i : items) l << i.label;
    return l;
}

QStringList texts(std::initializer_list<int> numbers)
{
    QStringList l;
    for (int n : numbers) l << LTranslater::getTranstext(n);
    return l;
}

StockSearch instrument(const QString& code, int exchange, int type)
{
    StockSearch s = stockOf(code, exchange, QStringLiteral("N") + code);
    s.instrumentType = type;
    return s;
}

TEST(DishSummaryPanel, DefaultItemsFollowKindAndExchange)
{
    struct Case {
        const char* name;
        int exchange;
        int type;
        QStringList labels;
    };
    const Case cases[] = {
        {"hk index drops the volume", 7, 4, texts({105, 107, 108, 109, 381, 891, 901, 902, 903})},
        {"mainland index", 5, 4, texts({105, 107, 108, 109, 380, 381, 891, 901, 902, 903})},
        {"us index", 9, 4, texts({105, 107, 108, 109, 381, 889})},
        {"us option", 9, 0x20000, texts({105, 107, 108, 109, 380, 381, 128, 123, 986, 921, 130, 987, 988, 989, 990})},
        {"unknown category", 7, 77, texts({105, 107, 108, 109, 380, 381})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DishSummaryPanel summary;
        summary.setStock(instrument(QStringLiteral("X"), c.exchange, c.type), true, {}, false);
        EXPECT_EQ(labelsOf(summary.shownItems()), c.labels);
    }
}

TEST(DishSummaryPanel, ExpandingShowsEveryRowAndAnEmptyListKeepsTheDefaults)
{
    DishSummaryPanel summary;
    summary.setFixedWidth(410);
    summary.show();
    summary.setStock(instrument(QStringLiteral("AAPL@C"), 9, 0x20000), true, {}, false);
    const int collapsed = summary.height();
    QSignalSpy heights(&summary, &DishSummaryPanel::sigSetheight);
    summary.expandButton()->click();
    ASSERT_EQ(heights.count(), 1);
    EXPECT_TRUE(heights.at(0).at(0).toBool());
    const int row = ScreensDpi::getInstance().getFontsize() + 8;
    EXPECT_EQ(summary.height() - collapsed, 5 * row + 20);  // 8 rows instead of 3, one separator
    grabOver(summary);  // paints the delta tip next to its label
    EXPECT_TRUE(summary.tipButton()->isVisible());
    summary.expandButton()->click();
    EXPECT_TRUE(summary.tipButton()->isVisible());  // collapsing does not hide it

    summary.setData(DishDispData(), true);
    EXPECT_EQ(summary.shownItems().size(), 15);
    DishDispData data;
    for (int i = 0; i < 5000; ++i) data.summary.append(SummaryItem{QStringLiteral("L%1").arg(i), QStringLiteral("1"), i % 3});
    summary.setData(data, true);
    EXPECT_EQ(summary.shownItems().size(), 5000);
    EXPECT_FALSE(grabOver(summary).isNull());
}

TEST(DishSummaryPanel, DeltaPageOpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    auto desktop = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://example.test/delta", true},
        {"http://example.test/delta", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.test/delta", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        EXPECT_EQ(DishSummaryPanel::openDeltaPage(QString::fromLatin1(c.address), desktop), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

TEST(DishTitlePanel, IndexHasNoTradeButtonEvenAfterRescaling)
{
    DishTitlePanel title;
    title.setStock(instrument(QStringLiteral("HSI"), 7, 4), true, false);
    EXPECT_EQ(title.tradeButton()->width(), 0);
    title.reLoaddpi();
    EXPECT_EQ(title.tradeButton()->width(), 0);
    title.setStock(instrument(QStringLiteral("00700"), 7, 1), false, true);
    EXPECT_EQ(title.tradeButton()->width(), 70);
    EXPECT_EQ(title.levelIcon()->property("level").toString(), QStringLiteral("L0"));
    EXPECT_EQ(title.lastText(), QStringLiteral("--"));
}

TEST(DishTitlePanel, IconsFollowTheInstrumentsFlagsExchangeAndRights)
{
    // The flags of the instrument record (offsets 312, 313, 406 and 407) and its status (314).
    struct Case {
        const char* name;
        QString code;
        int exchange;
        bool power;
        bool realTime;
        std::vector<int> flagsSet;
        int status;
        const char* exchangeIcon;
        const char* level;
        int levelTip;
        QStringList shown;  // of ChinaConnect, Finance, Derivatives, Short
        int timeText;       // 0: the record's time stays
    };
    const Case cases[] = {
        {"plain hk stock with right", QStringLiteral("00005"), 7, true, false, {}, 0, "HK", "L2", 329, {}, 0},
        {"china connect", QStringLiteral("00006"), 7, true, false, {312}, 0, "HK", "L2", 329, {"ChinaConnect"}, 0},
        {"derivatives", QStringLiteral("00007"), 7, false, false, {313}, 0, "HK", "L0", 330, {"Derivatives"}, 0},
        {"margin finance", QStringLiteral("600001"), 5, false, false, {406}, 0, "SH", "L1", 328, {"Finance"}, 0},
        {"short selling", QStringLiteral("000002"), 6, true, false, {407}, 0, "SZ", "L1", 328, {"Short"}, 0},
        {"every flag", QStringLiteral("00008"), 7, true, false, {312, 313, 406, 407}, 0, "HK", "L2", 329,
         {"ChinaConnect", "Finance", "Derivatives", "Short"}, 0},
        {"us with right", QStringLiteral("MSFT"), 9, true, false, {}, 0, "US", "L1", 329, {}, 0},
        {"us real-time without right", QStringLiteral("IBM"), 10, false, true, {}, 0, "US", "L2", 329, {}, 0},
        {"halted", QStringLiteral("00009"), 7, true, false, {}, 1, "HK", "L2", 329, {}, 911},
        {"status 4", QStringLiteral("00010"), 7, true, false, {406}, 4, "HK", "L2", 329, {"Finance"}, 910},
    };
    StockDataCenter* centre = StockDataCenter::getInstance();
    DishTitlePanel title(nullptr, centre);
    title.resize(410, 99);
    title.show();
    const QStringList flagged{"ChinaConnect", "Finance", "Derivatives", "Short"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockSearch s = instrument(c.code, c.exchange, 1);
        s.alwaysRealTime = c.realTime;
        centre->setOptionStockInformation(s);
        const auto model = centre->getStock(c.code, c.exchange);
        ASSERT_TRUE(model);
        Market::QuoteDef::QuoteInstrumentInfo record = model->getInstrumentInfo();
        for (int at : {312, 313, 406, 407}) record.data()[at] = 0;
        for (int at : c.flagsSet) record.data()[at] = 1;
        record.setInt(Market::QuoteDef::QuoteInstrumentInfo::TradeStateAt, c.status);
        model->setQuoteInstrumentInfo(record);

        title.setStock(s, c.power, false);
        const QImage expected = QPixmap(QStringLiteral(":/Images/dealWidget/%1.png").arg(c.exchangeIcon)).toImage();
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(title.iconNamed(QStringLiteral("exchange"))->pixmap(Qt::ReturnByValue).toImage(), expected);
        EXPECT_EQ(title.iconNamed(QStringLiteral("exchange"))->toolTip(),
                  Utility::dataExchangedToQstring(Market::Quote::Exchange(c.exchange)));
        EXPECT_EQ(title.levelIcon()->property("level").toString(), QString::fromLatin1(c.level));
        EXPECT_EQ(title.levelIcon()->toolTip(), LTranslater::getTranstext(c.levelTip));
        for (const QString& icon : flagged) {
            QLabel* label = title.iconNamed(icon);
            ASSERT_NE(label, nullptr) << icon.toStdString();
            EXPECT_EQ(label->isVisible(), c.shown.contains(icon)) << icon.toStdString();
            EXPECT_FALSE(label->pixmap(Qt::ReturnByValue).isNull()) << icon.toStdString();
        }
        DishDispData d;
        d.timeText = QStringLiteral("16:08:00");
        title.setData(d);
        EXPECT_EQ(title.timeText(), c.timeText ? LTranslater::getTranstext(c.timeText) : QStringLiteral("16:08:00"));
        EXPECT_FALSE(title.grab().isNull());
    }
    // The lending button follows its own right, whatever the flags.
    title.setStock(instrument(QStringLiteral("00005"), 7, 1), true, true);
    EXPECT_TRUE(title.lendingButton()->isVisible());
    title.setStock(instrument(QStringLiteral("00005"), 7, 1), true, false);
    EXPECT_FALSE(title.lendingButton()->isVisible());
}

TEST(DishRelateWidget, RowsFollowTheRelation)
{
    struct Case {
        const char* name;
        int type;
        int relationType;
        QString relatedCode;
        bool visible;
    };
    const Case cases[] = {
        {"an index hides the strip", 4, 1, QStringLiteral("600000"), false},
        {"a relation with an empty code shows nothing", 1, 2, QString(), false},
        {"no relation and no lending", 1, 0, QString(), false},
        {"a dual listing", 1, 1, QStringLiteral("601398"), true},
        {"a warrant", 1, 2, QStringLiteral("00700"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        DishRelateWidget strip(false, &host);
        strip.setNameLookup([](const QString&, int) { return QStringLiteral("Related"); });
        host.show();
        StockRelateInfo r;
        r.relateType = c.relationType;
        r.relateCode = c.relatedCode;
        r.relateExchange = 5;
        strip.setData(instrument(QStringLiteral("01398"), 7, c.type), nullptr, r);
        EXPECT_EQ(strip.isVisible(), c.visible);
    }
}

TEST(DishRelateWidget, PremiumWithZeroBaseAndUnknownRelatedCode)
{
    QWidget host;
    DishRelateWidget strip(false, &host);
    strip.resize(410, 100);
    strip.setStockLookup([](const QString&, int) { return StockSearch(); });
    host.show();
    StockRelateInfo r;
    r.relateType = 1;
    r.relateCode = QStringLiteral("601398");
    r.relateExchange = 5;
    r.lastPrice = 0;  // HKEX: the own price is the base
    r.relateLastPrice = 5;
    r.exchangeRate = 0.8;  // renminbi per Hong Kong dollar
    strip.setData(instrument(QStringLiteral("01398"), 7, 1), nullptr, r);
    EXPECT_EQ(strip.painter()->premiumRate(), QStringLiteral("--"));
    EXPECT_EQ(strip.painter()->convertedPrice(), QStringLiteral("6.250"));
    grabOver(strip);
    ASSERT_FALSE(strip.painter()->codeRect().isNull());
    QSignalSpy clicked(&strip, &DishRelateWidget::sigClickstock);
    strip.painter()->sigClickstock();
    EXPECT_EQ(clicked.count(), 0);
}

TEST(DishRelateWidget, ChartsAndRowsStackAtEveryWidthWithAndWithoutAQuoteSource)
{
    const int H = ScreensDpi::getInstance().getFontsize() + 4;
    const int m = paintReWidget::margin();
    const int iconWidth = QPixmap(QStringLiteral(":/Images/dealWidget/restock.png")).width();
    struct Case {
        const char* name;
        int exchange;
        int relationType;
        bool power;
        bool lending;
        int rowsHeight;       // of the painted rows
        bool ownChart;        // shown when the charts exist
        bool relatedChart;
        bool clickable;
        const char* relatedCode;
        int relatedExchange;
    };
    const Case cases[] = {
        {"warrant with the right", 7, 2, true, false, H + 2 * m, true, true, true, "00700", 7},
        {"warrant without the right", 7, 2, false, false, H + 2 * m, false, false, true, "00700", 7},
        {"hk half of a dual listing with lending", 7, 1, true, true, 3 * H + 5 * m, true, false, true, "601398", 5},
        {"mainland half of a dual listing", 5, 1, true, false, 3 * m + 2 * H, true, false, true, "01398", 7},
        {"no relation, lending only", 7, 0, true, true, 2 * m + H, true, false, false, "", 1},
    };
    FakeQuoteCentre quotes;
    quotes.addInstrument(QStringLiteral("01398"), 7);
    quotes.addInstrument(QStringLiteral("601398"), 5);
    quotes.addInstrument(QStringLiteral("00700"), 7);
    for (const int width : {300, 410, 600})
        for (IQuoteDataCenter* source : {static_cast<IQuoteDataCenter*>(nullptr), static_cast<IQuoteDataCenter*>(&quotes)})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width) + (source ? " with" : " without") +
                             " a quote source");
                QWidget host;
                host.resize(width, 1000);
                DishRelateWidget strip(true, &host, source);
                strip.setPowerCheck([&](int, bool) { return c.power; });
                strip.setNameLookup([](const QString&, int) { return QStringLiteral("Related name"); });
                strip.setStockLookup([](const QString& code, int exchange) { return stockOf(code, exchange); });
                host.show();
                StockRelateInfo r;
                r.relateType = c.relationType;
                r.relateCode = QString::fromLatin1(c.relatedCode);
                r.relateExchange = c.relatedExchange;
                if (c.lending) r.warrantCount = r.cbbcCount = QStringLiteral("12");
                r.lastPrice = 5.2;
                r.relateLastPrice = 4.9;
                r.exchangeRate = 1.08;
                strip.setData(instrument(c.exchange == 5 ? QStringLiteral("601398") : QStringLiteral("01398"), c.exchange, 1),
                              nullptr, r);
                strip.resize(width, strip.height());
                strip.layout()->activate();
                QApplication::processEvents();

                const bool charts = source != nullptr;
                const int own = charts && c.ownChart ? 250 : 0;
                const int related = charts && c.relatedChart ? 250 : 0;
                ASSERT_TRUE(strip.isVisible());
                EXPECT_EQ(strip.height(), c.rowsHeight + own + related);
                EXPECT_EQ(strip.painter()->geometry(), QRect(0, 0, width, c.rowsHeight));
                EXPECT_EQ(strip.ownMiniChart() != nullptr, charts);
                EXPECT_EQ(strip.relatedMiniChart() != nullptr, charts);
                if (charts) {
                    EXPECT_EQ(strip.ownMiniChart()->isVisible(), own > 0);
                    EXPECT_EQ(strip.relatedMiniChart()->isVisible(), related > 0);
                }
                if (own) {
                    EXPECT_EQ(strip.ownMiniChart()->geometry(), QRect(0, c.rowsHeight, width, 250));
                }
                if (related) {
                    EXPECT_EQ(strip.relatedMiniChart()->geometry(), QRect(0, c.rowsHeight + own, width, 250));
                }

                // The related code is painted after its icon and title, inside the first row.
                grabOver(strip);
                const QRect code = strip.painter()->codeRect();
                EXPECT_EQ(!code.isNull(), c.clickable);
                if (c.clickable) {
                    EXPECT_GE(code.left(), m + iconWidth + 10);
                    EXPECT_EQ(code.top(), m);
                    EXPECT_EQ(code.height(), H);
                    EXPECT_LE(code.bottom(), c.rowsHeight);
                    EXPECT_LT(code.right(), width);
                }
            }
}

// The whole panel over the fake market data centre, web calls answered by the test.
class DishPanel : public ::testing::Test {
protected:
    static DishWebCalls offlineWeb()
    {
        DishWebCalls web;
        web.status = [](const QString&, const QString&, StockRelateInfo* r) { *r = StockRelateInfo(); };
        web.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
        web.profile = [](StockProfile*, const QString&, const QString&) {};
        return web;
    }
    void SetUp() override
    {
        centre.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
        centre.addInstrument(QStringLiteral("600000"), 5, 10, 2, 1);
        centre.addInstrument(QStringLiteral("AAPL"), 9, 100, 2, 1);
        centre.addInstrument(QStringLiteral("HSI"), 7, 18000, 2, 4);
    }
    std::unique_ptr<DishWidget> makePanel(std::function<bool(int, bool)> power = [](int, bool) { return true; })
    {
        channel = new DishChannel(&centre, offlineWeb());
        auto p = std::make_unique<DishWidget>(true, nullptr, nullptr, channel, std::move(power), &centre);
        p->resize(p->width(), 900);
        return p;
    }
    static DishDispData bookAt(double price)
    {
        DishDispData d;
        for (int i = 0; i < 10; ++i) {
            DishPriceLevel l;
            l.level = i + 1;
            l.price = price;
            l.priceText = QString::number(price, 'f', 2);
            d.book.bidLevels.append(l);
            d.book.askLevels.append(l);
        }
        return d;
    }
    NoRememberedLevels levels;
    FakeQuoteCentre centre;
    DishChannel* channel = nullptr;
};

TEST_F(DishPanel, QuickSwitchesNeverShowAnotherStocksBook)
{
    auto panel = makePanel();
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->isVisible(); }));

    const QList<StockSearch> path{instrument(QStringLiteral("HSI"), 7, 4), instrument(QStringLiteral("00700"), 7, 1),
                                  instrument(QStringLiteral("AAPL"), 9, 1), instrument(QStringLiteral("600000"), 5, 1)};
    for (const StockSearch& next : path) {
        SCOPED_TRACE(next.code.toStdString());
        // Hold the channel's thread so that the switch's marker and bind wait behind it.
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        QMetaObject::invokeMethod(channel, [held] { held.wait_for(std::chrono::seconds(20)); });
        panel->customStock(next);
        // A book the channel sent for the previous stock, arriving after the switch.
        emit channel->sigbs10Ched(1.0, bookAt(99.0));
        drainEvents();
        for (const DishLevel::Row& r : panel->levelsPanel()->bids()) EXPECT_NE(r.priceText, QStringLiteral("99.00"));
        release.set_value();
        ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers(); }));
    }
    // Once the mainland relation has arrived, a book for it is drawn.
    ASSERT_TRUE(waitUntil([&] { return panel->levelsPanel()->choices() == QList<int>{1, 5}; }));
    emit channel->sigbs10Ched(1.0, bookAt(12.5));
    ASSERT_TRUE(waitUntil([&] { return panel->levelsPanel()->bids().first().priceText == QStringLiteral("12.50"); }));
    EXPECT_EQ(panel->currentStock().code, QStringLiteral("600000"));
}

TEST_F(DishPanel, HongKongStockShowsTenLevelsSummaryAndDeals)
{
    Initialize::INITIALIZE(0);
    auto panel = makePanel();
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->shownLevels() == 10; }));
    DishDispData book = bookAt(301.2);
    for (int i = 0; i < 10; ++i) {
        book.book.bidLevels[i].price = 301.2 - i * 0.2;
        book.book.bidLevels[i].priceText = QString::number(301.2 - i * 0.2, 'f', 3);
        book.book.bidLevels[i].volumeText = QString::number(1000 * (i + 1));
        book.book.askLevels[i].price = 301.4 + i * 0.2;
        book.book.askLevels[i].priceText = QString::number(301.4 + i * 0.2, 'f', 3);
        book.book.askLevels[i].volumeText = QString::number(800 * (i + 1));
    }
    book.book.bidShare = 0.62;
    book.book.askShare = 0.38;
    emit channel->sigbs10Ched(300.0, book);
    ASSERT_TRUE(waitUntil([&] { return panel->levelsPanel()->bids().first().priceText == QStringLiteral("301.200"); }));
    drainEvents();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    const QImage shot = panel->grab().toImage();
    shot.save(shotPath(QStringLiteral("dish-hk-ten-levels")));
    // Bids on the left, asks on the right, level by level down from the best: each level's
    // number, its price and its volume on one line of its half.
    QWidget* levels = panel->levelsPanel();
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(levels);
    const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
    const qreal half = levels->width() / 2.0;
    for (int side = 0; side < 2; ++side) {
        qreal above = -1;
        for (int i = 0; i < 10; ++i) {
            const auto& level = side == 0 ? book.book.bidLevels[i] : book.book.askLevels[i];
            const std::string at = (side == 0 ? "bid " : "ask ") + std::to_string(i + 1);
            QStringList line;
            qreal y = -1;
            for (const auto& s : drawn.strings())
                if (s.text == level.priceText && (s.at.x() < half) == (side == 0)) y = s.at.y();
            ASSERT_GT(y, above) << at << " price missing or out of order: " << said;
            above = y;
            for (const auto& s : drawn.strings())
                if (std::fabs(s.at.y() - y) < 0.5 && (s.at.x() < half) == (side == 0)) line << s.text;
            EXPECT_EQ(apptradingtest::shown(line), apptradingtest::shown({QString::number(i + 1), level.priceText, level.volumeText})) << at << ": " << said;
        }
    }
    qApp->setStyleSheet(QString());
}

TEST_F(DishPanel, SubscriptionsBalanceAfterShowingSwitchingDeactivatingAndDestroying)
{
    {
        auto panel = makePanel();
        panel->setActivate(true);
        panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return centre.totalAdds() > 0; }));
        panel->customStock(instrument(QStringLiteral("AAPL"), 9, 1));
        panel->hide();
        panel->setActivate(false);
        drainEvents();
        panel->setActivate(true);
        panel->show();
        panel->customStock(instrument(QStringLiteral("600000"), 5, 1));
        ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers(); }));
    }
    drainEvents();
    std::string why;
    EXPECT_TRUE(centre.balanced(&why)) << why;
}

TEST_F(DishPanel, WithoutTheRightThePurchasePanelShows)
{
    auto panel = makePanel([](int exchange, bool) { return exchange != 7; });
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->isVisible(); }));
    EXPECT_TRUE(panel->purchasePanel()->isVisible());
    EXPECT_EQ(panel->levelsPanel()->shownLevels(), 1);
    panel->customStock(instrument(QStringLiteral("600000"), 5, 1));
    EXPECT_FALSE(panel->purchasePanel()->isVisible());
    // A keyboard-wizard entry and the same stock again change nothing.
    StockSearch wizard = instrument(QStringLiteral("00700"), 7, 1);
    wizard.kind = 1;
    panel->customStock(wizard);
    EXPECT_EQ(panel->currentStock().code, QStringLiteral("600000"));
}

// A user without the market's quote right sees the purchase offer under the deals: the deals
// give up height so that the offer lies whole inside the panel of a full-screen page.
TEST_F(DishPanel, ThePurchaseOfferUnderTheDealsStaysWholeInView)
{
    auto panel = makePanel([](int, bool) { return false; });
    panel->resize(panel->width(), 999);
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("600000"), 5, 1));
    panel->show();
    QWidget* offer = panel->purchasePanel();
    DealWidgets* deals = panel->dealsPanel();
    auto offerBottom = [&] { return offer->mapTo(panel.get(), QPoint(0, offer->height())).y(); };
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && offer->isVisible() && deals->isVisible(); }));
    drainEvents();
    // A panel with room for every block and 100 pixels of deals (short of their 450): the
    // deals take what is left and the offer ends inside the panel.
    const int others = offerBottom() - deals->height();
    panel->resize(panel->width(), others + 30 + 100);
    EXPECT_TRUE(waitUntil([&] { return offerBottom() <= panel->height(); }))
        << offerBottom() << " below " << panel->height();
    EXPECT_GT(deals->height(), 30) << "some deals still show";
}

// The smallest window gives the market page's panel about 520 pixels: the book, the deals and the
// purchase offer lie below the summary and the mini chart, and a scroll bar beside the column
// reaches them; the panel keeps its width and the blocks give the bar their right edge, so it
// covers none of them. A panel with room for the whole column shows no bar.
TEST_F(DishPanel, AColumnLowerThanItsBlocksShowsAScrollBarToEachBlock)
{
    Initialize::INITIALIZE(0);
    auto panel = makePanel([](int, bool) { return false; });
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("600000"), 5, 1));
    panel->show();
    QWidget* offer = panel->purchasePanel();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && offer->isVisible() && panel->dealsPanel()->isVisible(); }));
    const int w = int(ScreensDpi::getInstance().getRealRate() * 410);
    QScrollArea* area = panel->columnArea();
    QScrollBar* bar = area->verticalScrollBar();
    for (const int height : {521, 1400}) {
        SCOPED_TRACE(height);
        panel->resize(panel->width(), height);
        drainEvents();
        const bool low = height < 1000;
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible() == low; }));
        EXPECT_EQ(panel->width(), w);
        const int inner = w - (low ? bar->width() : 0);
        EXPECT_EQ(area->viewport()->width(), inner);
        // The bar reaches each block's foot, and the column's blocks lie left of it.
        const int reach = area->viewport()->height() + bar->maximum();
        for (QWidget* block : {static_cast<QWidget*>(panel->levelsPanel()), static_cast<QWidget*>(panel->dealsPanel()), offer}) {
            SCOPED_TRACE(block->metaObject()->className());
            EXPECT_EQ(block->width(), inner);
            EXPECT_LE(block->mapTo(area->widget(), QPoint(0, block->height())).y(), reach);
            if (low) EXPECT_LE(block->mapTo(panel.get(), QPoint(block->width(), 0)).x(), bar->mapTo(panel.get(), QPoint(0, 0)).x());
        }
        // Scrolled to the end, the offer shows whole.
        bar->setValue(bar->maximum());
        drainEvents();
        const QRect seen(offer->mapTo(area->viewport(), QPoint(0, 0)), offer->size());
        EXPECT_TRUE(area->viewport()->rect().contains(seen)) << seen.top() << "-" << seen.bottom() << " in " << area->viewport()->height();
        bar->setValue(0);
    }
    qApp->setStyleSheet(QString());
}

TEST(MiniStockTimerWidget, PromptFollowsVersionAndRightsAndEmptyCodesLoadNothing)
{
    FakeQuoteCentre quotes;
    struct Case {
        const char* name;
        QString version;
        QString code;
        int exchange;
        int kind;
        bool right;
        int prompt;  // 0: none
        bool loads;
    };
    const Case cases[] = {
        {"beta build", "1.0 Beta", "00700", 7, 0, true, 257, true},
        {"no right", "1.0", "00700", 7, 0, false, 258, true},
        {"mainland is never checked", "1.0", "600000", 5, 0, false, 0, true},
        {"with the right", "1.0", "AAPL", 9, 0, true, 0, true},
        {"empty code changes only the prompt", "1.0", "", 7, 0, false, 258, false},
        {"not a stock selection", "1.0", "00700", 7, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), &quotes, nullptr);
        chart.setVersionText(c.version);
        QList<bool> optionAsked;
        chart.setPowerCheck([&](int, bool option) {
            optionAsked << option;
            return c.right;
        });
        QSignalSpy loads(&chart, &MiniStockTimerWidget::stockChanged);
        StockSearch s = stockOf(c.code, c.exchange);
        s.kind = c.kind;
        chart.setStock(s);
        EXPECT_EQ(chart.prompt(), c.prompt ? LTranslater::getTranstext(c.prompt) : QString());
        EXPECT_EQ(loads.count(), c.loads ? 1 : 0);
        EXPECT_EQ(chart.stock().code, c.loads ? c.code : QString());
    }
}

TEST(MiniStockTimerWidget, HidingEndsThePushesAndOnlyAnActiveChartReloadsOnShow)
{
    FakeQuoteCentre quotes;
    quotes.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
    {
        MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), &quotes, nullptr);
        chart.setPowerCheck([](int, bool) { return true; });
        chart.resize(400, 250);
        chart.show();
        chart.setStock(stockOf(QStringLiteral("00700"), 7));
        ASSERT_TRUE(waitUntil([&] { return quotes.totalAdds() > 0; }));
        QSignalSpy loads(&chart, &MiniStockTimerWidget::stockChanged);
        chart.hide();
        EXPECT_TRUE(chart.isHiddenUnsubscribed());
        chart.show();
        EXPECT_EQ(loads.count(), 0);  // the owner never marked it active
        chart.hide();
        chart.setActive(true);
        chart.show();
        EXPECT_EQ(loads.count(), 1);
        chart.onStationStatus(0, 1, QString());
        chart.powerChanged(3);
        EXPECT_EQ(loads.count(), 1);
        chart.powerChanged(4);
        EXPECT_EQ(loads.count(), 2);
        drainEvents();
    }
    drainEvents();
    std::string why;
    EXPECT_TRUE(quotes.balanced(&why)) << why;
}

// Pushes reach the chart as their changes: after each the chart holds what a fresh load shows.
TEST(MiniStockTimerWidget, PushesLeaveTheChartAsAFreshLoadShowsIt)
{
    FakeQuoteCentre quotes;
    quotes.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
    auto& points = quotes.points["7.00700"];
    for (int m = 0; m < 5; ++m) {
        Market::QuoteDef::TimeLine p;
        p.date = 20240528;
        p.time = (930 + m) * 100000;
        p.price = p.avgPrice = 300 + m;
        p.volume = 100;
        p.highPrice = 310;
        p.lowPrice = 290;
        points.push_back(p);
    }
    auto shown = [](const MiniStockTimerWidget& chart) {
        QStringList out;
        const auto& series = chart.panel()->series();
        for (auto s = series.begin(); s != series.end(); ++s)
            for (auto p = s.value().begin(); p != s.value().end(); ++p)
                out << s.key().name + QLatin1Char(' ') + p.key().toString(Qt::ISODate) + QLatin1Char(' ') +
                           QString::number(p.value().price);
        return out;
    };
    auto fresh = [&] {
        MiniStockTimerWidget other(nullptr, QStringLiteral("T"), &quotes, nullptr);
        other.setPowerCheck([](int, bool) { return true; });
        other.resize(400, 250);
        other.show();
        other.setStock(stockOf(QStringLiteral("00700"), 7));
        waitUntil([&] { return !shown(other).isEmpty(); });
        const QStringList out = shown(other);
        other.hide();
        drainEvents();
        return out;
    };
    MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), &quotes, nullptr);
    chart.setPowerCheck([](int, bool) { return true; });
    chart.resize(400, 250);
    chart.show();
    chart.setStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return shown(chart).size() == 10; })) << shown(chart).join(QLatin1Char('\n')).toStdString();
    const IQuoteDataCenter::Key key = Utility::convertKey(QStringLiteral("00700"), 7);
    const std::function<void()> pushes[] = {
        [&] { points.back().price = 305.5; },
        [&] { points.back().time += 2000; points.back().price = 306; }, // its latest deal's time
        [&] {
            Market::QuoteDef::TimeLine p = points.back();
            p.time = 93500000;
            p.price = 299;
            points.push_back(p);
        },
    };
    for (const auto& push : pushes) {
        push();
        const QStringList wanted = fresh();
        FakeQuoteCentre::onProducerThread([&] { quotes.sigTimeLineChanged(key); });
        EXPECT_TRUE(waitUntil([&] { return shown(chart) == wanted; }))
            << shown(chart).join(QLatin1Char('\n')).toStdString() << "\nwanted\n" << wanted.join(QLatin1Char('\n')).toStdString();
    }
    chart.hide();
    drainEvents();
}

// The centre raises its notices on its own threads: they reach the widgets on the GUI thread,
// and none reaches a widget that is being destroyed.
TEST(DishCentreNotices, ArriveOnTheGuiThreadAndStopAtTheGateWhenTheWidgetGoes)
{
    StockDataCenter* centre = StockDataCenter::getInstance();
    FakeQuoteCentre quotes;
    quotes.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
    {
        MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), &quotes, centre);
        chart.setPowerCheck([](int, bool) { return true; });
        chart.setStock(stockOf(QStringLiteral("00700"), 7));
        drainEvents();
        QSignalSpy loads(&chart, &MiniStockTimerWidget::stockChanged);
        std::thread([centre] { centre->sigPowerChange(4); }).join();
        EXPECT_EQ(loads.count(), 0);  // handed over, not run on the centre's thread
        drainEvents();
        EXPECT_EQ(loads.count(), 1);
    }
    drainEvents();
    for (int round = 0; round < 20; ++round) {
        auto chart = std::make_unique<MiniStockTimerWidget>(nullptr, QStringLiteral("T"), &quotes, centre);
        auto members = std::make_unique<MentStockWidget>(centre, [](const QVector<QString>&) { return QStringList(); });
        std::atomic<bool> stop{false};
        std::thread raiser([&] {
            while (!stop) {
                centre->sigPowerChange(4);
                centre->sigCalendarLoaded();
                centre->sigIndexMentLoaded();
                centre->sigLoadMessage(0, 0, QString());
            }
        });
        QCoreApplication::processEvents();
        if (round % 2) {
            members.reset();
            chart.reset();
        } else {
            chart.reset();
            members.reset();
        }
        stop = true;
        raiser.join();
        drainEvents();
    }
    std::string why;
    EXPECT_TRUE(quotes.balanced(&why)) << why;
}

} // namespace

// The move button swaps the levels and the deal strip; either way round every block keeps its
// own height, so the ten-level book shows all its rows and nothing overlaps.
TEST_F(DishPanel, SwappingBookAndDealsKeepsEveryBlockWhole)
{
    auto panel = makePanel();
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->shownLevels() == 10; }));
    DishLevel* levels = panel->levelsPanel();
    DealWidgets* deals = panel->dealsPanel();
    QPushButton* move = nullptr;
    for (QPushButton* b : deals->findChildren<QPushButton*>())
        if (b->toolTip() == LTranslater::getTranstext(284)) move = b;
    ASSERT_NE(move, nullptr);
    const bool startedLevelsFirst = panel->levelsFirst();
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        if (click > 0) QTest::mouseClick(move, Qt::LeftButton);
        drainEvents();
        QApplication::processEvents();
        EXPECT_EQ(panel->levelsFirst(), startedLevelsFirst == (click % 2 == 0));
        // The blocks lie as they are laid out, each at the height it asked for.
        const QRect book = levels->geometry();
        const QRect strip = deals->geometry();
        EXPECT_EQ(book.height(), levels->maximumHeight());
        EXPECT_EQ(strip.height(), deals->maximumHeight());
        EXPECT_FALSE(book.intersects(strip));
        if (panel->levelsFirst())
            EXPECT_LT(book.bottom(), strip.top());
        else
            EXPECT_LT(strip.bottom(), book.top());
        // The whole book lies inside what the panel shows; only deals below it may run past.
        EXPECT_LT(levels->mapTo(panel.get(), QPoint(0, levels->height() - 1)).y(), panel->height());
        if (!panel->levelsFirst()) {
            EXPECT_LT(deals->mapTo(panel.get(), QPoint(0, deals->height() - 1)).y(), panel->height());
        }
    }
}

// An index opened before the member data has loaded (the page a restart opens again) gets its
// constituents when the data arrives: the list takes the height below the summary as the
// panel is now, and lies wholly inside the column the panel shows.
TEST_F(DishPanel, ConstituentsThatArriveAfterTheIndexFillThePanel)
{
    auto panel = makePanel();
    MentStockWidget* members = panel->constituentsPanel();
    bool loaded = false;
    members->setMemberLookup([&loaded](int, const QString&) {
        QList<MentStock> list;
        for (int i = 0; loaded && i < 40; ++i) {
            MentStock m;
            m.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            m.name = QStringLiteral("N") + m.code;
            m.weight = QStringLiteral("1%");
            m.exchange = 7;
            m.precision = 3;
            m.text3 = QStringLiteral("10.000");
            list.append(m);
        }
        return list;
    });
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("HSI"), 7, 4));
    panel->show();
    // The relation has come back and the panel looked for members: none yet.
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && members->mentChannel() != nullptr; }));
    drainEvents();
    EXPECT_TRUE(members->isHidden());
    // The window settles at its size meanwhile.
    panel->resize(panel->width(), 1000);
    drainEvents();

    loaded = true;
    StockDataCenter::getInstance()->sigIndexMentLoaded();
    ASSERT_TRUE(waitUntil([&] { return members->isVisible() && members->mentChannel()->holdsRows(); }));
    drainEvents();
    QApplication::processEvents();
    const int below = panel->height() - panel->summaryPanel()->height();
    EXPECT_EQ(members->height(), below);
    EXPECT_GE(members->mapTo(panel.get(), QPoint(0, 0)).y(), panel->summaryPanel()->height());
    QWidget* column = members->parentWidget();
    ASSERT_NE(column, nullptr);
    EXPECT_LE(members->geometry().bottom(), column->height() - 1) << "the column leaves the constituents out";
    EXPECT_GT(members->visibleRowCount(), 10);
}

namespace {

// The panel with a day of deals behind its deal strip: the strip's table reads the installed
// centre, this one while the panel lives (making the panel installs the data centre).
class DishPanelDeals : public DishPanel {
protected:
    void SetUp() override
    {
        DishPanel::SetUp();
        deals.setDeals(QStringLiteral("00700"), 7, 300);
    }
    std::unique_ptr<DishWidget> makeDealsPanel()
    {
        auto p = makePanel();
        replaced = IQuoteDataCenter::instance();
        IQuoteDataCenter::install(&deals);
        return p;
    }
    void TearDown() override
    {
        if (IQuoteDataCenter::instance() == &deals) IQuoteDataCenter::install(replaced);
    }
    PagedDealCentre deals;
    IQuoteDataCenter* replaced = nullptr;
};

// Under a ten-level book the strip takes what the panel leaves below it: at every panel height
// the newest deal is painted inside what the panel shows, and the strip ends above its bottom.
TEST_F(DishPanelDeals, NewestDealShowsUnderATenLevelBookAtEveryHeight)
{
    auto panel = makeDealsPanel();
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->shownLevels() == 10; }));
    ASSERT_TRUE(panel->levelsFirst());
    DealWidgets* strip = panel->dealsPanel();
    DealTableWidget* table = strip->getDealTable();
    const int pitch = table->getRowHeight();
    const QString newest = QString::number(deals.dealCount(QStringLiteral("00700"), 7) - 1);
    for (int h : {620, 700, 760, 830, 900, 960}) {
        SCOPED_TRACE(h);
        // As the page's layout sizes it.
        panel->setFixedHeight(h);
        drainEvents();
        QApplication::processEvents();
        const int top = strip->mapTo(panel.get(), QPoint(0, 0)).y() + strip->getTitleBar()->height();
        // Room for a few rows under the book, less than the 25 rows of a fresh strip.
        ASSERT_GT(h - top, 3 * pitch);
        ASSERT_LT(h - top, 25 * pitch);
        EXPECT_LE(table->mapTo(panel.get(), QPoint(0, table->height())).y(), h);
        // The rows asked for the height shown end with the day's newest deal.
        ASSERT_TRUE(waitUntil([&] {
            return table->getRows().size() == table->getRowCount() && table->getRows().last().priceText == newest;
        }));
        EXPECT_LE(table->getRowCount(), 2 * (h - top) / pitch);
        // Only the newest left to draw: its ink lies in the panel's picture.
        QVector<ShowData> rows = table->getRows();
        for (int i = 0; i + 1 < rows.size(); ++i) rows[i].valid = false;
        QMetaObject::invokeMethod(table, "slotDealReceived", Q_ARG(QVector<ShowData>, rows));
        const QImage shot = panel->grab().toImage();
        const QRect area(table->mapTo(panel.get(), QPoint(0, 0)), table->size());
        int ink = 0;
        const QRect seen = area.intersected(shot.rect());
        for (int y = seen.top(); y <= seen.bottom(); ++y)
            for (int x = seen.left(); x <= seen.right(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                // Text colours only: not the background, not the grid.
                if (p.red() > 90 || p.green() > 90) ++ink;
            }
        EXPECT_GT(ink, 0) << "the newest deal is drawn below what the panel shows";
    }
}

} // namespace
