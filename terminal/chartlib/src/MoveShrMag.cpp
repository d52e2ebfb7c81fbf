#include <SarvikChartLib/MoveShrMag.h>

#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

QRect MoveShrMag::fRect;

MoveShrMag::MoveShrMag(QObject* panel) : QObject(panel), m_target(qobject_cast<QWidget*>(panel))
{
    if (m_target) {
        m_target->setMouseTracking(true);
        m_target->installEventFilter(this);
    }
}

void MoveShrMag::setMoveshr(bool movable, bool resizable)
{
    m_movable = movable;
    m_resizable = resizable;
}

int MoveShrMag::zoneAt(const QPoint& p, bool press) const
{
    const int w = m_target->width();
    const int h = m_target->height();
    const int x = p.x();
    const int y = p.y();
    const bool top = y >= 0 && y <= m_space - 1;
    const bool bottom = y >= h - 4 && y <= h - 2;
    const bool left = x >= 0 && x <= m_space - 1;
    const bool right = (x >= w - 4 && x <= w - 2) || (press && x == w - 1);
    const bool midX = x >= m_space && x <= w - 5;
    const bool midY = y >= m_space && y <= h - 5;
    const bool cornerRight = x >= w - 4 && x <= w - 2;
    if (top && midX) return TOP;
    if (bottom && midX) return BOTTOM;
    if (left && midY) return LEFT;
    if (right && midY) return RIGHT;
    if (left && top) return TOPLEFT;
    if (cornerRight && bottom) return BOTTOMRIGHT;
    if (cornerRight && top) return TOPRIGHT;
    if (left && bottom) return BOTTOMLEFT;
    return NONE;
}

void MoveShrMag::onPress(QMouseEvent* event)
{
    emit sigRaise(m_target);
    if (m_movable && m_target->cursor().shape() != Qt::SizeVerCursor &&
        m_borderRect.contains(event->pos())) {
        m_pressX = event->pos().x();
        m_pressY = event->pos().y();
        m_dragging = true;
    }
    if (m_resizable) {
        const int kind = zoneAt(event->pos(), true);
        if (kind != NONE) {
            m_pressKind = kind;
            m_resizing = true;
            m_pressGX = event->globalPos().x();
            m_pressGY = event->globalPos().y();
            m_pressGeometry = m_target->geometry();
        }
    }
}

void MoveShrMag::resizeTo(const QPoint& g)
{
    const int dx = g.x() - m_pressGX;
    const int dy = g.y() - m_pressGY;
    QRect r = m_pressGeometry;
    const auto widthOk = [this](int w) { return w >= m_target->minimumWidth() && w <= m_target->maximumWidth(); };
    const auto heightOk = [this](int h) { return h >= m_target->minimumHeight() && h <= m_target->maximumHeight(); };
    switch (m_pressKind) {
    case TOP:
        r.setTop(r.top() + dy);
        if (!heightOk(r.height()) || r.top() < 0) return;
        break;
    case BOTTOM: r.setBottom(r.bottom() + dy); break;
    case LEFT:
        r.setLeft(r.left() + dx);
        if (!widthOk(r.width()) || r.left() + 30 > fRect.right()) return;
        break;
    case RIGHT:
        r.setRight(r.right() + dx);
        if (r.right() < 30) return;
        break;
    case TOPLEFT:
    case BOTTOMLEFT:
        r.setLeft(r.left() + dx);
        if (m_pressKind == TOPLEFT)
            r.setTop(r.top() + dy);
        else
            r.setBottom(r.bottom() + dy);
        if (!widthOk(r.width()) && !heightOk(r.height())) return;
        break;
    case BOTTOMRIGHT:
        r.setRight(r.right() + dx);
        r.setBottom(r.bottom() + dy);
        break;
    case TOPRIGHT:
        r.setTop(r.top() + dy);
        r.setRight(r.right() + dx);
        break;
    default: return;
    }
    m_target->setGeometry(r);
}

void MoveShrMag::updateHoverCursor(const QPoint& pos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool vertical = m_target->maximumHeight() != m_target->minimumHeight();
    switch (zoneAt(pos, false)) {
    case TOP:
    case BOTTOM: shape = vertical ? Qt::SizeVerCursor : Qt::ArrowCursor; break;
    case LEFT:
    case RIGHT: shape = Qt::SizeHorCursor; break;
    case TOPLEFT:
    case BOTTOMRIGHT: shape = Qt::SizeFDiagCursor; break;
    case TOPRIGHT:
    case BOTTOMLEFT: shape = Qt::SizeBDiagCursor; break;
    default: break;
    }
    if (m_target->cursor().shape() != shape) m_target->setCursor(shape);
}

void MoveShrMag::onMove(QMouseEvent* event)
{
    // A drag or resize lasts only while the left button is held: a release that went elsewhere
    // (a box opened by the click took it) must not leave the panel following the pointer.
    if ((m_dragging || m_resizing) && !(event->buttons() & Qt::LeftButton)) {
        m_dragging = false;
        m_resizing = false;
        m_pressKind = NONE;
    }
    if (m_movable && m_dragging) {
        if (m_target->cursor().shape() != Qt::ArrowCursor) return;
        const QPoint to = m_target->pos() + event->pos() - QPoint(m_pressX, m_pressY);
        const bool inside = to.y() >= 0 && to.y() + 30 <= fRect.bottom() && to.x() + 30 <= fRect.right() &&
                            to.x() + m_borderRect.width() >= 30;
        if ((m_mustMove && to.y() >= 0) || (!m_mustMove && inside)) {
            m_target->move(to);
            m_target->raise();
        }
        return;
    }
    if (m_resizable && m_resizing) {
        resizeTo(event->globalPos());
        return;
    }
    if (m_resizable) updateHoverCursor(event->pos());
}

bool MoveShrMag::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == m_target) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) onPress(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            m_resizing = false;
            m_pressKind = NONE;
            break;
        case QEvent::MouseMove: onMove(static_cast<QMouseEvent*>(event)); break;
        default: break;
        }
    }
    return QObject::eventFilter(obj, event);
}
