#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QPoint>
#include <QRect>

// Which edge or corner of a frame a global cursor position is on. GUI thread.
class SARVIKCHARTLIB_API CursorPosCalculator {
public:
    CursorPosCalculator() { reset(); }
    void reset();
    void recalculate(const QPoint& globalMousePos, const QRect& frameRect);

    bool m_bOnEdges;
    bool m_bOnLeftEdge;
    bool m_bOnRightEdge;
    bool m_bOnTopEdge;
    bool m_bOnBottomEdge;
    bool m_bOnTopLeftEdge;
    bool m_bOnBottomLeftEdge;
    bool m_bOnTopRightEdge;
    bool m_bOnBottomRightEdge;

    // Width of the sensitive zone at each edge, for every helper of the process.
    static int m_nBorderWidth;
    // Draggable title height that a new helper starts with; each helper then keeps its own.
    static int m_nTitleHeight;
};
