#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace ChartLibTest {

inline QImage render(QWidget& w, const QColor& backdrop = Qt::black)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(backdrop);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return img;
}

inline QRgb rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }

// Clears the application style sheet when a test ends, so that tests do not see each other's skin.
struct SkinGuard {
    ~SkinGuard() { qApp->setStyleSheet(QString()); }
};

} // namespace ChartLibTest
