#pragma once

#include <QColor>
#include <QString>

class QFont;
class QPainter;

// The section heading every settings page draws: a small upright bar in the section's colour
// with the title to its right. GUI thread.
class SettingSection {
public:
    static constexpr int barLeft = 25;
    static constexpr int barRight = 29;
    static constexpr int titleLeft = 35;
    static constexpr int firstTop = 20;

    // Draws the heading whose text starts at y `top`; the bar spans (top + 3) to
    // (top + text height - 3). `titleColour` is the text's colour.
    static void draw(QPainter& painter, const QFont& font, const QColor& sectionColour,
                     const QColor& titleColour, const QString& title, int top);
};
