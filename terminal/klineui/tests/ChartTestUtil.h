#pragma once

#include <KLineViewKit/ChartData.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

namespace ChartTest {

// Paints the widget into an image of its size (the widget need not be shown).
inline QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

// Leaves a picture of a panel in the build folder for a person to look at.
inline void savePng(const QImage& img, const QString& name)
{
    img.save(QDir::current().filePath(QStringLiteral("KLineViewKit_%1.png").arg(name)));
}

// The pixels that differ between two pictures (all of them and one more when the sizes differ).
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

inline QRgb rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFFu;
}

inline bool isColor(const QImage& img, int x, int y, const QColor& c)
{
    return rgb(img, x, y) == (c.rgb() & 0xFFFFFFu);
}

// The colour within one pixel above or below (scale arithmetic may round either way).
inline bool isColorNear(const QImage& img, int x, int y, const QColor& c)
{
    for (int dy = -1; dy <= 1; ++dy)
        if (img.rect().contains(x, y + dy) && isColor(img, x, y + dy, c)) return true;
    return false;
}

// Counts the pixels of a colour in a rectangle.
inline int countColor(const QImage& img, const QRect& r, const QColor& c)
{
    int n = 0;
    const QRect box = r.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (isColor(img, x, y, c)) ++n;
    return n;
}

// Counts the pixels that differ from the background colour (antialiased text has few pixels
// of its exact colour).
inline int countInk(const QImage& img, const QRect& r, QRgb background)
{
    int n = 0;
    const QRect box = r.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != (background & 0xFFFFFFu)) ++n;
    return n;
}

// Counts clearly red pixels (antialiased red text has few pixels of its exact colour).
inline int countReddish(const QImage& img, const QRect& r)
{
    int n = 0;
    const QRect box = r.intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 150 && c.green() < c.red() / 2 && c.blue() < c.red() / 2) ++n;
        }
    return n;
}

// Puts the global cursor on a point of the widget: where a host reports a mouse over its own
// chart, the strips read the cursor when called.
inline void pointAt(QWidget& w, const QPoint& p)
{
    QCursor::setPos(w.mapToGlobal(p));
}

// Moves the mouse over a point of the widget, as the widget sees it: a move event.
inline void moveMouse(QWidget& w, const QPoint& p)
{
    QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// The mouse leaves the widget.
inline void mouseLeaves(QWidget& w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
}

inline QDateTime day(int i)
{
    return QDateTime(QDate(2024, 1, 1).addDays(i), QTime(0, 0));
}

inline QDateTime minute(int i)
{
    return QDateTime(QDate(2024, 3, 4), QTime(9, 30)).addSecs(60 * i);
}

} // namespace ChartTest
