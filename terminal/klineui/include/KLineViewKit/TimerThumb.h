#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QPen>
#include <QWidget>

#include <map>
#include <vector>

// The time axis strip (14 px high) under the time-share chart: places every time point,
// chooses grid lines and labels, keeps the cursor point and publishes its state as a
// TimerThumbArg whenever it changes. GUI thread.
class KLINEVIEWKIT_API TimerThumb : public QWidget {
    Q_OBJECT
public:
    TimerThumb(QWidget* parent, bool compact);
    ~TimerThumb() override;

    void setAllTime(std::vector<QDateTime>& times);
    void setDayCount(int count);
    void setIsCross(bool cross);
    void setKeyLeftOrRight(int step);
    void mouseMove();
    void setThree() { three = true; }

signals:
    void sendTimerArg(const TimerThumbArg& arg);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPen();
    void placePoints();
    void calculateTimePoint();
    void calculateMouse();
    void followMouse();
    void mouseLeft();
    void mouseRight();
    void drawTime(QPainter& p);
    void drawBottom(QPainter& p);
    void drawCommplate();
    void setCursorAt(const QDateTime& t);
    QRect timeRect(int x) const;
    // The cursor's time box, or a null rectangle while none is shown.
    QRect cursorBox() const;

    bool mouseOutside = true;
    bool isCross = false;
    std::vector<QDateTime> allTime;
    std::map<QDateTime, int> timeX;
    std::map<QDateTime, int> labelX;
    QDateTime curTime;
    int curX = -1;
    std::vector<int> gridX;
    int dayCount = 1;
    int keyStep = 0;
    QFont font;
    QPen textPen;
    QPen whitePen;
    QBrush boxBrush;
    int dateWidth = 0;
    int timeWidth = 0;
    QString dateFormat = QStringLiteral("MM/dd");
    QString timeFormat = QStringLiteral("HH:mm");
    bool compact = false;
    bool three = false;
    // The mouse left the host (the parent): no cursor box until the next move or key step.
    bool hostLeft = false;
    // The mouse's x, from the axis' own move events and from the host's mouseMove calls (the
    // chart above shares the axis' x); -1 before the mouse was seen.
    int mouseX = -1;
};
