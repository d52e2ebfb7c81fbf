#include "QuoteCellRules.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

namespace {

SarvikQuoteTableData hkRecord(double last, double preClose)
{
    SarvikQuoteTableData r;
    r.code = QStringLiteral("00700");
    r.name = QStringLiteral("Tencent");
    r.exchange = 7;
    r.lastPrice = last;
    r.preClose = preClose;
    r.change = last == 0 ? 0 : last - preClose;
    r.changeRate = preClose > 0 ? r.change / preClose : 0;
    r.decimals = 3;
    return r;
}

// Index of a title's cell in a set's row (row number, code, name, then the scrolled titles).
int cellOf(int set, int title)
{
    return 3 + QuoteCellRules::scrolledTitles(set).indexOf(title);
}

PaintCells build(const SarvikQuoteTableData* record, const SarvikQuoteTableData* stored, int set, bool noData = false)
{
    QuoteCellRules::Row row;
    row.record = record;
    row.stored = stored;
    row.rowNumber = 7;
    row.noData = noData;
    return QuoteCellRules::build(row, set, {60, 78, 108});
}

TEST(QuoteCells, EachSetHasItsColumnsAndFrozenCellsLead)
{
    const std::pair<int, int> sizes[] = {{0, 25}, {1, 21}, {2, 17}, {3, 25}, {9, 0}};
    for (const auto& s : sizes) EXPECT_EQ(QuoteCellRules::scrolledTitles(s.first).size(), s.second) << s.first;

    const SarvikQuoteTableData r = hkRecord(10.5, 10);
    const PaintCells cells = build(&r, nullptr, 1);
    ASSERT_EQ(cells.size(), 3 + 21);
    EXPECT_EQ(cells[0]->text, QStringLiteral("7"));
    EXPECT_EQ(cells[0]->alignment, int(Qt::AlignCenter));
    EXPECT_EQ(cells[1]->alignment, int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(cells[0]->width, 60);
    EXPECT_EQ(cells[2]->width, 108);
    // A short width list leaves the other cells at their default width.
    EXPECT_EQ(cells[3]->width, 88);
    EXPECT_EQ(cells[4]->alignment, 130);
}

TEST(QuoteCells, EmptyRecordKeepsDefaultsButNumbersTheRow)
{
    const PaintCells cells = build(nullptr, nullptr, 0);
    ASSERT_EQ(cells.size(), 28);
    EXPECT_EQ(cells[0]->text, QStringLiteral("7"));
    for (int i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i]->text, QStringLiteral("--")) << i;
}

TEST(QuoteCells, LastPriceWithoutTradeShowsPreviousCloseUncoloured)
{
    const SarvikQuoteTableData waiting = hkRecord(0, 10);
    PaintCells cells = build(&waiting, nullptr, 1);
    const PaintInformation& last = *cells[cellOf(1, 373)];
    EXPECT_EQ(last.text, QStringLiteral("10.000"));
    EXPECT_EQ(last.color, PaintInformation().color);

    // 0 against a positive old price is a fall.
    const SarvikQuoteTableData traded = hkRecord(10.5, 10);
    cells = build(&waiting, &traded, 1);
    EXPECT_EQ(cells[cellOf(1, 373)]->flash, 1);
}

TEST(QuoteCells, ValueColumnsFlashByDirectionAndOnlyWhenChanged)
{
    const SarvikQuoteTableData before = hkRecord(10.2, 10);
    const SarvikQuoteTableData up = hkRecord(10.4, 10);
    const SarvikQuoteTableData down = hkRecord(10.1, 10);
    struct Case {
        const SarvikQuoteTableData* now;
        const SarvikQuoteTableData* stored;
        int flash;
    } cases[] = {{&up, &before, 0}, {&down, &before, 1}, {&before, &before, 2}, {&up, nullptr, 2}};
    for (const Case& c : cases) {
        const PaintCells cells = build(c.now, c.stored, 1);
        for (int title : {373, 374, 375}) EXPECT_EQ(cells[cellOf(1, title)]->flash, c.flash) << title;
        // Open, high and low never flash.
        EXPECT_EQ(cells[cellOf(1, 382)]->flash, 2);
    }
}

TEST(QuoteCells, NoDataBlanksChangeToLowOnly)
{
    SarvikQuoteTableData r = hkRecord(10.5, 10);
    r.highPrice = 11;
    r.turnoverRate = 1.5;
    const PaintCells cells = build(&r, nullptr, 1, true);
    for (int title : {374, 375, 376, 377, 378, 379, 380, 381, 382, 157, 158})
        EXPECT_EQ(cells[cellOf(1, title)]->text, QStringLiteral("--")) << title;
    EXPECT_EQ(cells[cellOf(1, 373)]->text, QStringLiteral("10.500"));
    EXPECT_EQ(cells[cellOf(1, 383)]->text, QStringLiteral("10.000"));
    EXPECT_EQ(cells[cellOf(1, 890)]->text, QStringLiteral("1.50%"));
}

// A warrant has no float to turn over and an untraded one no range: its rates read "--", never
// a cut dash with a percent sign.
TEST(QuoteCells, RatesWithoutAFigureReadDashes)
{
    SarvikQuoteTableData r = hkRecord(1.03, 1.03);
    r.turnoverRate = 0;
    r.swingRate = 0;
    PaintCells cells = build(&r, nullptr, 1);
    EXPECT_EQ(cells[cellOf(1, 890)]->text, QStringLiteral("--"));
    EXPECT_EQ(cells[cellOf(1, 891)]->text, QStringLiteral("--"));
    r.turnoverRate = 0.004;
    r.swingRate = -2.5;
    cells = build(&r, nullptr, 1);
    EXPECT_EQ(cells[cellOf(1, 890)]->text, QStringLiteral("0.00%"));
    EXPECT_EQ(cells[cellOf(1, 891)]->text, QStringLiteral("2.50%"));
}

TEST(QuoteCells, RatioDecimalsFollowTheSetAndNamesTurnGoldInTheWatchList)
{
    SarvikQuoteTableData r = hkRecord(10.5, 10);
    r.peRatio = 12.34567;
    r.decimals = 3;
    EXPECT_EQ(build(&r, nullptr, 0)[cellOf(0, 967)]->text, QStringLiteral("12.35"));
    EXPECT_EQ(build(&r, nullptr, 3)[cellOf(3, 967)]->text, QStringLiteral("12.35"));
    EXPECT_EQ(build(&r, nullptr, 1)[cellOf(1, 967)]->text, QStringLiteral("12.346"));
    EXPECT_EQ(build(&r, nullptr, 2)[cellOf(2, 967)]->text, QStringLiteral("12.346"));

    const QColor gold(253, 191, 64);
    EXPECT_NE(build(&r, nullptr, 1)[2]->color, gold);
    EXPECT_EQ(build(&r, nullptr, 3)[2]->color, gold);
    r.inWatchList = true;
    EXPECT_EQ(build(&r, nullptr, 1)[2]->color, gold);
}

TEST(QuoteCells, MainlandVolumesAreShownInHands)
{
    SarvikQuoteTableData r = hkRecord(10.5, 10);
    r.exchange = 5;
    r.code = QStringLiteral("600000");
    r.volume = 123456;
    const QString hand = QuoteCellRules::handUnitText();
    EXPECT_EQ(build(&r, nullptr, 0)[cellOf(0, 380)]->text, QStringLiteral("1K") + hand);
    r.exchange = 7;
    EXPECT_EQ(build(&r, nullptr, 1)[cellOf(1, 380)]->text, QStringLiteral("123K"));
}

// The hand unit reads as a word of its own in English and sticks to the figure in Chinese.
TEST(QuoteCells, MainlandVolumesReadInEachLanguage)
{
    const auto saved = LTranslater::lg;
    const struct {
        const char* file;
        LTranslater::Language language;
        const char* small;
        const char* unit;
    } languages[] = {{"English.ini", LTranslater::English, "140 lots", " lots"},
                     {"Sim_chinese.ini", LTranslater::Chinese, "140手", "手"}};
    SarvikQuoteTableData r = hkRecord(10.5, 10);
    r.exchange = 5;
    r.code = QStringLiteral("600000");
    for (const auto& l : languages) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        LTranslater::lg = l.language;
        r.volume = 14000;
        EXPECT_EQ(build(&r, nullptr, 0)[cellOf(0, 380)]->text, QString::fromUtf8(l.small)) << l.file;
        // A shortened figure keeps its unit letter and the hand unit after it.
        r.volume = 1546000;
        const QString big = build(&r, nullptr, 0)[cellOf(0, 380)]->text;
        const QString unit = QString::fromUtf8(l.unit);
        ASSERT_TRUE(big.endsWith(unit)) << big.toStdString();
        const QString figure = big.left(big.size() - unit.size());
        EXPECT_FALSE(figure.isEmpty()) << l.file;
        EXPECT_FALSE(figure.endsWith(QLatin1Char(' '))) << big.toStdString();
        EXPECT_EQ(figure.count(QLatin1Char(' ')), 0) << big.toStdString();
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    LTranslater::lg = saved;
}

TEST(QuoteCells, UnitTextsCompareByUnitThenNumber)
{
    const QString hand = QuoteCellRules::handUnitText();
    struct Case {
        const char* now;
        const char* old;
        int exchange;
        bool amount;
        int expected;
    } cases[] = {
        {"1.2B", "900M", 7, true, 0},     // larger unit wins
        {"900M", "1.2B", 7, true, 1},
        {"12K", "12K", 7, false, 2},      // equal
        {"13K", "12K", 7, false, 0},
        {"12.9K", "12.1K", 7, false, 2},  // volumes compare as integers
        {"12.9K", "12.1K", 7, true, 0},   // amounts as decimals
        {"500", "1K", 7, false, 1},       // no unit is the smallest
        {"12T", "11T", 7, false, 2},      // an unknown unit gives no direction
        {"--", "12K", 7, false, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCellRules::compareUnitTexts(QString::fromUtf8(c.now), QString::fromUtf8(c.old), c.exchange, c.amount),
                  c.expected)
            << c.now << " vs " << c.old;
    // The hand unit of mainland volumes is ignored.
    EXPECT_EQ(QuoteCellRules::compareUnitTexts(QStringLiteral("2K") + hand, QStringLiteral("1K") + hand, 5, false), 0);

    const auto saved = LTranslater::lg;
    LTranslater::lg = LTranslater::Chinese;
    EXPECT_EQ(QuoteCellRules::compareUnitTexts(QString::fromUtf8("1.1亿"), QString::fromUtf8("9000万"), 7, true), 0);
    EXPECT_EQ(QuoteCellRules::compareUnitTexts(QString::fromUtf8("12万"), QString::fromUtf8("12万"), 7, false), 2);
    LTranslater::lg = saved;
}

} // namespace
