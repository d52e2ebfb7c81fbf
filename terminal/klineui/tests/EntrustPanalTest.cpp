#include <KLineViewKit/EntrusaPriceInformation.h>
#include <KLineViewKit/EntrustPanal.h>

#include "ChartTestUtil.h"
#include "PagingInput.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace ChartTest;

namespace {

const QColor kLine(176, 0, 0);

EntrustDataArg book(int sells, int buys)
{
    QList<EntrustData> s;
    QList<EntrustData> b;
    for (int i = 0; i < sells; ++i) s << EntrustData{1, QString::number(10.01 + i * 0.01, 'f', 2), "100", "3"};
    for (int i = 0; i < buys; ++i) b << EntrustData{2, QString::number(10.00 - i * 0.01, 'f', 2), "200", "5"};
    EntrustDataArg a;
    a.setSell(s);
    a.setBuy(b);
    return a;
}

void loadTexts(QTemporaryDir& dir)
{
    QFile f(dir.filePath("book.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Text]\n334=Sell\n388=Buy\n698=No\n389=Price\n390=Vol\n391=Cnt\n");
    f.close();
    ASSERT_TRUE(LTranslater::loadFile(f.fileName()));
}

// EntrustPriceTitle is not a meta-type (direct connections only), so record it by hand.
struct PriceRecorder {
    explicit PriceRecorder(EntrustPanal& panel)
    {
        QObject::connect(&panel, &EntrustPanal::pressedPrice,
                         [this](QPoint p, EntrustPriceTitle t) { calls.push_back({p, t}); });
    }
    int count() const { return static_cast<int>(calls.size()); }
    bool isEmpty() const { return calls.empty(); }
    void clear() { calls.clear(); }
    std::vector<std::pair<QPoint, EntrustPriceTitle>> calls;
};

void press(QWidget& w, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent ev(QEvent::MouseButtonPress, p, w.mapToGlobal(p), button, button, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

void key(QWidget& w, int k)
{
    QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

} // namespace

TEST(EntrustPanalTest, ColumnsFollowTheWidthAndEmptyBookShowsHeadersOnly)
{
    QTemporaryDir dir;
    loadTexts(dir);
    struct Case {
        int width;
        int columns;
    };
    // A column is painted when at least half of it (more than 110 px) fits.
    const Case cases[] = {{100, 0}, {330, 1}, {331, 2}, {660, 3}, {771, 4}};
    for (const Case& c : cases) {
        EntrustPanal panel;
        panel.resize(c.width, 300);
        panel.setData(book(0, 0), true);
        const QImage img = render(panel);
        const QRgb bg = img.pixel(c.width - 1, 299);
        int headers = 0;
        for (int x = 0; x + 2 < c.width; x += 220)
            if (countInk(img, QRect(x + 2, 2, 26, 12), bg) > 0) ++headers; // the level header
        EXPECT_EQ(headers, c.columns) << c.width;
        EXPECT_TRUE(isColor(img, c.width / 2, 0, kLine)); // the top line is always there
        EXPECT_EQ(countInk(img, QRect(0, 40, c.width, 100), bg) - countColor(img, QRect(0, 40, c.width, 100), kLine), 0);

        QSignalSpy closes(&panel, &EntrustPanal::closePrice);
        press(panel, QPoint(50, 200));
        EXPECT_EQ(closes.count(), 1);
    }
}

TEST(EntrustPanalTest, ClickOnALevelMarkerRaisesItsPriceAndSide)
{
    QTemporaryDir dir;
    loadTexts(dir);
    EntrustPanal panel;
    panel.resize(440, 300);
    panel.show();
    panel.setData(book(5, 5), true);
    const QImage img = render(panel);
    savePng(img, "orderbook");

    PriceRecorder prices(panel);
    QSignalSpy closes(&panel, &EntrustPanal::closePrice);
    // The marker of a level sits right of its middle column: 2 + 28 + 44 + text width.
    const QFontMetrics fm([] {
        QFont f;
        f.setFixedPitch(true);
        f.setPixelSize(14);
        return f;
    }());
    const int markWidth = fm.horizontalAdvance(QStringLiteral("◆")) + 2;
    const int textWidth = (220 - 44 - 28 - 2 - markWidth) / 2;
    const int rowHeight = fm.height() + 4;
    const int titleHeight = fm.height() + 4;
    const int middleY = titleHeight + (300 - titleHeight) / 2;
    const int markerX = 2 + 28 - 1 + 44 - 1 + textWidth - 1 + markWidth / 2;

    press(panel, QPoint(markerX, middleY + rowHeight / 2)); // first buy level
    ASSERT_EQ(prices.count(), 1);
    auto title = prices.calls.at(0).second;
    EXPECT_EQ(title.price, "10.00");
    EXPECT_EQ(title.side, "Buy");
    EXPECT_EQ(title.color, 2);

    press(panel, QPoint(markerX, middleY - rowHeight - rowHeight / 2)); // second sell level
    ASSERT_EQ(prices.count(), 2);
    title = prices.calls.at(1).second;
    EXPECT_EQ(title.price, "10.02");
    EXPECT_EQ(title.side, "Sell");

    EXPECT_EQ(closes.count(), 0);
    press(panel, QPoint(5, middleY + rowHeight / 2)); // the level number: not a marker
    press(panel, QPoint(markerX, middleY + rowHeight / 2), Qt::RightButton);
    EXPECT_EQ(closes.count(), 2);
    EXPECT_EQ(prices.count(), 2);
}

TEST(EntrustPanalTest, ScrollingMovesOneColumnOfLevelsAndStopsAtTheEnd)
{
    EntrustPanal panel;
    const int rowHeight = [] {
        QFont f;
        f.setFixedPitch(true);
        f.setPixelSize(14);
        return QFontMetrics(f).height() + 4;
    }();
    const int titleHeight = rowHeight;
    panel.resize(660, titleHeight + 2 * 10 * rowHeight + 1); // 3 columns of 10 rows
    panel.show();
    panel.setData(book(25, 25), true);
    render(panel);
    PriceRecorder prices(panel);

    // Which level sits in the first row of the first column tells the scroll position.
    const auto firstPrice = [&] {
        render(panel);
        prices.clear();
        const int markerX = 220 / 2 + 30;
        for (int x = markerX - 40; x < markerX + 40 && prices.isEmpty(); x += 2)
            press(panel, QPoint(x, titleHeight + 10 * rowHeight + rowHeight / 2));
        return prices.isEmpty() ? QString() : prices.calls.at(0).second.price;
    };
    EXPECT_EQ(firstPrice(), "10.00");
    key(panel, Qt::Key_PageDown);
    EXPECT_EQ(firstPrice(), "9.90");
    key(panel, Qt::Key_Down); // the last column would start beyond the last level
    EXPECT_EQ(firstPrice(), "9.90");
    QWheelEvent up(QPointF(10, 10), panel.mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&panel, &up);
    EXPECT_EQ(firstPrice(), "10.00");

    key(panel, Qt::Key_PageDown);
    panel.setData(book(3, 3), false); // the position is beyond the new book: restart at level 1
    EXPECT_EQ(firstPrice(), "10.00");

    panel.resize(660, titleHeight + rowHeight); // no room for a row: nothing painted, no scrolling
    panel.setData(book(25, 25), true);
    EXPECT_EQ(firstPrice(), QString());
    key(panel, Qt::Key_PageDown);
    panel.resize(660, titleHeight + 2 * 10 * rowHeight + 1);
    EXPECT_EQ(firstPrice(), "10.00");
}

TEST(EntrusaPriceInformationTest, PagesExpandsAndCloses)
{
    QTemporaryDir dir;
    loadTexts(dir);
    EntrusaPriceInformation popup;
    popup.show();
    QList<QString> orders;
    for (int i = 0; i < 201; ++i) orders << QString::number(i + 1);

    EntrustPriceTitle title;
    title.price = "10.00";
    title.side = "Sell";
    title.color = 2;
    popup.setTitle(QPoint(100, 100), title);
    popup.setData(orders.mid(0, 50));
    const QImage collapsed = render(popup);
    EXPECT_EQ(popup.width(), 500);
    EXPECT_EQ(popup.getPageCount(), 1); // 50 orders fill one collapsed page exactly

    popup.setData(orders);
    render(popup);
    EXPECT_EQ(popup.getPageCount(), 5);
    key(popup, Qt::Key_PageDown);
    key(popup, Qt::Key_Down);
    EXPECT_EQ(popup.getCurrentPage(), 3);
    key(popup, Qt::Key_Up);
    EXPECT_EQ(popup.getCurrentPage(), 2);

    // The expand button sits left of the close button.
    const int h = popup.height();
    press(popup, QPoint(500 - 24 - 2 - 2 - 12, 5));
    EXPECT_TRUE(popup.isExpanded());
    EXPECT_GT(popup.height(), h);
    const QImage expanded = render(popup);
    savePng(expanded, "orderbook_popup");
    EXPECT_EQ(popup.getPageCount(), 2);
    EXPECT_GT(countColor(expanded, QRect(0, 30, 500, expanded.height() - 30), QColor(15, 195, 81)), 10);

    QSignalSpy closed(&popup, &EntrusaPriceInformation::sendClose);
    key(popup, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(popup.isVisible());

    // Near the right screen edge the popup opens half its width left of the point.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    popup.setTitle(QPoint(screen.right() - 10, 50), title);
    EXPECT_EQ(popup.x(), screen.right() - 10 - 250);

    popup.setData({}); // no orders: no pages, paging does nothing
    render(popup);
    key(popup, Qt::Key_PageDown);
    EXPECT_EQ(popup.getPageCount(), 0);
    const QImage empty = render(popup);

    popup.setData(orders.mid(0, 3)); // orders after an empty list show on the first page
    const QImage three = render(popup);
    EXPECT_EQ(popup.getCurrentPage(), 1);
    EXPECT_GT(countColor(three, QRect(0, 30, 500, 60), QColor(15, 195, 81)),
              countColor(empty, QRect(0, 30, 500, 60), QColor(15, 195, 81)));
}

TEST(PagingInputTest, WheelAndKeysMapToPageSteps)
{
    using PagingInput::Step;
    const auto wheel = [](int dy) {
        QWheelEvent ev(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        return PagingInput::stepOf(&ev);
    };
    EXPECT_EQ(wheel(120), Step::Back);
    EXPECT_EQ(wheel(-120), Step::Forward);
    EXPECT_EQ(wheel(0), Step::Forward); // a horizontal-only turn still pages forward

    const std::pair<int, Step> keys[] = {{Qt::Key_Up, Step::Back},       {Qt::Key_PageUp, Step::Back},
                                         {Qt::Key_Down, Step::Forward},  {Qt::Key_PageDown, Step::Forward},
                                         {Qt::Key_Escape, Step::None},   {Qt::Key_Left, Step::None}};
    for (const auto& k : keys) {
        QKeyEvent ev(QEvent::KeyPress, k.first, Qt::NoModifier);
        EXPECT_EQ(PagingInput::stepOf(&ev), k.second) << k.first;
    }

    int back = 0;
    int forward = 0;
    EXPECT_TRUE(PagingInput::turn(Step::Back, [&] { ++back; }, [&] { ++forward; }));
    EXPECT_TRUE(PagingInput::turn(Step::Forward, [&] { ++back; }, [&] { ++forward; }));
    EXPECT_FALSE(PagingInput::turn(Step::None, [&] { ++back; }, [&] { ++forward; }));
    EXPECT_EQ(back, 1);
    EXPECT_EQ(forward, 1);
}
