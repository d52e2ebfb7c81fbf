#pragma once

// The records of the time axes: the K-line navigator's visible window and drawing input, and
// the time-share axis state, which the panels draw from. Value types.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QDateTime>
#include <QMetaType>

#include <map>
#include <vector>

// The visible window of the K-line chart, computed by the navigator.
struct KLINEVIEWKIT_API ThreadDrawCompalteArge {
    int curX = -1;
    QDateTime curTime;
    QDateTime startTime;
    bool keyStep = false;
    int count = 0;
    std::vector<int> barX;
    std::vector<int> gridX;
    int grade = 0;
    int stockType = 6;
    std::map<QDateTime, int> timeX;
};

// The state of the time-share time axis.
struct KLINEVIEWKIT_API TimerThumbArg {
    int keyStep = 0;
    bool isCross = false;
    std::map<QDateTime, int> timeX;
    QDateTime curTime;
    int curX = -1;
    std::vector<int> gridX;
};

// Input of one navigator drawing step.
struct KLINEVIEWKIT_API DrawingStuct {
    int height = 0;
    int width = 0;
    bool isHover = false;
    bool isDrag = false;
    int pressX = 0;
    int pressY = 0;
    int curX = 0;
    int curY = 0;
    int stockType = 6;
    int grade = 7;
    bool isZoom = false;
    bool isThreadDy = false;
    bool showFill = false;
    int moveStep = 0;
    bool isResize = false;
};

Q_DECLARE_METATYPE(ThreadDrawCompalteArge)
Q_DECLARE_METATYPE(TimerThumbArg)
