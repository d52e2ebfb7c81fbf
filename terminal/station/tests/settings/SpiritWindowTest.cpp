#include "StationTestSupport.h"

#include "settings/SpiritDelgate.h"
#include "settings/SpiritEdline.h"
#include "settings/SpiritListView.h"
#include "settings/SpiritModel.h"
#include "settings/SpiritWindow.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using SearchInfo = Market::QuoteDef::QuoteInstrumentInfo;

SearchInfo searchInstrument(int exchange, const std::string& code, const std::string& name, const std::string& shortName,
                            int type = 1)
{
    SearchInfo info;
    info.setInt(SearchInfo::ExchangeAt, exchange);
    info.setText(SearchInfo::CodeAt, SearchInfo::codeRoom, code);
    info.setText(SearchInfo::NameAt, SearchInfo::nameRoom, name);
    info.setText(SearchInfo::ShortNameAt, SearchInfo::shortNameRoom, shortName);
    info.setInt(SearchInfo::InstrumentTypeAt, type);
    info.setInt(SearchInfo::PrecisionAt, 2);
    return info;
}

// A small market, plus `many` A-shares whose codes all start with "6" (a search that matches
// far more than a screenful).
std::vector<SearchInfo> searchMarket(int many)
{
    using namespace Market::Quote;
    std::vector<SearchInfo> r = {
        searchInstrument(SSE, "000001", "\xe4\xb8\x8a\xe8\xaf\x81\xe6\x8c\x87\xe6\x95\xb0", "SZZS", 4),
        searchInstrument(SSE, "600519", "\xe8\xb4\xb5\xe5\xb7\x9e\xe8\x8c\x85\xe5\x8f\xb0", "GZMT"),
        searchInstrument(SSE, "601060", "\xe5\x85\xad\xe9\x9b\xb6\xe7\xa7\x91\xe6\x8a\x80", "LLKJ"),
        searchInstrument(SZSE, "000600", "\xe5\xbb\xba\xe6\x8a\x95\xe8\x83\xbd\xe6\xba\x90", "JTNY"),
        searchInstrument(HKEX, "00700", "\xe8\x85\xbe\xe8\xae\xaf\xe6\x8e\xa7\xe8\x82\xa1", "TENCENT"),
        searchInstrument(HKEX, "06060", "\xe4\xbc\x97\xe5\xae\x89\xe5\x9c\xa8\xe7\xba\xbf", "ZA ONLINE"),
        searchInstrument(NASDAQ, "TSLA", "Tesla Inc", "TSLA"),
        searchInstrument(NASDAQ, "TEAM", "Atlassian", "TEAM"),
    };
    for (int i = 0; i < many; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "68%04d", i);
        r.push_back(searchInstrument(SSE, code, "Board " + std::to_string(i), "BD"));
    }
    return r;
}

QStringList rowCodes(const SpiritModel* model)
{
    QStringList out;
    for (const StockSearch& s : model->stockList()) out << s.code;
    return out;
}

class SpiritWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qRegisterMetaType<StockSearch>("StockSearch");
        StockSearchCache::getInstance()->Initialize(searchMarket(400));
    }
    void SetUp() override
    {
        ScreensDpi::getInstance().setCurrentIndex(0);
        anchor = std::make_unique<QWidget>();
        anchor->setGeometry(100, 80, 900, 600);
        popup = std::make_unique<SpiritWindow>(anchor.get());
    }
    void TearDown() override
    {
        popup.reset();
        anchor.reset();
        ScreensDpi::getInstance().setCurrentIndex(0);
        qApp->setStyleSheet(QString());
    }
    // Opens the popup as the application object does and types the text into it.
    void open(const QString& text = QString())
    {
        popup->show();
        popup->focusEdit();
        if (text.isEmpty()) return;
        bool ascii = true;
        for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
        // Chinese characters arrive committed by the input method, not as key presses.
        if (ascii)
            QTest::keyClicks(popup->edit(), text);
        else
            popup->edit()->insert(text);
    }
    // What the index itself answers, function entries ahead.
    static QStringList expected(const QString& text)
    {
        QStringList out;
        StockSearchCache* index = StockSearchCache::getInstance();
        for (const StockSearch& f : index->GetAllFuncStock())
            if (f.code == text) out.prepend(f.code);
        QList<StockSearch> found;
        index->matchStockData(text, found, 1);
        for (const StockSearch& s : found) out << s.code;
        return out;
    }

    std::unique_ptr<QWidget> anchor;
    std::unique_ptr<SpiritWindow> popup;
};

} // namespace

TEST_F(SpiritWindowTest, KeystrokesListWhatTheIndexMatchesWithFunctionEntriesFirst)
{
    struct Case {
        const char* typed;
        const char* firstCode;  // null: no result
        int firstKind;
    };
    const Case cases[] = {
        {"60", "60", StockSearch::KindFunction},
        {".502", ".502", StockSearch::KindFunction},
        {"00700", "00700", StockSearch::KindInstrument},
        {"TEN", "00700", StockSearch::KindInstrument},
        {"tsla", "TSLA", StockSearch::KindInstrument},
        {"\xe8\x85\xbe\xe8\xae\xaf", "00700", StockSearch::KindInstrument},
        {"qqqqzz", nullptr, 0},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        open(typed);
        ASSERT_TRUE(popup->isShown());
        EXPECT_EQ(popup->edit()->text(), typed);
        EXPECT_EQ(rowCodes(popup->model()), expected(typed));
        if (c.firstCode) {
            ASSERT_GT(popup->model()->rowCount(), 0);
            const StockSearch first = popup->model()->index(0, 0).data().value<StockSearch>();
            EXPECT_EQ(first.code, QString::fromUtf8(c.firstCode));
            EXPECT_EQ(first.kind, c.firstKind);
            EXPECT_EQ(popup->list()->currentIndex().row(), 0);
            EXPECT_FALSE(popup->emptyLabel()->isVisibleTo(popup.get()));
        } else {
            EXPECT_EQ(popup->model()->rowCount(), 0);
            EXPECT_TRUE(popup->emptyLabel()->isVisibleTo(popup.get()));
        }
        popup->hide();
    }
    // ".502" matches no instrument: the function entry alone.
    open(QStringLiteral(".502"));
    EXPECT_EQ(rowCodes(popup->model()), QStringList{QStringLiteral(".502")});
}

TEST_F(SpiritWindowTest, EachKeystrokeHandsTheViewAtMostAScreenful)
{
    open(QStringLiteral("6"));
    const int all = popup->model()->stockList().size();
    ASSERT_GT(all, 400);
    const int screenful = popup->list()->viewport()->height() / SpiritDelgate::rowHeight + 2;
    EXPECT_LE(popup->model()->rowCount(), screenful);
    EXPECT_GE(popup->model()->rowCount(), popup->list()->viewport()->height() / SpiritDelgate::rowHeight);
    // Each keystroke starts again from one screenful.
    QTest::keyClick(popup->edit(), Qt::Key_8);
    EXPECT_LE(popup->model()->rowCount(), screenful);
    // The list still scrolls through every result: walking down fetches the next rows.
    popup->list()->setFocus();
    for (int i = 0; i < 3 * screenful; ++i) QTest::keyClick(popup->list(), Qt::Key_Down);
    EXPECT_EQ(popup->list()->currentIndex().row(), 3 * screenful);
    EXPECT_GT(popup->model()->rowCount(), 3 * screenful);
    QTest::keyClick(popup->list(), Qt::Key_End);
    QScrollBar* bar = popup->list()->verticalScrollBar();
    while (popup->model()->canFetchMore(QModelIndex())) {
        const int before = popup->model()->rowCount();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        ASSERT_GT(popup->model()->rowCount(), before);
    }
    EXPECT_EQ(popup->model()->rowCount(), popup->model()->stockList().size());
}

TEST_F(SpiritWindowTest, UpAndDownMoveIntoTheListAndReturnSendsThatRow)
{
    QSignalSpy sent(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);
    open(QStringLiteral("60"));
    ASSERT_GE(popup->model()->rowCount(), 3);
    QTest::keyClick(popup->edit(), Qt::Key_Down);
    EXPECT_TRUE(popup->list()->hasFocus());
    EXPECT_EQ(popup->list()->currentIndex().row(), 1);
    QTest::keyClick(popup->list(), Qt::Key_Down);
    QTest::keyClick(popup->list(), Qt::Key_Up);
    EXPECT_EQ(popup->list()->currentIndex().row(), 1);
    const StockSearch chosen = popup->model()->index(1, 0).data().value<StockSearch>();
    QTest::keyClick(popup->list(), Qt::Key_Return);
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<StockSearch>(), chosen);
    EXPECT_EQ(sent.at(0).at(0).value<StockSearch>().kind, chosen.kind);

    // A letter typed while the list has the focus goes on into the input line.
    open(QStringLiteral("6"));
    QTest::keyClick(popup->edit(), Qt::Key_Down);
    ASSERT_TRUE(popup->list()->hasFocus());
    QTest::keyClick(popup->list(), Qt::Key_0);
    EXPECT_EQ(popup->edit()->text(), QStringLiteral("60"));
    EXPECT_TRUE(popup->edit()->hasFocus());
    popup->hide();
}

TEST_F(SpiritWindowTest, DoubleClickSendsTheRowAndEmptyResultsSendNothing)
{
    QSignalSpy sent(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);
    open(QStringLiteral("60"));
    QApplication::processEvents();
    ASSERT_GE(popup->model()->rowCount(), 3);
    const QRect row = popup->list()->visualRect(popup->model()->index(2, 0));
    const StockSearch third = popup->model()->index(2, 0).data().value<StockSearch>();
    // A single click only makes the row current; a double-click as the system delivers it
    // (press and release, then the double-click) sends it.
    QTest::mouseClick(popup->list()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(popup->list()->currentIndex().row(), 2);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(popup->isShown());
    QTest::mouseDClick(popup->list()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<StockSearch>(), third);
    EXPECT_FALSE(popup->isShown());

    open(QStringLiteral("qqqqzz"));
    QTest::keyClick(popup->edit(), Qt::Key_Return);
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(SpiritWindowTest, ItHidesOnEscapeCloseAndAnEmptiedLineAndEmptiedResultsStay)
{
    struct Case {
        const char* name;
        std::function<void(SpiritWindow*)> act;
    };
    const Case cases[] = {
        {"escape", [](SpiritWindow* p) { QTest::keyClick(p->edit(), Qt::Key_Escape); }},
        {"close button", [](SpiritWindow* p) { p->findChild<QPushButton*>(QStringLiteral("closeBtn"))->click(); }},
        {"last character deleted",
         [](SpiritWindow* p) {
             QTest::keyClick(p->edit(), Qt::Key_Backspace);
             QTest::keyClick(p->edit(), Qt::Key_Backspace);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("60"));
        ASSERT_TRUE(popup->isShown());
        c.act(popup.get());
        EXPECT_FALSE(popup->isShown());
        EXPECT_FALSE(popup->isVisible());
    }
    // Showing clears the line without hiding, and keeps the last results until a keystroke.
    open(QStringLiteral("00700"));
    popup->hide();
    open();
    EXPECT_TRUE(popup->isShown());
    EXPECT_TRUE(popup->edit()->text().isEmpty());
    EXPECT_EQ(rowCodes(popup->model()), expected(QStringLiteral("00700")));
    popup->hide();
}

// US option codes run to 21 characters and two contracts of one expiry differ only in their
// last digits: the line takes a whole code, and each row paints its code whole, so the rows
// of one chain are told apart.
TEST_F(SpiritWindowTest, OptionCodesAreTypedAndShownWhole)
{
    using namespace Market::Quote;
    std::vector<SearchInfo> market = searchMarket(0);
    const char* codes[] = {"AAPL270115C00100000", "AAPL270115C00105000", "BRKB270115P00450000"};
    for (const char* code : codes)
        market.push_back(searchInstrument(NASDAQ, code, std::string("AAPL 2027-01-15 Call ") + code, code, 0x20000));
    StockSearchCache::getInstance()->Initialize(market);

    open(QString::fromLatin1(codes[1]));
    EXPECT_EQ(popup->edit()->text().toStdString(), codes[1]);
    ASSERT_GE(popup->model()->rowCount(), 1);
    EXPECT_EQ(popup->model()->index(0, 0).data(SpiritModel::CodeRole).toString().toStdString(), codes[1]);
    popup->hide();

    open(QStringLiteral("AAPL2701"));
    ASSERT_EQ(popup->model()->rowCount(), 2);
    popup->list()->clearSelection();
    popup->list()->setCurrentIndex(QModelIndex());
    const QFontMetrics metrics(popup->delegate()->paintFont());
    QImage rows[2];
    for (int r = 0; r < 2; ++r) {
        const QModelIndex index = popup->model()->index(r, 0);
        const QString code = index.data(SpiritModel::CodeRole).toString();
        SCOPED_TRACE(code.toStdString());
        EXPECT_GE(popup->delegate()->codeColumnWidth(code), metrics.horizontalAdvance(code));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, popup->list()->viewport()->width(), SpiritDelgate::rowHeight);
        option.state = QStyle::State_Enabled;
        rows[r] = QImage(option.rect.size(), QImage::Format_ARGB32);
        rows[r].fill(Qt::black);
        QPainter painter(&rows[r]);
        popup->delegate()->paint(&painter, option, index);
    }
    EXPECT_NE(rows[0], rows[1]) << "two contracts paint the same row";
    // Typing runs on to the line's end, which is past the longest code.
    QTest::keyClicks(popup->edit(), QStringLiteral("15C00100000"));
    EXPECT_EQ(popup->edit()->text().toStdString(), codes[0]);
    popup->hide();
    StockSearchCache::getInstance()->Initialize(searchMarket(400));
}

TEST_F(SpiritWindowTest, SizeFollowsTheScreenRateAndItOpensAtTheAnchorsCorner)
{
    struct Case {
        int dpiIndex;
        QSize size;
        int rowFont;
    };
    for (const Case& c : {Case{0, QSize(250, 310), 12}, Case{2, QSize(375, 465), 17}, Case{0, QSize(250, 310), 12}}) {
        SCOPED_TRACE(c.dpiIndex);
        ScreensDpi::getInstance().setCurrentIndex(c.dpiIndex);
        anchor->move(40 + 10 * c.dpiIndex, 30);
        open();
        EXPECT_EQ(popup->size(), c.size);
        EXPECT_EQ(popup->delegate()->paintFont().pixelSize(), c.rowFont);
        const QPoint corner = anchor->pos() + QPoint(anchor->width(), anchor->height());
        EXPECT_EQ(popup->pos() + QPoint(popup->width(), popup->height()), corner);
        popup->hide();
    }
}

// Each row names its exchange in the list's third column, whole, for every market and in both
// languages: the US exchanges as much as the mainland's and Hong Kong's.
TEST_F(SpiritWindowTest, EveryRowNamesItsExchangeWhole)
{
    using namespace Market::Quote;
    const struct {
        const char* file;
        std::vector<const char*> names; // SSE, SZSE, HKEX, NASDAQ, NYSE
    } languages[] = {
        {"English.ini", {"SSE", "SZSE", "HKEX", "NASDAQ", "NYSE"}},
        {"Sim_chinese.ini",
         {"\xe4\xb8\x8a\xe4\xba\xa4\xe6\x89\x80", "\xe6\xb7\xb1\xe4\xba\xa4\xe6\x89\x80",
          "\xe6\xb8\xaf\xe4\xba\xa4\xe6\x89\x80", "\xe7\xba\xb3\xe6\x96\xaf\xe8\xbe\xbe\xe5\x85\x8b",
          "\xe7\xba\xbd\xe4\xba\xa4\xe6\x89\x80"}},
    };
    const struct {
        const char* typed;
        const char* code;
        int exchange;
    } rows[] = {{"600519", "600519", SSE}, {"000600", "000600", SZSE}, {"00700", "00700", HKEX},
                {"TSLA", "TSLA", NASDAQ}, {"IBM", "IBM", NYSE}};
    std::vector<SearchInfo> market = searchMarket(0);
    market.push_back(searchInstrument(NYSE, "IBM", "Intl Business Machines", "IBM"));
    for (const auto& l : languages) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_STATION_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        // The index names the exchanges as it reads the instruments.
        StockSearchCache::getInstance()->Initialize(market);
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(std::string(l.file) + " " + rows[i].typed);
            open(QString::fromLatin1(rows[i].typed));
            QModelIndex row;
            for (int r = 0; r < popup->model()->rowCount() && !row.isValid(); ++r) {
                const StockSearch s = popup->model()->index(r, 0).data().value<StockSearch>();
                if (s.code == QLatin1String(rows[i].code) && s.exchange == rows[i].exchange) row = popup->model()->index(r, 0);
            }
            ASSERT_TRUE(row.isValid());
            const QString exchange = row.data(SpiritModel::ExchangeRole).toString();
            EXPECT_EQ(exchange.toStdString(), std::string(l.names[i]));
            const QFontMetrics metrics(popup->delegate()->paintFont());
            EXPECT_EQ(metrics.elidedText(exchange, Qt::ElideRight, popup->delegate()->exchangeWidth()).toStdString(),
                      exchange.toStdString());
            popup->hide();
        }
    }
    ASSERT_TRUE(StationTest::loadPlaceholderTexts());
    StockSearchCache::getInstance()->Initialize(searchMarket(400));
}

TEST_F(SpiritWindowTest, ScreenshotsInBothSkins)
{
    for (int skin = 0; skin < 2; ++skin) {
        if (skin == 0)
            Initialize::INITIALIZE(0);
        else
            Initialize::loadLightSkin();
        open(QStringLiteral("60"));
        QTest::keyClick(popup->edit(), Qt::Key_Down);
        QApplication::processEvents();
        StationTest::screenshot(popup.get(), skin == 0 ? QStringLiteral("search-dark") : QStringLiteral("search-light"));
        popup->hide();
        open(QStringLiteral("qqqqzz"));
        QApplication::processEvents();
        StationTest::screenshot(popup.get(), skin == 0 ? QStringLiteral("search-empty-dark") : QStringLiteral("search-empty-light"));
        popup->hide();
    }
}
