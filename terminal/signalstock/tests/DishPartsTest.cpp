// The purchase panel in both forms and the event calendar under the order-book title.

#include "SignalStockFakes.h"
#include "TextRecorder.h"

#include "CalendarWidget.h"
#include "PaintInfoPixmap.h"
#include "PaintQrCode.h"

#include <SarvikSignalStock/BuyPowerWidget.h>

#include <SharedGlobals/LTranslater.h>

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void saveShot(const QImage& image, const QString& name)
{
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    image.save(shotPath(name));
}

QString tx(int n)
{
    return LTranslater::getTranstext(n);
}

TEST(BuyPowerWidget, EmbeddedFormStacksTheQrCodeUnderThePictures)
{
    BuyPowerWidget panel(false);
    panel.setFixedWidth(410);
    panel.setStockEx(1);
    panel.show();
    EXPECT_EQ(panel.height(), 500);
    EXPECT_EQ(panel.qr()->closeButton(), nullptr);
    EXPECT_GE(panel.qr()->geometry().top(), panel.info()->geometry().bottom());
    const QImage shot = grabOver(panel);
    saveShot(shot, QStringLiteral("buy-power-embedded"));
    // The pictures' notes, each title over its text, in the items' order; under the code's
    // picture its two lines.
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&panel);
    const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
    QStringList notes;
    for (const auto& item : panel.info()->shownItems()) notes << item.title << item.text;
    ASSERT_EQ(notes.size(), 6);
    EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(drawn, panel.info(), &panel)), apptradingtest::shown(notes)) << said;
    EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(drawn, panel.qr(), &panel)), apptradingtest::shown({tx(310), tx(311)})) << said;
    EXPECT_GT(inkIn(shot, panel.qr()->geometry()), 0) << "the code's picture";
}

TEST(BuyPowerWidget, PopupSitsBesideItsPicturesAndDeletesItselfWhenClosed)
{
    QWidget page;
    page.resize(800, 600);
    QPointer<BuyPowerWidget> popup = new BuyPowerWidget(true, &page);
    popup->setStockEx(2);
    popup->setFixedSize(500, 300);
    page.show();
    popup->show();
    ASSERT_NE(popup->qr()->closeButton(), nullptr);
    EXPECT_GT(popup->qr()->geometry().left(), popup->info()->geometry().right());
    EXPECT_GT(popup->qr()->closeButton()->x(), popup->qr()->width() / 2);
    saveShot(grabOver(*popup), QStringLiteral("buy-power-popup"));
    QTest::mouseClick(popup->qr()->closeButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(popup.isNull());
}

TEST(BuyPowerWidget, MarketKindChoosesTheTexts)
{
    struct Case {
        int kind;
        QStringList texts;  // first text, second title, second text
    };
    const Case cases[] = {
        {1, {tx(303), tx(299), tx(304)}},
        {2, {tx(307), tx(308), tx(309)}},
        {5, {tx(307), tx(308), tx(309)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PaintInfoPixmap info;
        info.setMarketKind(c.kind);
        const auto& items = info.shownItems();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.at(0).title, tx(297));
        EXPECT_EQ(items.at(0).text, c.texts.at(0));
        EXPECT_EQ(items.at(1).title, c.texts.at(1));
        EXPECT_EQ(items.at(1).text, c.texts.at(2));
        EXPECT_EQ(items.at(2).title, tx(305));
        EXPECT_EQ(items.at(2).text, tx(306));
        EXPECT_FALSE(items.at(0).image.isNull());
    }
}

TEST(CalendarWidget, HeightAndVisibilityFollowTheEntries)
{
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> items;
    };
    const QString huge(10000, QLatin1Char('x'));
    const Case cases[] = {
        {"none", {}},
        {"one empty text", {{QStringLiteral("2026-12-20 "), QString()}}},
        {"a very long text", {{QStringLiteral("2026-12-20 "), huge}, {QStringLiteral("2026-12-21 "), QStringLiteral("AGM")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        CalendarWidget calendar;
        calendar.setParent(&host);
        calendar.setFixedWidth(390);
        host.show();
        calendar.setItems(c.items);
        EXPECT_EQ(calendar.isVisible(), !c.items.isEmpty());
        if (c.items.isEmpty()) continue;
        EXPECT_EQ(calendar.height(), calendar.lineHeight() * c.items.size());
        ASSERT_EQ(calendar.hitAreas().size(), c.items.size());
        const QPoint inLast(20, calendar.lineHeight() * (c.items.size() - 1) + 2);
        EXPECT_EQ(calendar.tipAt(inLast), c.items.last().first + c.items.last().second);
        EXPECT_TRUE(calendar.tipAt(QPoint(2, 2)).isEmpty());  // left of the hit area
        // Each entry on its own line: its date in orange, then its text in full or cut at its
        // end to the width.
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&calendar);
        const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
        for (int i = 0; i < c.items.size(); ++i) {
            const QRect line(0, i * calendar.lineHeight(), calendar.width(), calendar.lineHeight());
            const QList<apptradingtest::DrawnText> onLine = [&] {
                QList<apptradingtest::DrawnText> out;
                for (const auto& s : drawn.strings())
                    if (line.contains(s.at.toPoint())) out << s;
                return out;
            }();
            // The date ends in a space and the text follows it without a gap: one run.
            ASSERT_EQ(onLine.size(), 1) << i << ": " << said;
            const QString date = c.items.at(i).first, text = c.items.at(i).second;
            ASSERT_TRUE(onLine.at(0).text.startsWith(date)) << i << ": " << said;
            EXPECT_EQ(onLine.at(0).colour.name(), QStringLiteral("#ffb70a")) << i;
            const QString shown = onLine.at(0).text.mid(date.size());
            EXPECT_TRUE(shown == text || (shown.endsWith(QChar(0x2026)) && shown.size() > 1 && text.startsWith(shown.chopped(1))))
                << i << ": " << shown.toStdString();
            EXPECT_LE(onLine.at(0).at.x() + onLine.at(0).width, calendar.width()) << i;
        }
    }
}

TEST(CalendarWidget, LongTextIsWholeInTheTipAndHitAreasKeepTheirWidth)
{
    QWidget host;
    CalendarWidget calendar;
    calendar.setParent(&host);
    calendar.setFixedWidth(300);
    host.show();
    const QString text(5000, QLatin1Char('y'));
    calendar.setItems({{QStringLiteral("12-20 "), text}});
    EXPECT_EQ(calendar.tipAt(QPoint(200, 3)), QStringLiteral("12-20 ") + text);
    calendar.setFixedWidth(600);
    EXPECT_EQ(calendar.hitAreas().first().right(), 300 - 11);
    calendar.setItems({});
    EXPECT_FALSE(calendar.isVisible());
}

} // namespace
