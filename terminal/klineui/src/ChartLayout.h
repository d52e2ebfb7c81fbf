#pragma once

// The layout numbers the chart panels and their time axes share, so that the columns, grid
// rows and value boxes of panels stacked in one chart line up.

#include <QRect>

namespace ChartLayout {

// The value column at the right of every panel (and at the left of the time-share panels);
// grid lines, series and the time axes' strips end where it starts.
constexpr int kAxisWidth = 60;
// The text of an axis column, inside the column's outer edge.
constexpr int kAxisTextWidth = 50;
// Vertical distance between two horizontal grid lines.
constexpr int kRowPitch = 27;
// A value box or label row centred on a grid line or the cross-hair: 18 px, 9 above.
constexpr int kLabelHeight = 18;
constexpr int kLabelAbove = 9;
// The quote box: its width and the height of its title and of each value row.
constexpr int kQuoteBoxWidth = 116;
constexpr int kQuoteRowHeight = 18;
// Where the quote box goes when the cross-hair is near the left edge: this far from the right.
constexpr int kQuoteBoxRightOffset = 176;
// Height of the time axis strips under the charts.
constexpr int kStripHeight = 14;

// A value box of the given width centred on the row y.
inline QRect labelBox(int left, int y, int width)
{
    return QRect(left, y - kLabelAbove, width, kLabelHeight);
}

} // namespace ChartLayout
