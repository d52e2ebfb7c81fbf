#pragma once
// Where the trading library's tests write their pictures: the build folder, each name with the
// prefix the run sets in QV_APPTRADING_PICTURES (the X server rerun writes "xvfb_" ones), so a
// rerun never overwrites the offscreen pictures.

#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <cstdlib>

namespace apptradingtest {

inline QString picturePath(const QString& fileName)
{
    return QDir::current().filePath(qEnvironmentVariable("QV_APPTRADING_PICTURES") + fileName);
}

// A rectangle in logical pixels of a grabbed picture, in its device pixels.
inline QRect devicePixels(const QImage& picture, const QRect& area)
{
    const qreal r = picture.devicePixelRatio();
    return QRect(int(area.x() * r), int(area.y() * r), int(area.width() * r), int(area.height() * r))
        .intersected(picture.rect());
}

// Pixels of `area` within `tolerance` (each channel) of `colour`.
inline int pixelsNear(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 24)
{
    const QRect a = devicePixels(picture, area);
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                         std::abs(c.blue() - colour.blue()) <= tolerance
                     ? 1
                     : 0;
        }
    return n;
}

// What is drawn in `area` (text, lines): its pixels clearly off the area's commonest colour;
// 0 for a flat fill.
inline int inkIn(const QImage& picture, const QRect& area)
{
    const QRect a = devicePixels(picture, area);
    QHash<QRgb, int> counts;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) ++counts[picture.pixel(x, y)];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    return most < 0 ? 0 : a.width() * a.height() - pixelsNear(picture, area, QColor::fromRgb(common), 40);
}

// A child's rectangle in the picture of the widget `top` it lies in.
inline QRect areaOf(const QWidget* child, const QWidget* top)
{
    return QRect(child->mapTo(top, QPoint(0, 0)), child->size());
}

} // namespace apptradingtest
