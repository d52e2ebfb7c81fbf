#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QHash>

class QWidget;
class WidgetData;

// The settings of one FramelessHelper and the widgets it watches. GUI thread.
class SARVIKCHARTLIB_API FramelessHelperPrivate {
public:
    QHash<QWidget*, WidgetData*> m_widgetDataHash;
    bool m_bWidgetMovable : 1;
    bool m_bWidgetResizable : 1;
    bool m_bRubberBandOnResize : 1;
    bool m_bRubberBandOnMove : 1;
    // This helper's own draggable title height, so that one window's setting does not move
    // the drag area of every other window.
    int m_nTitleHeight = 30;
};
