#include <KLineViewKit/TimerThumb.h>

#include "ChartLayout.h"
#include "ChartPaint.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace ChartLayout;

namespace {

bool timeSort(const QDateTime& a, const QDateTime& b)
{
    return a < b;
}

} // namespace

TimerThumb::TimerThumb(QWidget* parent, bool compactView) : QWidget(parent), compact(compactView)
{
    setFixedHeight(kStripHeight);
    setMouseTracking(true);
    loadPen();
    // The host's chart shares the axis' x: when the mouse leaves the host, the cursor box goes
    // with the panels' cross-hair.
    if (parent) parent->installEventFilter(this);
}

TimerThumb::~TimerThumb() = default;

void TimerThumb::loadPen()
{
    font.setFixedPitch(true);
    font.setPixelSize(compact ? 11 : 12);
    textPen = ChartPaint::textPen();
    whitePen = QPen(ChartPaint::stripTimeTextColor(), 1);
    boxBrush = QBrush(ChartPaint::timeBoxColor(), Qt::SolidPattern);
    const QFontMetrics fm(font);
    dateWidth = fm.horizontalAdvance(QStringLiteral("77/777")) + 1;
    timeWidth = fm.horizontalAdvance(QStringLiteral("77:777")) + 1;
}

void TimerThumb::setAllTime(std::vector<QDateTime>& times)
{
    allTime = times;
    std::stable_sort(allTime.begin(), allTime.end(), timeSort);
    placePoints();
    update();
    drawCommplate();
}

void TimerThumb::setDayCount(int count)
{
    dayCount = count;
    placePoints();
    update();
    drawCommplate();
}

void TimerThumb::setIsCross(bool cross)
{
    if (cross == isCross) return;
    isCross = cross;
    update();
    drawCommplate();
}

void TimerThumb::setKeyLeftOrRight(int step)
{
    keyStep = step;
    hostLeft = false;
    // One point per press, placed before the record goes out, so the panels' line moves with
    // the box.
    if (!allTime.empty()) {
        if (step < 0) mouseLeft();
        else if (step > 0) mouseRight();
    }
    update();
    drawCommplate();
}

void TimerThumb::mouseMove()
{
    // The host reports a move over its chart; the cursor is placed now, so the record carries
    // the point under the mouse, not the one of the previous paint.
    mouseX = mapFromGlobal(QCursor::pos()).x();
    followMouse();
}

bool TimerThumb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Leave) {
        hostLeft = true;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TimerThumb::followMouse()
{
    keyStep = 0;
    hostLeft = false;
    calculateMouse();
    update();
    drawCommplate();
}

void TimerThumb::drawCommplate()
{
    TimerThumbArg arg;
    arg.keyStep = keyStep;
    arg.isCross = isCross;
    arg.timeX = timeX;
    arg.curTime = curTime;
    arg.curX = curX;
    arg.gridX = gridX;
    emit sendTimerArg(arg);
}

void TimerThumb::placePoints()
{
    calculateTimePoint();
    // A new layout clears the cursor; one that follows the mouse finds its point again.
    if (keyStep == 0 && !hostLeft) calculateMouse();
}

void TimerThumb::calculateTimePoint()
{
    timeX.clear();
    gridX.clear();
    labelX.clear();
    curX = -1;
    const int n = static_cast<int>(allTime.size());
    if (n == 0) return;
    if (n == 1) {
        timeX[allTime.front()] = kAxisWidth;
        return;
    }
    const double step = (width() - 2 * kAxisWidth) / static_cast<double>(n - 1);
    bool skipNext = true;
    for (int i = 0; i < n; ++i) {
        const QDateTime& t = allTime[i];
        const int x = static_cast<int>(i * step + kAxisWidth);
        timeX[t] = x;
        if (i == 0) {
            gridX.push_back(static_cast<int>(x - step));
            labelX[t] = x;
            continue;
        }
        if (dayCount == 1) {
            const QString mm = t.toString(QStringLiteral("mm"));
            if (mm == QLatin1String("30") || mm == QLatin1String("00")) {
                gridX.push_back(x);
                if (skipNext) {
                    skipNext = false;
                } else {
                    labelX[t] = x;
                    skipNext = true;
                }
            }
        } else if (dayCount > 1) {
            if (t.date() != allTime[i - 1].date()) {
                gridX.push_back(x);
                labelX[t] = x;
            }
        }
    }
}

void TimerThumb::setCursorAt(const QDateTime& t)
{
    const auto it = timeX.find(t);
    if (it == timeX.end()) return;
    curTime = t;
    curX = it->second;
}

void TimerThumb::mouseLeft()
{
    if (curX == -1) {
        setCursorAt(allTime.back());
        return;
    }
    auto it = std::lower_bound(allTime.begin(), allTime.end(), curTime, timeSort);
    if (it == allTime.begin() || it == allTime.end()) return;
    setCursorAt(*std::prev(it));
}

void TimerThumb::mouseRight()
{
    if (curX == -1) {
        setCursorAt(allTime.front());
        return;
    }
    auto it = std::lower_bound(allTime.begin(), allTime.end(), curTime, timeSort);
    if (it == allTime.end() || std::next(it) == allTime.end()) return;
    setCursorAt(*std::next(it));
}

void TimerThumb::calculateMouse()
{
    if (allTime.empty()) return;
    const int mx = mouseX;
    if (mx < kAxisWidth || mx > width() - kAxisWidth) {
        curX = -1;
        return;
    }
    int best = width();
    for (const auto& [t, x] : timeX) {
        const int d = std::abs(x - mx);
        if (d < best) {
            best = d;
            curTime = t;
            curX = x;
        }
    }
}

void TimerThumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPaint::drawStyledBackground(p, this);
    p.save();
    drawTime(p);
    p.restore();
    p.save();
    drawBottom(p);
    p.restore();
}

QRect TimerThumb::timeRect(int x) const
{
    const int left = x - timeWidth / 2 + 5;
    return QRect(QPoint(left, 0), QPoint(left + timeWidth - 1, height() - 1));
}

void TimerThumb::drawTime(QPainter& p)
{
    if (allTime.empty()) return;
    p.setFont(font);
    p.setPen(textPen);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    const int bottom = height() - 1;
    // A label under the cursor's box is left out: its ends would show on both sides of the box.
    const QRect box = cursorBox();
    const QFontMetrics fm(font);
    const auto drawLabel = [&](const QRect& r, const QString& text) {
        if (!box.isNull() && r.left() <= box.right() && r.left() + fm.horizontalAdvance(text) >= box.left()) return;
        p.drawText(r, flags, text);
    };
    // A narrow chart (the four-chart window) has no room for every label: one that would run
    // into the label before it, or into the last one, is left out.
    int drawnRight = std::numeric_limits<int>::min();
    if (dayCount == 1) {
        const QDateTime& last = allTime.back();
        const QRect lastRect = timeRect(timeX[last]);
        bool first = true;
        for (const auto& [t, x] : labelX) {
            if (first) {
                const QRect r(QPoint(x, 0), QPoint(x + dateWidth - 1, bottom));
                drawLabel(r, t.toString(dateFormat));
                drawnRight = r.right();
                first = false;
                continue;
            }
            const QString s = t.toString(timeFormat);
            if (three && (s == QLatin1String("11:30") || s == QLatin1String("14:00") || s == QLatin1String("14:30") ||
                          s == QLatin1String("15:30")))
                continue;
            const QRect r = timeRect(x);
            if (r.left() <= drawnRight || r.right() >= lastRect.left()) continue;
            drawLabel(r, s);
            drawnRight = r.right();
        }
        if (lastRect.left() > drawnRight) drawLabel(lastRect, last.toString(timeFormat));
    } else if (dayCount > 1) {
        QDate shown;
        for (const QDateTime& t : allTime) {
            if (shown.isValid() && t.date() == shown) continue;
            shown = t.date();
            const int x = timeX[t];
            const QRect r(QPoint(x, 0), QPoint(x + dateWidth - 1, bottom));
            if (r.left() <= drawnRight) continue;
            drawLabel(r, t.toString(dateFormat));
            drawnRight = r.right();
        }
    }
}

QRect TimerThumb::cursorBox() const
{
    if (allTime.empty() || curX == -1 || hostLeft || (keyStep == 0 && !mouseOutside)) return QRect();
    const QString text = curTime.toString(dayCount < 2 ? timeFormat : QStringLiteral("MM/dd HH:mm"));
    const int boxWidth = QFontMetrics(font).horizontalAdvance(text) + 8;
    const int left = curX + boxWidth > width() - kAxisWidth ? curX - boxWidth : curX;
    return QRect(QPoint(left, 0), QPoint(left + boxWidth - 1, height() - 1));
}

void TimerThumb::drawBottom(QPainter& p)
{
    const QRect box = cursorBox();
    if (box.isNull()) return;
    p.setFont(font);
    const QString text = curTime.toString(dayCount < 2 ? timeFormat : QStringLiteral("MM/dd HH:mm"));
    p.fillRect(box, boxBrush);
    p.setPen(whitePen);
    p.drawText(box, Qt::AlignCenter, text);
}

void TimerThumb::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    mouseX = event->pos().x();
    mouseOutside = false;
    followMouse();
}

void TimerThumb::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (const auto* enter = dynamic_cast<QEnterEvent*>(event)) mouseX = enter->pos().x();
    mouseOutside = false;
    if (keyStep == 0) calculateMouse();
    update();
    drawCommplate();
}

void TimerThumb::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mouseOutside = true;
    update();
    drawCommplate();
}

void TimerThumb::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePoints();
    update();
    drawCommplate();
}
