#include "window/WindowGeometry.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr quint32 kMagic = 0x1D9D0CB;
// Larger than any desktop: a rectangle beyond it is damage, not a window.
constexpr int kLargest = 100000;

bool usable(const QRect& r)
{
    return r.isValid() && r.width() <= kLargest && r.height() <= kLargest && std::abs(r.left()) <= kLargest &&
           std::abs(r.top()) <= kLargest;
}
} // namespace

bool WindowGeometry::read(const QByteArray& bytes, Saved& out)
{
    // Layout of the bytes: magic, major and minor version, frame geometry, normal geometry,
    // screen number, maximized, full screen; from version 2 the screen's width, from version 3
    // the window's geometry.
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    qint32 screen = -1;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor;
    if (stream.status() != QDataStream::Ok || magic != kMagic || major < 1 || major > 3) return false;
    stream >> frame >> normal >> screen >> maximized >> fullScreen;
    if (stream.status() != QDataStream::Ok) return false;
    QRect geometry = normal;
    if (major > 1) {
        qint32 screenWidth = 0;
        stream >> screenWidth;
    }
    if (major > 2) {
        QRect own;
        stream >> own;
        if (usable(own)) geometry = own;
    }
    if (stream.status() != QDataStream::Ok || !usable(geometry)) return false;
    out.geometry = geometry;
    out.screen = screen;
    out.maximized = maximized != 0 || fullScreen != 0;
    return true;
}

QScreen* WindowGeometry::screenFor(const Saved& saved)
{
    if (QScreen* screen = QGuiApplication::screenAt(saved.geometry.center())) return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (saved.screen >= 0 && saved.screen < screens.size()) return screens[saved.screen];
    return QGuiApplication::primaryScreen();
}

QRect WindowGeometry::fitted(const QRect& wanted, const QRect& available)
{
    if (!available.isValid()) return wanted;
    const int width = std::min(wanted.width(), available.width());
    const int height = std::min(wanted.height(), available.height());
    const int left = std::clamp(wanted.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(wanted.top(), available.top(), available.top() + available.height() - height);
    return QRect(left, top, width, height);
}

QRect WindowGeometry::placed(const Saved& saved, const QRect& available)
{
    return saved.maximized && available.isValid() ? available : fitted(saved.geometry, available);
}
