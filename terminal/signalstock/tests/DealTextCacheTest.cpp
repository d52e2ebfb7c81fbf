// The deal panels' laid-out texts draw the picture QPainter::drawText draws, for every
// alignment the panels use, texts that fit and texts larger than their cell.

#include "DealTextCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage drawn(const QFont& font, const std::function<void(QPainter&)>& paint)
{
    QImage image(90, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(201, 208, 214));
    paint(p);
    return image;
}

TEST(DealTextCache, DrawsWhatDrawTextDraws)
{
    const QString texts[] = {QStringLiteral("10:23:45"), QStringLiteral("300.370"), QStringLiteral("12300"),
                             QStringLiteral("B"), QStringLiteral("1.2346"), QStringLiteral("123456789012.5M"),
                             QStringLiteral("成交")};
    const int flags[] = {Qt::AlignTop | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft, Qt::AlignTop | Qt::AlignHCenter,
                         Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                         Qt::AlignBottom | Qt::AlignRight};
    // Cells wide enough, a cell narrower than the long texts, one too low for the font.
    const QRect cells[] = {QRect(3, 2, 80, 18), QRect(10, 5, 41, 17), QRect(7, 3, 33, 21), QRect(0, 0, 40, 9)};
    int compared = 0;
    for (int pixels : {12, 13, 16}) {
        QFont font;
        font.setPixelSize(pixels);
        DealTextCache cache;
        cache.setFont(font);
        for (const QString& text : texts)
            for (int f : flags)
                for (const QRect& cell : cells) {
                    const QImage expected = drawn(font, [&](QPainter& p) { p.drawText(cell, f, text); });
                    // Drawn plainly the first time, laid out the second, from the store after.
                    for (int round = 0; round < 3; ++round) {
                        const QImage actual = drawn(font, [&](QPainter& p) { cache.draw(p, cell, f, text); });
                        ASSERT_EQ(actual, expected) << text.toStdString() << " flags " << f << " in " << cell.width()
                                                    << "x" << cell.height() << " at " << pixels << "px";
                        ++compared;
                    }
                }
    }
    EXPECT_GT(compared, 0);
}

TEST(DealTextCache, KeepsAtMostItsCapacityAndANewFontStartsAfresh)
{
    QFont font;
    font.setPixelSize(12);
    DealTextCache cache(100);
    cache.setFont(font);
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setFont(font);
    for (int i = 0; i < 1000; ++i) {
        cache.draw(p, QRect(0, 0, 60, 20), Qt::AlignRight | Qt::AlignVCenter, QString::number(i));
        ASSERT_LE(cache.size(), 100);
    }
    EXPECT_GT(cache.size(), 0);
    cache.setFont(font);
    EXPECT_GT(cache.size(), 0) << "the same font keeps the texts";
    font.setPixelSize(14);
    cache.setFont(font);
    EXPECT_EQ(cache.size(), 0);
}

} // namespace
