#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>
#include <QRect>

class QMouseEvent;
class QWidget;

// Gives a floating panel inside the main window dragging by its handle, resizing by its
// edges and corners, and a raise on every press; keeps it inside the frame rectangle that all
// movers share. GUI thread.
class SARVIKCHARTLIB_API MoveShrMag : public QObject {
    Q_OBJECT
public:
    enum MOUSEP { NONE = 0, TOP = 1, BOTTOM, LEFT, RIGHT, TOPLEFT, BOTTOMRIGHT, TOPRIGHT, BOTTOMLEFT };

    explicit MoveShrMag(QObject* panel);

    void setMoveshr(bool movable, bool resizable);
    void setBorderRect(const QRect& rect) { m_borderRect = rect; }
    static void setFrameRect(const QRect& rect) { fRect = rect; }
    void setMustmoved() { m_mustMove = true; }

    // The zone of a point in panel coordinates; on press the right zone also takes x = w - 1.
    int zoneAt(const QPoint& p, bool press) const;
    int pressKind() const { return m_pressKind; }

signals:
    void sigRaise(QWidget* panel);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void onPress(QMouseEvent* event);
    void onMove(QMouseEvent* event);
    void resizeTo(const QPoint& globalPos);
    void updateHoverCursor(const QPoint& pos);

    QWidget* m_target;
    int m_pressX = 0, m_pressY = 0;
    int m_pressGX = 0, m_pressGY = 0;
    QRect m_pressGeometry;
    QRect m_borderRect;
    int m_pressKind = NONE;
    bool m_dragging = false;
    bool m_resizing = false;
    bool m_movable = false;
    bool m_resizable = false;
    bool m_mustMove = false;

    static QRect fRect;
    static const int m_space = 3;
};
