#include "SelfStockTestSupport.h"

#include <SharedGlobals/LTranslater.h>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QColor kInitialText(216, 223, 235, 255);
const QColor kRed(255, 55, 55, 255);
const QColor kGreen(QStringLiteral("#0fc351"));
const QColor kRedBox(QStringLiteral("#bc3434"));
const QColor kGreenBox(QStringLiteral("#10863d"));
const QColor kFlatBox(QStringLiteral("#495363"));

StockSearch record(const QString& code, int exchange, double preClose, double last, int status = 0,
                   int type = 1, bool alwaysRealTime = false, const QString& name = QStringLiteral("Tencent"))
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = exchange;
    s.name = name;
    s.preClose = preClose;
    s.lastPrice = last;
    s.tradeState = status;
    s.instrumentType = type;
    s.alwaysRealTime = alwaysRealTime;
    return s;
}

struct Row {
    OptionAreaStyle style;
    OptionStockNodeItem item;
    explicit Row(const StockSearch& s, bool redUp = true, bool delayed = false, int w3 = 75, int w1 = 150)
    {
        style.columnWidths = {{0, 5}, {1, w1}, {2, 100}, {3, w3}};
        item.setStyle(&style);
        item.setColors(redUp);
        item.resetFonts();
        item.setStockData(s, 0, delayed);
        item.setRowRect(0, 330, 52);
    }
};

TEST(OptionStockNodeItem, FirstFillTextsAndColours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        StockSearch stock;
        bool redUp;
        QString price;
        QString change;
        QColor priceColour;
        QColor box;
        int direction;
    };
    const Case cases[] = {
        {"rise, red up", record("00700", 7, 10.0, 10.5), true, "10.500", "+5.00%", kRed, kRedBox, 1},
        {"rise, green up", record("00700", 7, 10.0, 10.5), false, "10.500", "+5.00%", kGreen, kGreenBox, 1},
        {"fall, red up", record("00700", 7, 10.0, 9.0), true, "9.000", "-10.00%", kGreen, kGreenBox, -1},
        {"no last price: the close", record("00700", 7, 10.0, 0), true, "10.000", "0.00%", kInitialText, kFlatBox, 0},
        {"equal after rounding to 3 places", record("00700", 7, 10.0002, 10.0004), true, "10.000", "0.00%",
         kInitialText, kFlatBox, 0},
        {"no previous close", record("00700", 7, 0, 10.5), true, "--", "--", kInitialText, kFlatBox, 0},
        {"previous close not a number", record("00700", 7, nan, 10.5), true, "--", "--", kInitialText, kFlatBox, 0},
        {"infinite previous close", record("00700", 7, inf, 10.5), true, "--", "--", kInitialText, kFlatBox, 0},
        {"status 20 with prices: word, never coloured", record("00700", 7, 10.0, 10.5, 20), true, "10.500", "T997",
         kInitialText, kFlatBox, 0},
        {"status 1", record("00700", 7, 10.0, 10.5, 1), true, "10.500", "T911", kInitialText, kFlatBox, 0},
        {"status 4 without a close", record("00700", 7, 0, 0, 4), true, "--", "T910", kInitialText, kFlatBox, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row(c.stock, c.redUp);
        const OptionNodeData d = row.item.data();
        EXPECT_EQ(d.priceCell.text, c.price);
        EXPECT_EQ(d.changeCell.text, c.change);
        EXPECT_EQ(d.priceColor, c.priceColour);
        EXPECT_EQ(d.boxColor, c.box);
        EXPECT_EQ(d.direction, c.direction);
        EXPECT_EQ(d.flash, 0);
    }
}

// A row reads its instrument with the decimals the quote header and the lists use: two for a
// mainland stock and a Hong Kong index, three for a Hong Kong stock and a mainland fund, three
// for a US stock (four below 1), also after a pushed price.
TEST(OptionStockNodeItem, PricesTakeTheInstrumentsDecimals)
{
    const struct {
        StockSearch stock;
        double pushed;
        const char* first;
        const char* afterPush;
    } cases[] = {
        {record("600000", 5, 5.0, 5.02), 5.03, "5.02", "5.03"},
        {record("510300", 5, 4.0, 4.012, 0, 5), 4.013, "4.012", "4.013"},
        {record("00700", 7, 300.0, 301.2), 301.4, "301.200", "301.400"},
        {record("HSI", 7, 18000.0, 18008.67, 0, 4), 18010.5, "18008.67", "18010.50"},
        {record("AAPL", 9, 160.0, 162.76), 162.8, "162.760", "162.800"},
        {record("PENNY", 9, 0.9, 0.8512), 0.85, "0.8512", "0.8500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock.code.toStdString());
        Row row(c.stock);
        EXPECT_EQ(row.item.data().priceCell.text, QString::fromLatin1(c.first));
        // The page passes its own precision with a push: the instrument's rule still holds.
        row.item.updatePrice(c.pushed, c.stock.preClose, 3);
        EXPECT_EQ(row.item.data().priceCell.text, QString::fromLatin1(c.afterPush));
    }
}

TEST(OptionStockNodeItem, CodeSuffixDelayTagAndAlwaysRealTime)
{
    struct Case {
        const char* what;
        StockSearch stock;
        bool delayedArgument;
        QString code;
        bool delayed;
    };
    const Case cases[] = {
        {"stock gets its exchange suffix", record("00700", 7, 10, 10), false, "00700.HK", false},
        {"option has none", record("AAPL@C150", 9, 1, 1, 0, 0x20000), false, "AAPL@C150", false},
        {"delayed quotes show the tag", record("00700", 7, 10, 10), true, "00700.HK", true},
        {"always real time never delayed", record("00700", 7, 10, 10, 0, 1, true), true, "00700.HK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row(c.stock, true, c.delayedArgument);
        const OptionNodeData d = row.item.data();
        EXPECT_TRUE(d.codeCell.text.startsWith(c.stock.code));
        if (c.stock.instrumentType == 0x20000) {
            EXPECT_EQ(d.codeCell.text, c.code);
        } else {
            EXPECT_TRUE(d.codeCell.text.startsWith(c.stock.code + "."));
        }
        EXPECT_EQ(d.delayed, c.delayed);
        EXPECT_EQ(d.tagRect.isValid(), c.delayed);
        if (c.delayed) {
            EXPECT_EQ(row.item.toolTipAt(d.tagRect.center()), "T330");
            EXPECT_GT(d.codeCell.rect.x(), d.tagRect.right());  // the code moves right of the tag
        }
    }
    StockSearch plain = record("00700", 7, 10, 10);
    EXPECT_FALSE(plain.alwaysRealTime);  // the default of the search record
    Row row(plain);
    EXPECT_EQ(row.item.tagText(), "T319");
}

TEST(OptionStockNodeItem, PushesMoveDirectionFlashAndChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    OptionStockNodeItem::flashMs = 30;
    Row row(record("00700", 7, 10.0, 10.5));
    struct Step {
        const char* what;
        double price;
        double close;
        bool changed;
        int direction;
        int flash;
        QString priceText;
        QString change;
    };
    const Step steps[] = {
        {"tick down", 10.4, 10.0, true, 1, -1, "10.400", "+4.00%"},
        {"identical push changes nothing", 10.4, 10.0, false, 1, -1, "10.400", "+4.00%"},
        {"below the close", 9.9, 10.0, true, -1, -1, "9.900", "-1.00%"},
        {"tick up", 9.95, 10.0, true, -1, 1, "9.950", "-0.50%"},
        {"tiny fall shows no minus", 9.9999996, 10.0, true, 0, 1, "10.000", ""},
        {"price not a number: dashes, no direction or flash", nan, 10.0, true, 0, 0, "--", "--"},
        {"back to a price: no flash from nothing", 10.2, 10.0, true, 1, 0, "10.200", "+2.00%"},
        {"huge price stays finite", 1e12, 10.0, true, 1, 1, "1000000000000.000", ""},
        {"zero price: the close, no flash", 0, 10.0, true, 0, 0, "10.000", "0.00%"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(row.item.updatePrice(s.price, s.close, 3), s.changed);
        const OptionNodeData d = row.item.data();
        EXPECT_EQ(d.direction, s.direction);
        EXPECT_EQ(d.flash, s.flash);
        EXPECT_EQ(d.priceCell.text, s.priceText);
        if (!s.change.isEmpty()) {
            EXPECT_EQ(d.changeCell.text, s.change);
        }
        EXPECT_FALSE(d.changeCell.text.startsWith("-0.00"));
    }
    // The flash colour of a fall, then its end after the flash time.
    row.item.updatePrice(10.1, 10.0, 3);
    row.item.updatePrice(10.05, 10.0, 3);
    QColor downFlash(QStringLiteral("#1a9447"));
    downFlash.setAlpha(100);
    EXPECT_EQ(row.item.data().flashColor, downFlash);
    row.item.startFlash();
    EXPECT_TRUE(selfstock_test::waitFor([&] { return row.item.data().flash == 0; }));
    EXPECT_EQ(row.item.data().flashColor, QColor(0, 0, 0, 0));
    OptionStockNodeItem::flashMs = 1000;
}

TEST(OptionStockNodeItem, ExtendedHoursLineFollowsPhaseAndTradingState)
{
    Row row(record("AAPL", 9, 99.0, 100.0));
    EXPECT_FALSE(row.item.setUsTradeState(9));  // nothing to show yet
    EXPECT_TRUE(row.item.updateExtendedPrice(101, 99, 1));
    OptionNodeData d = row.item.data();
    EXPECT_TRUE(d.extendedShown);
    EXPECT_EQ(d.extendedPriceText, "101.000");
    EXPECT_EQ(d.extendedChangeText, "+1.00%");  // after hours: against the last price
    EXPECT_EQ(row.item.extendedLabel(), "T909");
    EXPECT_FALSE(row.item.updateExtendedPrice(101, 99, 1));
    EXPECT_FALSE(row.item.setUsTradeState(9));  // matches the phase: stays
    EXPECT_TRUE(row.item.setUsTradeState(8));   // pre-market state without a pre-market phase
    d = row.item.data();
    EXPECT_FALSE(d.extendedShown);
    EXPECT_EQ(d.extendedPrice, 0);

    EXPECT_TRUE(row.item.updateExtendedPrice(98, 99, -1));
    d = row.item.data();
    EXPECT_EQ(row.item.extendedLabel(), "T908");
    EXPECT_EQ(d.extendedChangeText, "-1.01%");  // pre-market: against the previous close
    EXPECT_TRUE(row.item.setUsTradeState(3));
    d = row.item.data();
    EXPECT_FALSE(d.extendedShown);
    EXPECT_EQ(d.extendedPrice, 0);
    EXPECT_FALSE(row.item.updateExtendedPrice(97, 99, -1));  // closed market takes none
}

TEST(OptionStockNodeItem, LayoutCompactColumnAndShortenedName)
{
    Row compact(record("00700", 7, 10, 10.5), true, false, 0);
    OptionNodeData d = compact.item.data();
    EXPECT_TRUE(d.compact);
    EXPECT_EQ(d.changeCell.rect.y(), 28);  // on the second line

    const QString longName = QStringLiteral("A VERY LONG COMPANY NAME HOLDINGS LIMITED");
    Row shortened(record("00700", 7, 10, 10.5, 0, 1, false, longName), true, false, 75, 60);
    d = shortened.item.data();
    EXPECT_FALSE(d.nameComplete);
    EXPECT_TRUE(d.nameCell.text.endsWith(QChar(0x2026)));
    EXPECT_EQ(shortened.item.toolTipAt(d.nameCell.rect.center()), longName);

    Row fits(record("00700", 7, 10, 10.5));
    d = fits.item.data();
    EXPECT_TRUE(d.nameComplete);
    EXPECT_TRUE(fits.item.toolTipAt(d.nameCell.rect.center()).isEmpty());
    EXPECT_FALSE(d.compact);
    EXPECT_GE(d.changeCell.rect.left(), d.priceCell.rect.right());
}

} // namespace

// Rows keep laid-out texts and pre-drawn fills between paints: a row that went through other
// prices, colours, flashes, a hover, a font and a width must look exactly like a new row
// showing the same, painted with nothing kept.
TEST(OptionStockNodeItem, RepaintedRowLooksLikeNewRowWithSameData)
{
    for (const int w3 : {75, 0}) {
        SCOPED_TRACE(w3 ? "change box" : "compact column");
        Row warm(record("00700", 7, 10.0, 10.5), true, true, w3);
        warm.item.resize(330, 52);
        const auto look = [](Row& row) { return row.item.grab().toImage(); };
        look(warm);
        for (const double price : {9.0, 10.0, 11.75, 11.2}) {
            warm.item.updatePrice(price, 10.0, 3);
            look(warm);
        }
        warm.item.setItemState(1);
        look(warm);
        warm.item.setItemState(0);
        warm.style.nameFont.setPixelSize(16);
        warm.item.resetFonts();
        warm.item.setRowRect(0, 280, 52);
        warm.item.resize(280, 52);
        warm.item.updatePrice(10.8, 10.0, 3);
        const QImage repainted = look(warm);

        OptionStockNodeItem::clearFillCaches();
        Row fresh(record("00700", 7, 10.0, 11.2), true, true, w3);
        fresh.style.nameFont.setPixelSize(16);
        fresh.item.resetFonts();
        fresh.item.setRowRect(0, 280, 52);
        fresh.item.resize(280, 52);
        fresh.item.updatePrice(10.8, 10.0, 3);

        ASSERT_NE(warm.item.data().flash, 0);
        EXPECT_EQ(warm.item.data().priceCell.text, fresh.item.data().priceCell.text);
        EXPECT_TRUE(repainted == look(fresh));
    }
}
