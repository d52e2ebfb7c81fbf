#pragma once

#include <QFont>
#include <QMap>

// Sizes the rows area shares with every row it owns.
struct OptionAreaStyle {
    int margin = 14;
    int scrollAdjust = 0;  // -5 while the scroll bar is shown, added to the change box width
    double rate = 1.0;
    QMap<int, int> columnWidths;
    QFont tagFont;
    QFont nameFont;
    QFont priceFont;
    QFont codeFont;
    int rowHeight = 50;       // logical pixels
    int viewportHeight = 0;   // pixels

    OptionAreaStyle()
    {
        tagFont.setPixelSize(10);
        nameFont.setPixelSize(14);
        priceFont.setPixelSize(12);
        codeFont.setPixelSize(11);
    }
};
