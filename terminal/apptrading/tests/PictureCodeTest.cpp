// The trade login's picture code as the web answer carries it: Base64 text of a picture, shown
// only within the dialog's limits, whatever the picture's header claims.
#include "TradePswDialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>


namespace {

QByteArray encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A GIF of one 1 x 1 frame (after a graphic control block) on a logical screen of the given
// size: its screen descriptor says width x height, the frame's own descriptor 1 x 1.
QByteArray gifOnScreen(int width, int height)
{
    QByteArray gif("GIF89a");
    for (int v : {width, height}) {
        gif += char(v & 0xFF);
        gif += char((v >> 8) & 0xFF);
    }
    gif += QByteArray("\x00\x00\x00", 3);                                  // no colour table
    gif += QByteArray("\x21\xf9\x04\x01\x00\xfc\x00\x00", 8);                // graphic control
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);       // the frame: 1 x 1 at 0,0
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);                        // its pixel, the end
    return gif;
}

} // namespace

TEST(PictureCode, ShownOnlyWithinTheDialogsLimits)
{
    const int side = TradePswDialog::kMaxPictureSide;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool shown;
    } cases[] = {
        {"a PNG code", encoded(60, 24, "png"), true},
        {"a JPEG code", encoded(60, 24, "jpg"), true},
        {"a GIF on its own small screen", gifOnScreen(60, 24), true},
        {"a PNG a side too wide", encoded(side + 1, 2, "png"), false},
        // Qt's reader says 1 x 1 for these, and decodes them at their screen's size.
        {"a GIF whose screen is larger than the limit", gifOnScreen(side + 1000, side + 1000), false},
        {"a GIF without a screen width and higher than the limit", gifOnScreen(0, 10 * side), false},
        {"no picture", QByteArray("not a picture"), false},
        {"an SVG of its own size", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='32'>"
                                              "<text y='20'>1234</text></svg>"), true},
        {"an SVG of a view box only", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 80 32'>"
                                                 "<text y='20'>1234</text></svg>"), true},
        {"an SVG wider than the limit", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='32'>"
                                                   "<text y='20'>1234</text></svg>"), false},
    };
    for (const Case& c : cases) {
        const QPixmap picture = TradePswDialog::decodePicture(QString::fromLatin1(c.bytes.toBase64()));
        EXPECT_EQ(!picture.isNull(), c.shown) << c.what;
        if (!picture.isNull()) {
            EXPECT_LE(picture.width(), side) << c.what;
            EXPECT_LE(picture.height(), side) << c.what;
        }
    }
    // Text longer than the largest picture's Base64 is refused before it is decoded.
    const QByteArray tooLong((TradePswDialog::kMaxPictureBytes / 3 + 1) * 4 + 12, 'A');
    EXPECT_TRUE(TradePswDialog::decodePicture(QString::fromLatin1(tooLong)).isNull());
}

// A picture that names no size (an SVG without width, height or view box) is drawn at the size
// of the field that shows it, its text readable on white; a field beyond the limit takes none.
TEST(PictureCode, AnSvgWithoutASizeTakesTheFieldsSize)
{
    const QString svg = QString::fromLatin1(
        QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect x='2' y='2' width='20' height='10' fill='#000'/>"
                   "<text y='12'>1234</text></svg>").toBase64());
    const QPixmap picture = TradePswDialog::decodePicture(svg, QSize(40, 29));
    ASSERT_FALSE(picture.isNull()) << "a picture without a size is not too large";
    EXPECT_EQ(picture.size(), QSize(40, 29));
    const QImage image = picture.toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::black)) << "drawn in its own units from the corner";
    EXPECT_EQ(QColor(image.pixel(35, 25)), QColor(Qt::white)) << "on white";
    const int side = TradePswDialog::kMaxPictureSide;
    EXPECT_TRUE(TradePswDialog::decodePicture(svg, QSize(side + 1, 10)).isNull());
}
