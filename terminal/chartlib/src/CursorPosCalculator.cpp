#include <SarvikChartLib/CursorPosCalculator.h>

int CursorPosCalculator::m_nBorderWidth = 5;
int CursorPosCalculator::m_nTitleHeight = 30;

void CursorPosCalculator::reset()
{
    m_bOnEdges = m_bOnLeftEdge = m_bOnRightEdge = m_bOnTopEdge = m_bOnBottomEdge = false;
    m_bOnTopLeftEdge = m_bOnBottomLeftEdge = m_bOnTopRightEdge = m_bOnBottomRightEdge = false;
}

void CursorPosCalculator::recalculate(const QPoint& gMousePos, const QRect& frameRect)
{
    const int x = gMousePos.x();
    const int y = gMousePos.y();
    const int X = frameRect.x();
    const int Y = frameRect.y();
    const int W = frameRect.width();
    const int H = frameRect.height();
    const int B = m_nBorderWidth;

    m_bOnLeftEdge = x >= X && x <= X + B;
    m_bOnRightEdge = x >= X + W - B && x <= X + W;
    m_bOnTopEdge = y >= Y && y <= Y + B;
    m_bOnBottomEdge = y >= Y + H - B && y <= Y + H;
    m_bOnTopLeftEdge = m_bOnTopEdge && m_bOnLeftEdge;
    m_bOnBottomLeftEdge = m_bOnBottomEdge && m_bOnLeftEdge;
    m_bOnTopRightEdge = m_bOnTopEdge && m_bOnRightEdge;
    m_bOnBottomRightEdge = m_bOnBottomEdge && m_bOnRightEdge;
    m_bOnEdges = m_bOnLeftEdge || m_bOnRightEdge || m_bOnTopEdge || m_bOnBottomEdge;
}
