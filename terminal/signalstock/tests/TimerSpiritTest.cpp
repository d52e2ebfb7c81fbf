// The overlay picker: matching by code, name and abbreviation with exact matches first, the
// input's limits, and the keys that choose or close.

#include "SignalStockFakes.h"

#include "TimerSpiritDelgate.h"
#include "TimerSpiritEdline.h"
#include "TimerSpiritListView.h"
#include "TimerSpiritModel.h"
#include "TimerSpiritWindow.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/Utility.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

StockSearch entry(const char* code, const char* name, const char* abbreviation, int exchange = 5, int kind = 0)
{
    StockSearch s = stockOf(QString::fromUtf8(code), exchange, QString::fromUtf8(name));
    s.shortName = QString::fromLatin1(abbreviation);
    s.kind = kind;
    s.exchangeName = QStringLiteral("SSE");
    return s;
}

QList<StockSearch> catalogue()
{
    return {entry("600000", "Pudong Bank", "PFYH"),  entry("6", "Six", "SIX", 7),
            entry("000001", "Ping An", "PAYH", 6),  entry("ABC", "Alpha Beta", "AB", 9),
            entry("00700", "Tencent & Co", "TX", 7), entry("300100", "Cathay", "AB", 6),
            entry("60", "Function sixty", "F6", 5, 1),
            entry("XYZ", "abc holdings", "XH", 10), entry("AB", "Ab 100% #1", "ABO", 11)};
}

QStringList codes(const QList<StockSearch>& list)
{
    QStringList out;
    for (const StockSearch& s : list) out << s.code;
    return out;
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setCatalogue([](QList<StockSearch>& out) { out.append(catalogue()); });
        window.show();
    }
    void TearDown() override { LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys(); }
    TimerSpiritWindow window;
};

}  // namespace

TEST_F(Picker, MatchesCodeNameOrAbbreviationExactOnesFirstInReverseOrder)
{
    struct Case {
        const char* typed;
        QStringList expected;
    };
    const Case cases[] = {
        // Exact code "6" first; then everything with a 6 in code, name or abbreviation; the
        // function entry (kind 1) never.
        {"6", {"6", "600000"}},
        // Case does not matter; a name that holds the key is a partial match.
        {"abc", {"ABC", "XYZ"}},
        {"ABC", {"ABC", "XYZ"}},
        // The first field that holds the key decides: abbreviation AB of 300100 and code AB
        // are exact, and the later one in the catalogue leads.
        {"ab", {"AB", "300100", "ABC", "XYZ"}},
        {"  ab  ", {"AB", "300100", "ABC", "XYZ"}},
        // Symbols are plain text.
        {"&", {"00700"}},
        {"100%", {"AB"}},
        {"#", {"AB"}},
        {"zz", {}},
        // Typing on searches only among the last matches; a text that does not hold the last
        // one searches everything again.
        {"1", {"000001", "300100", "AB"}},
        {"10", {"300100", "AB"}},
        {"100", {"300100", "AB"}},
        {"0", {"600000", "000001", "00700", "300100", "AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(codes(window.match(QString::fromUtf8(c.typed))), c.expected);
    }
    // Blanks only: an empty key is in every code, so every instrument comes, in catalogue order.
    EXPECT_EQ(codes(window.match(QStringLiteral("   "))),
              (QStringList{"600000", "6", "000001", "ABC", "00700", "300100", "XYZ", "AB"}));
}

TEST_F(Picker, TypingFillsTheListSelectsRowZeroAndDeletingKeepsTheRows)
{
    QTest::keyClicks(window.input(), QStringLiteral("6"));
    ASSERT_EQ(window.resultModel()->rowCount(), 2);
    EXPECT_EQ(window.results()->currentIndex().row(), 0);
    EXPECT_EQ(window.resultModel()->index(0).data(TimerSpiritModel::CodeRole).toString(), QStringLiteral("6"));
    EXPECT_EQ(window.resultModel()->index(0).data(TimerSpiritModel::NameRole).toString(), QStringLiteral("Six"));
    EXPECT_EQ(window.resultModel()->index(0).data(TimerSpiritModel::ExchangeRole).toString(), QStringLiteral("SSE"));
    EXPECT_FALSE(window.resultModel()->index(0).data(Qt::ToolTipRole).isValid());
    QTest::keyClick(window.input(), Qt::Key_Backspace);
    EXPECT_TRUE(window.input()->text().isEmpty());
    EXPECT_EQ(window.resultModel()->rowCount(), 2);
    // Rows are 26 high whatever the font.
    EXPECT_EQ(window.results()->sizeHintForRow(0), 26);
}

// A US option's code has up to 21 characters, and two contracts of one expiry differ only in
// their last digits: the input takes a whole code, and each row paints its code whole.
TEST_F(Picker, OptionCodesAreTypedAndShownWhole)
{
    window.setCatalogue([](QList<StockSearch>& out) {
        out.append(entry("AAPL270115C00100000", "AAPL 2027-01-15 Call 100", "AAPL", 9));
        out.append(entry("AAPL270115C00105000", "AAPL 2027-01-15 Call 105", "AAPL", 9));
    });
    window.hide();
    window.show();
    QTest::keyClicks(window.input(), QStringLiteral("AAPL270115C00105000"));
    EXPECT_EQ(window.input()->text(), QStringLiteral("AAPL270115C00105000"));
    ASSERT_EQ(window.resultModel()->rowCount(), 1);
    EXPECT_EQ(window.resultModel()->index(0).data(TimerSpiritModel::CodeRole).toString(), QStringLiteral("AAPL270115C00105000"));
    window.input()->clear();
    QTest::keyClicks(window.input(), QStringLiteral("AAPL2701"));
    ASSERT_EQ(window.resultModel()->rowCount(), 2);
    auto* delegate = qobject_cast<TimerSpiritDelgate*>(window.results()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QFontMetrics metrics(delegate->paintFont());
    QImage rows[2];
    for (int r = 0; r < 2; ++r) {
        const QModelIndex index = window.resultModel()->index(r);
        const QString code = index.data(TimerSpiritModel::CodeRole).toString();
        EXPECT_GE(delegate->codeColumnWidth(code), metrics.horizontalAdvance(code)) << code.toStdString();
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, window.results()->viewport()->width(), 26);
        option.state = QStyle::State_Enabled;
        rows[r] = QImage(option.rect.size(), QImage::Format_ARGB32);
        rows[r].fill(Qt::black);
        QPainter painter(&rows[r]);
        delegate->paint(&painter, option, index);
    }
    EXPECT_NE(rows[0], rows[1]) << "two contracts paint the same row";
}

TEST_F(Picker, EnterAddsTheCurrentRowToTheOverlaysAndHides)
{
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    overlays->clearKeys();
    QSignalSpy closed(&window, &TimerSpiritWindow::sendClose);
    QTest::keyClicks(window.input(), QStringLiteral("00700"));
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
    const auto keys = overlays->getAllKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys.front() == Utility::convertKey(QStringLiteral("00700"), 7));

    // Chosen again: the cache ignores the duplicate.
    window.show();
    QTest::keyClicks(window.input(), QStringLiteral("00700"));
    QTest::keyClick(&window, Qt::Key_Enter);
    EXPECT_EQ(overlays->getAllKeys().size(), 1u);
}

TEST_F(Picker, EnterWithNoRowEscapeAndTheCloseButtonOnlyHide)
{
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    overlays->clearKeys();
    QSignalSpy closed(&window, &TimerSpiritWindow::sendClose);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.input()->text().isEmpty());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    window.closeButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 3);
    EXPECT_TRUE(overlays->getAllKeys().empty());
}

TEST_F(Picker, ACatalogueIsReadOncePerOpeningNotPerKeystroke)
{
    int reads = 0;
    window.hide();
    window.setCatalogue([&](QList<StockSearch>& out) {
        ++reads;
        out.append(catalogue());
    });
    window.show();
    QTest::keyClicks(window.input(), QStringLiteral("600"));
    EXPECT_EQ(reads, 1);
    window.hide();
    window.show();
    EXPECT_EQ(reads, 2);
}
