#pragma once

#include <QByteArray>
#include <QRect>

class QScreen;

// The main window's stored place (the bytes of QWidget::saveGeometry, as the position ini
// keeps them) read back as it was saved, and kept inside the available area of a screen.
// QWidget::restoreGeometry would add room for a title bar this frameless window does not
// have, and push a window that fills its screen down past the screen's bottom edge.
class WindowGeometry {
public:
    struct Saved {
        QRect geometry;          // the window's own (client) geometry
        int screen = -1;         // the screen's number when it was saved
        bool maximized = false;  // maximized or full screen
    };

    // False for bytes that are not a saved geometry (or hold no usable rectangle).
    static bool read(const QByteArray& bytes, Saved& out);
    // The screen the saved window was on: the one holding its centre, else the saved number
    // when that screen still exists, else the primary screen.
    static QScreen* screenFor(const Saved& saved);
    // The rectangle moved (and, where it is larger, cut) to lie inside the available area.
    static QRect fitted(const QRect& wanted, const QRect& available);
    // What the window is given: the available area when it was maximized, else the fitted
    // rectangle.
    static QRect placed(const Saved& saved, const QRect& available);
};
