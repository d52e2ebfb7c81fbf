#include <SarvikChartLib/WidgetData.h>

#include <SarvikChartLib/FramelessHelperPrivate.h>

#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

WidgetData::WidgetData(FramelessHelperPrivate* d_, QWidget* w) : d(d_), m_pWidget(w)
{
    m_pWidget->setMouseTracking(true);
    m_pWidget->setAttribute(Qt::WA_Hover, true);
    updateRubberBandStatus();
}

WidgetData::~WidgetData()
{
    if (m_pWidget) {
        m_pWidget->setMouseTracking(false);
        m_pWidget->setAttribute(Qt::WA_Hover, false);
    }
    delete m_pRubberBand;
}

QWidget* WidgetData::widget() { return m_pWidget; }

void WidgetData::updateRubberBandStatus()
{
    if (d->m_bRubberBandOnMove || d->m_bRubberBandOnResize) {
        if (!m_pRubberBand) m_pRubberBand = new QRubberBand(QRubberBand::Rectangle);
    } else {
        delete m_pRubberBand;
        m_pRubberBand = nullptr;
    }
}

void WidgetData::handleWidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: handleMousePressEvent(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonRelease: handleMouseReleaseEvent(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseMove: handleMouseMoveEvent(static_cast<QMouseEvent*>(event)); break;
    case QEvent::Leave: handleLeaveEvent(event); break;
    case QEvent::HoverMove: handleHoverMoveEvent(static_cast<QHoverEvent*>(event)); break;
    default: break;
    }
}

void WidgetData::updateCursorShape(const QPoint& gMousePos)
{
    if (m_pWidget->isFullScreen() || m_pWidget->isMaximized()) {
        if (m_bCursorShapeChanged) m_pWidget->unsetCursor();
        return;
    }
    m_moveMousePos.recalculate(gMousePos, m_pWidget->frameGeometry());
    if (m_moveMousePos.m_bOnTopLeftEdge || m_moveMousePos.m_bOnBottomRightEdge) {
        m_pWidget->setCursor(Qt::SizeFDiagCursor);
        m_bCursorShapeChanged = true;
    } else if (m_moveMousePos.m_bOnTopRightEdge || m_moveMousePos.m_bOnBottomLeftEdge) {
        m_pWidget->setCursor(Qt::SizeBDiagCursor);
        m_bCursorShapeChanged = true;
    } else if (m_moveMousePos.m_bOnLeftEdge || m_moveMousePos.m_bOnRightEdge) {
        m_pWidget->setCursor(Qt::SizeHorCursor);
        m_bCursorShapeChanged = true;
    } else if (m_moveMousePos.m_bOnTopEdge || m_moveMousePos.m_bOnBottomEdge) {
        m_pWidget->setCursor(Qt::SizeVerCursor);
        m_bCursorShapeChanged = true;
    } else if (m_bCursorShapeChanged) {
        m_pWidget->unsetCursor();
        m_bCursorShapeChanged = false;
    }
}

void WidgetData::resizeWidget(const QPoint& gMousePos)
{
    const QRect origRect = d->m_bRubberBandOnResize && m_pRubberBand ? m_pRubberBand->frameGeometry()
                                                                       : m_pWidget->frameGeometry();
    int left = origRect.left();
    int top = origRect.top();
    int right = origRect.right();
    int bottom = origRect.bottom();
    const int minWidth = m_pWidget->minimumWidth();
    const int minHeight = m_pWidget->minimumHeight();

    const CursorPosCalculator& p = m_pressedMousePos;
    if (p.m_bOnTopLeftEdge) {
        left = gMousePos.x();
        top = gMousePos.y();
    } else if (p.m_bOnBottomLeftEdge) {
        left = gMousePos.x();
        bottom = gMousePos.y();
    } else if (p.m_bOnTopRightEdge) {
        right = gMousePos.x();
        top = gMousePos.y();
    } else if (p.m_bOnBottomRightEdge) {
        right = gMousePos.x();
        bottom = gMousePos.y();
    } else if (p.m_bOnLeftEdge) {
        left = gMousePos.x();
    } else if (p.m_bOnRightEdge) {
        right = gMousePos.x();
    } else if (p.m_bOnTopEdge) {
        top = gMousePos.y();
    } else if (p.m_bOnBottomEdge) {
        bottom = gMousePos.y();
    }

    QRect newRect(QPoint(left, top), QPoint(right, bottom));
    if (!newRect.isValid()) return;
    if (newRect.width() < minWidth) {
        if (left == origRect.left())
            newRect.setRight(origRect.right());
        else
            newRect.setLeft(origRect.left());
    }
    if (newRect.height() < minHeight) {
        if (top == origRect.top())
            newRect.setBottom(origRect.bottom());
        else
            newRect.setTop(origRect.top());
    }
    if (d->m_bRubberBandOnResize && m_pRubberBand)
        m_pRubberBand->setGeometry(newRect);
    else
        m_pWidget->setGeometry(newRect);
}

void WidgetData::moveWidget(const QPoint& gMousePos)
{
    const QPoint topLeft = gMousePos - m_ptDragPos;
    if (d->m_bRubberBandOnMove && m_pRubberBand)
        m_pRubberBand->move(topLeft);
    else
        m_pWidget->move(topLeft);
}

void WidgetData::handleMousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_bLeftButtonPressed = true;
    m_bLeftButtonTitlePressed = event->pos().y() < d->m_nTitleHeight;
    const QRect frameRect = m_pWidget->frameGeometry();
    m_pressedMousePos.recalculate(event->globalPos(), frameRect);
    m_ptDragPos = event->globalPos() - frameRect.topLeft();
    if (m_pRubberBand && ((m_pressedMousePos.m_bOnEdges && d->m_bRubberBandOnResize) ||
                          (!m_pressedMousePos.m_bOnEdges && d->m_bRubberBandOnMove))) {
        m_pRubberBand->setGeometry(frameRect);
        m_pRubberBand->show();
    }
}

void WidgetData::handleMouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_bLeftButtonPressed = false;
    m_bLeftButtonTitlePressed = false;
    m_pressedMousePos.reset();
    if (m_pRubberBand && m_pRubberBand->isVisible()) {
        m_pRubberBand->hide();
        m_pWidget->setGeometry(m_pRubberBand->geometry());
    }
}

void WidgetData::handleMouseMoveEvent(QMouseEvent* event)
{
    if (m_bLeftButtonPressed) {
        if (d->m_bWidgetResizable && m_pressedMousePos.m_bOnEdges)
            resizeWidget(event->globalPos());
        else if (d->m_bWidgetMovable && m_bLeftButtonTitlePressed)
            moveWidget(event->globalPos());
    } else if (d->m_bWidgetResizable) {
        updateCursorShape(event->globalPos());
    }
}

void WidgetData::handleLeaveEvent(QEvent*)
{
    if (!m_bLeftButtonPressed) m_pWidget->unsetCursor();
}

void WidgetData::handleHoverMoveEvent(QHoverEvent* event)
{
    if (d->m_bWidgetResizable) updateCursorShape(m_pWidget->mapToGlobal(event->pos()));
}
