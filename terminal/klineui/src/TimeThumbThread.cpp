#include <KLineViewKit/TimeThumbThread.h>

#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/StockTimeMap.h>

#include "ChartLayout.h"
#include "ChartPaint.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <iterator>

namespace {

constexpr int kBoxWidth = 106;
constexpr int kTickSpacing = 98;

} // namespace

TimeThumbThread::TimeThumbThread(QObject* parent) : QObject(parent), timeMap(std::make_unique<StockTimeMap>(nullptr))
{
    initialize();
    grade = 13;
    loadPen();
}

TimeThumbThread::~TimeThumbThread() = default;

int TimeThumbThread::stripW() const
{
    return width - ChartLayout::kAxisWidth;
}

void TimeThumbThread::initialize()
{
    curX = -1;
}

void TimeThumbThread::loadPen()
{
    font.setFixedPitch(true);
    font.setPixelSize(12);
    textPen = ChartPaint::textPen();
    linePen = QPen(ChartPaint::separatorColor(), 1);
    cursorPen = QPen(ChartPaint::stripCursorPenColor(), 1);
    cursorBrush = QBrush(ChartPaint::stripCursorFillColor(), Qt::SolidPattern);
    boxBrush = QBrush(ChartPaint::timeBoxColor(), Qt::SolidPattern);
}

void TimeThumbThread::drawing(const DrawingStuct& r)
{
    height = r.height;
    width = r.width;
    isHover = r.isHover;
    isDrag = r.isDrag;
    pressX = r.pressX;
    pressY = r.pressY;
    mouseX = r.curX;
    mouseY = r.curY;
    stockType = r.stockType;
    grade = r.grade;
    isZoom = r.isZoom;
    isThreadDy = r.isThreadDy;
    showFill = r.showFill;
    moveStep = r.moveStep;
    // Each hand-over with a step is one key press: it is applied once, at the next paint.
    if (r.moveStep > 0) ++pendingSteps;
    else if (r.moveStep < 0) --pendingSteps;
    if (r.isResize) timeMap->resetStartTimeOrEndTime();
}

void TimeThumbThread::setStockTimeMap(std::map<QDateTime, int>& times)
{
    curX = -1;
    pendingSteps = 0;
    timeMap->setDateTime(times);
}

void TimeThumbThread::clearTime()
{
    curX = -1;
    pendingSteps = 0;
    timeMap->init();
}

void TimeThumbThread::setEndTime()
{
    timeMap->setEndTime(timeMap->getStartTime());
}

void TimeThumbThread::initEndTime()
{
    timeMap->initEndTime();
}

void TimeThumbThread::dynamicDrawing(QPainter& painter)
{
    const bool zoomNow = isZoom;
    calculateXPoint();
    // A zoom re-anchors the window once; later repaints keep the placed window.
    isZoom = false;

    bool stepped = false;
    if (!isThreadDy) {
        while (pendingSteps > 0) {
            moveRight();
            --pendingSteps;
            stepped = true;
        }
        while (pendingSteps < 0) {
            moveLeft();
            ++pendingSteps;
            stepped = true;
        }
    }

    painter.save();
    drawingTime(painter);
    painter.restore();
    painter.save();
    drawCur(painter);
    painter.restore();
    painter.save();
    drawBottom(painter);
    painter.restore();

    ThreadDrawCompalteArge arg;
    arg.curX = curX;
    arg.curTime = curTime;
    arg.startTime = timeMap->getStartTime();
    arg.keyStep = moveStep != 0;
    arg.count = count;
    arg.barX = barX;
    arg.gridX = gridX;
    arg.timeX = timeX;
    arg.grade = grade;
    arg.stockType = stockType;
    // Away from the chart (no fill) only the keys' cursor stays: the charts' legends then read the newest bar.
    if (moveStep == 0 && (isHover || isDrag || !showFill)) arg.curX = -1;
    emit sendComplateArg(arg);

    if ((stepped || zoomNow || (isHover && isDrag)) && timeMap->isDynamicSend(count))
        emit senDynamicTime(timeMap->getIndexOneTime(), count);
}

void TimeThumbThread::calculateXPoint()
{
    barX.clear();
    gridX.clear();
    const int W = stripW();
    const auto& all = timeMap->getAllTimeMap();
    const int S = timeMap->Count();

    if (grade > 0) {
        const KLineAttr a = KLineGrade::attr(grade);
        const int w = a.barWidth;
        const int pitch = a.barWidth + a.gap;
        int x = 1;
        for (;;) {
            barX.push_back(x + w / 2);
            if (x + 2 * w + a.gap > W || pitch <= 0) break;
            x += pitch;
        }
        count = static_cast<int>(barX.size());
    } else {
        if (S <= W) {
            for (int x = 0; x <= W; ++x) barX.push_back(x);
            count = W + 1;
        } else {
            const float scale = static_cast<float>(W) / static_cast<float>(S);
            barX.reserve(S);
            for (int i = 0; i < S; ++i) barX.push_back(static_cast<int>(static_cast<float>(i) * scale));
            count = S;
        }
        if (S > 0) timeMap->setStartTime(all.begin()->first);
        return;
    }

    if (S <= 0) return;

    if (timeMap->isStartTimeNull() || isZoom) {
        if (S <= count) {
            timeMap->setStartTime(all.begin()->first);
        } else {
            timeMap->setStartTime(std::next(all.begin(), S - count)->first);
        }
        return;
    }

    if (isDrag && !timeMap->isEndTimeNull()) {
        const int w = KLineGrade::attr(grade).barWidth;
        if (w <= 0) return;
        int n = (mouseX - pressX) / w;
        auto it = all.find(timeMap->getEndTime());
        if (it == all.end() || n == 0) return;
        QDateTime t;
        if (n > 0) {
            for (;;) {
                t = it->first;
                if (it == all.begin()) break;
                --it;
                if (--n == 0) break;
            }
        } else {
            for (;;) {
                t = it->first;
                ++it;
                if (++n == 0 || it == all.end()) break;
            }
        }
        timeMap->setStartTime(t);
    }
}

int TimeThumbThread::indexFromStart(const QDateTime& t) const
{
    const auto& all = timeMap->getAllTimeMap();
    auto s = all.find(timeMap->getStartTime());
    auto e = all.find(t);
    if (s == all.end() || e == all.end()) return -1;
    return static_cast<int>(std::distance(s, e));
}

void TimeThumbThread::setCurrentIndex(int x, const QDateTime& t)
{
    curX = x;
    curTime = t;
}

bool TimeThumbThread::prepareCursorStep()
{
    if (timeMap->getAllTimeMap().empty() || timeMap->isStartTimeNull() || barX.empty()) {
        curX = -1;
        return false;
    }
    if (curX == -1) {
        setCurrentIndex(barX.front(), timeMap->getStartTime());
        return false;
    }
    return true;
}

void TimeThumbThread::moveLeft()
{
    if (!prepareCursorStep()) return;
    const auto& all = timeMap->getAllTimeMap();
    auto it = all.find(curTime);
    if (it == all.end() || it == all.begin()) return;
    const QDateTime p = std::prev(it)->first;
    if (p < timeMap->getStartTime()) {
        timeMap->setStartTime(p);
        setCurrentIndex(barX.front(), p);
    } else {
        const int i = indexFromStart(p);
        if (i >= 0 && i < static_cast<int>(barX.size())) setCurrentIndex(barX[i], p);
    }
}

void TimeThumbThread::moveRight()
{
    if (!prepareCursorStep()) return;
    const auto& all = timeMap->getAllTimeMap();
    auto it = all.find(curTime);
    if (it == all.end() || !(curTime < all.rbegin()->first)) return;
    const QDateTime q = std::next(it)->first;
    const int i = indexFromStart(q);
    if (i < 0) return;
    if (i > count - 1) {
        auto s = all.find(timeMap->getStartTime());
        if (s != all.end() && std::next(s) != all.end()) timeMap->setStartTime(std::next(s)->first);
        setCurrentIndex(barX.back(), q);
    } else if (i < static_cast<int>(barX.size())) {
        setCurrentIndex(barX[i], q);
    }
}

void TimeThumbThread::drawingTime(QPainter& p)
{
    timeX.clear();
    p.setPen(textPen);
    p.setFont(font);
    switch (stockType) {
    case 0: drawMinute1(p); break;
    case 1: drawMinute5(p); break;
    case 2: drawMinute10(p); break;
    case 3: drawMinute15(p); break;
    case 4: drawMinute30(p); break;
    case 5: drawMinute60(p); break;
    case 6: drawDay(p); break;
    case 7: drawWeek(p); break;
    case 8: drawMouth(p); break;
    default: drawLabels(p, QString(), QString(), false); break;
    }
}

void TimeThumbThread::drawMinute1(QPainter& p)
{
    drawLabels(p, QStringLiteral("MM/dd"), QStringLiteral("hh:mm"), true);
}

void TimeThumbThread::drawMinute30(QPainter& p)
{
    drawLabels(p, QStringLiteral("MM/dd"), QStringLiteral("hh:mm"), false);
}

void TimeThumbThread::drawDay(QPainter& p)
{
    drawLabels(p, QStringLiteral("yyyy/MM"), QStringLiteral("MM/dd"), false);
}

// Walks the visible bars (from startTime, at most count of them), fills timeX and draws the
// labels; an empty lead format (unknown period) fills timeX only.
void TimeThumbThread::drawLabels(QPainter& p, const QString& leadFormat, const QString& tickFormat, bool dayGrid)
{
    const auto& all = timeMap->getAllTimeMap();
    auto it = all.find(timeMap->getStartTime());
    if (it == all.end()) return;
    const QFontMetrics fm(font);
    const bool labels = !leadFormat.isEmpty();
    int lastTick = 0;
    QString day;
    const int n = qMin(count, static_cast<int>(barX.size()));
    for (int i = 0; i < n && it != all.end(); ++i, ++it) {
        const QDateTime& t = it->first;
        const int x = barX[i];
        timeX.emplace(t, x);
        if (!labels) continue;
        if (i == 0) {
            const QString s = t.toString(leadFormat);
            p.drawText(QRect(QPoint(0, 0), QPoint(fm.horizontalAdvance(s), height - 1)), Qt::AlignCenter, s);
            if (dayGrid) day = t.toString(QStringLiteral("yyyy/MM/dd"));
            continue;
        }
        if (x - lastTick >= kTickSpacing) {
            lastTick = x;
            const QString s = t.toString(tickFormat);
            p.setPen(linePen);
            p.drawLine(x, 0, x, height);
            p.setPen(textPen);
            p.drawText(QRect(QPoint(x + 2, 0), QPoint(x + 2 + fm.horizontalAdvance(s), height - 1)), Qt::AlignCenter, s);
        }
        if (dayGrid) {
            const QString d = t.toString(QStringLiteral("yyyy/MM/dd"));
            if (d != day) {
                day = d;
                gridX.push_back(x);
            }
        }
    }
}

QString TimeThumbThread::curTimeText() const
{
    if (stockType >= 6 && stockType <= 8)
        return QLocale(QLocale::English).toString(curTime, QStringLiteral("yyyy/MM/dd/ddd"));
    return curTime.toString(QStringLiteral("MM/dd HH:mm"));
}

void TimeThumbThread::drawDateBox(QPainter& p, int left)
{
    p.setFont(font);
    const QFontMetrics fm(font);
    const QString text = curTimeText();
    p.fillRect(QRect(QPoint(left, 0), QPoint(left + kBoxWidth - 1, height - 1)), boxBrush);
    p.setPen(textPen);
    const int tx = left + (kBoxWidth - fm.horizontalAdvance(text)) / 2;
    p.drawText(tx, (height + fm.ascent() - fm.descent()) / 2, text);
}

void TimeThumbThread::drawCur(QPainter& p)
{
    if (isHover && moveStep == 0) {
        int cx = mouseX;
        if (mouseX - 8 < 0) cx = 8;
        else if (mouseX + 8 > width) cx = width - 8;
        int cy = mouseY;
        if (mouseY - 3 < 0) cy = 3;
        else if (mouseY + 7 > height) cy = height - 7;
        QPainterPath path;
        path.moveTo(cx, cy);
        path.lineTo(cx + 4, cy);
        path.lineTo(cx + 4, cy - 3);
        path.lineTo(cx + 8, cy + 2);
        path.lineTo(cx + 4, cy + 7);
        path.lineTo(cx + 4, cy + 4);
        path.lineTo(cx - 4, cy + 4);
        path.lineTo(cx - 4, cy + 7);
        path.lineTo(cx - 8, cy + 2);
        path.lineTo(cx - 4, cy - 3);
        path.lineTo(cx - 4, cy);
        path.closeSubpath();
        p.setPen(cursorPen);
        p.setBrush(cursorBrush);
        p.drawPath(path);
    } else if (showFill && !isHover && moveStep == 0 && !isThreadDy) {
        drawBottomToolTip(p);
    }
}

void TimeThumbThread::drawBottomToolTip(QPainter& p)
{
    if (timeMap->isStartTimeNull()) return;
    const int W = stripW();
    if (pressX > W) {
        curX = -1;
        curTime = timeMap->getStartTime();
        return;
    }
    const auto& all = timeMap->getAllTimeMap();
    auto it = all.find(timeMap->getStartTime());
    int best = width;
    bool found = false;
    const int n = qMin(count, static_cast<int>(barX.size()));
    for (int i = 0; i < n && it != all.end(); ++i, ++it) {
        const int d = std::abs(barX[i] - pressX);
        if (d < best) {
            best = d;
            setCurrentIndex(barX[i], it->first);
            found = true;
        }
    }
    if (!found) return;
    const int left = curX + kBoxWidth > W ? pressX - kBoxWidth : curX;
    drawDateBox(p, left);
}

void TimeThumbThread::drawBottom(QPainter& p)
{
    if (curX == -1 || (moveStep == 0 && isHover)) return;
    const int left = curX + kBoxWidth > stripW() ? curX - kBoxWidth : curX;
    drawDateBox(p, left);
}

void TimeThumbThread::addStockTime(const QList<QDateTime>& times)
{
    bool changed = false;
    const auto& all = timeMap->getAllTimeMap();
    for (const QDateTime& t : times) {
        if (grade == 0 || all.empty() || timeMap->isStartTimeNull()) {
            timeMap->resetStartTimeOrEndTime();
            timeMap->addDateTime(t);
            changed = true;
            continue;
        }
        const QDateTime newest = all.rbegin()->first;
        const QDateTime start = timeMap->getStartTime();
        auto it = all.find(start);
        int n = 0;
        QDateTime last;
        for (; it != all.end() && n < count; ++it, ++n) last = it->first;
        if (n == 0) {
            timeMap->resetStartTimeOrEndTime();
            timeMap->addDateTime(t);
            changed = true;
        } else if (last < newest) {
            timeMap->addDateTime(t);
            if (start < t && !(newest < t)) changed = true;
        } else if (t == newest) {
            changed = true;
        } else if (newest < t) {
            timeMap->addDateTime(t);
            if (n < count - 1) {
                changed = true;
            } else {
                auto s = all.find(start);
                if (s != all.end() && std::next(s) != all.end()) {
                    timeMap->setStartTime(std::next(s)->first);
                    changed = true;
                }
            }
        } else {
            timeMap->addDateTime(t);
            if (start < t) changed = true;
        }
    }
    if (changed) emit update();
}
