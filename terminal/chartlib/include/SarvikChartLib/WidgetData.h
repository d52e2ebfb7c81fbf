#pragma once

#include <SarvikChartLib/CursorPosCalculator.h>
#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QPoint>

class FramelessHelperPrivate;
class QEvent;
class QHoverEvent;
class QMouseEvent;
class QRubberBand;
class QWidget;

// The move and resize state of one watched widget. GUI thread.
class SARVIKCHARTLIB_API WidgetData {
public:
    WidgetData(FramelessHelperPrivate* d, QWidget* pTopLevelWidget);
    ~WidgetData();

    QWidget* widget();
    void handleWidgetEvent(QEvent* event);
    void updateRubberBandStatus();
    // The widget is being destroyed: forget it without touching it again.
    void detach() { m_pWidget = nullptr; }

private:
    void updateCursorShape(const QPoint& gMousePos);
    void resizeWidget(const QPoint& gMousePos);
    void moveWidget(const QPoint& gMousePos);
    void handleMousePressEvent(QMouseEvent* event);
    void handleMouseReleaseEvent(QMouseEvent* event);
    void handleMouseMoveEvent(QMouseEvent* event);
    void handleLeaveEvent(QEvent* event);
    void handleHoverMoveEvent(QHoverEvent* event);

    FramelessHelperPrivate* d;
    QRubberBand* m_pRubberBand = nullptr;
    QWidget* m_pWidget;
    QPoint m_ptDragPos;
    CursorPosCalculator m_pressedMousePos;
    CursorPosCalculator m_moveMousePos;
    bool m_bLeftButtonPressed = false;
    bool m_bCursorShapeChanged = false;
    bool m_bLeftButtonTitlePressed = false;
};
