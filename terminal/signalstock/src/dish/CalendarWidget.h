#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

// The instrument's coming events under the order-book title: an orange date, then the event
// elided to the width; the whole line as a tooltip. Hidden while it has no events. GUI thread.
class CalendarWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    CalendarWidget();

    void setItems(const QList<QPair<QString, QString>>& items);
    void setFontSize(int pixelSize);

    int lineHeight() const { return line; }
    const QList<QRect>& hitAreas() const { return hitRects; }
    // The tooltip text of a point, empty outside every line.
    QString tipAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void buildHitRects();

    int line = 0;
    QFont textFont;
    QList<QPair<QString, QString>> entries;
    QList<QRect> hitRects;
};
