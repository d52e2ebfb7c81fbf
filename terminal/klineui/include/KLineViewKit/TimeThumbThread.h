#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPen>

#include <map>
#include <memory>
#include <vector>

class QPainter;
class StockTimeMap;

// The navigator's drawing object: computes the visible window of the K-line chart and paints
// the strip. A plain QObject child of the navigator widget, called from its handlers and
// paint event on the GUI thread; no thread is created.
class KLINEVIEWKIT_API TimeThumbThread : public QObject {
    Q_OBJECT
public:
    explicit TimeThumbThread(QObject* parent);
    ~TimeThumbThread() override;

    void drawing(const DrawingStuct& record);
    void dynamicDrawing(QPainter& painter);
    void addStockTime(const QList<QDateTime>& times);
    QDateTime getCurrentTime() const { return curTime; }
    void setStockTimeMap(std::map<QDateTime, int>& times);
    void clearTime();
    void setIsThreadDy(bool v) { isThreadDy = v; }
    void setEndTime();
    void initEndTime();
    StockTimeMap* getTimeMap() const { return timeMap.get(); }

signals:
    void sendComplateArg(const ThreadDrawCompalteArge& arg);
    void update();
    void senDynamicTime(QDateTime time, int count);

private:
    void initialize();
    void loadPen();
    void calculateXPoint();
    // What a cursor step does whichever way it goes: without bars the cursor is cleared, and a
    // first step places it on the first bar. False when that was the whole step.
    bool prepareCursorStep();
    void moveLeft();
    void moveRight();
    void setCurrentIndex(int x, const QDateTime& t);
    int indexFromStart(const QDateTime& t) const;
    void drawingTime(QPainter& p);
    void drawMinute1(QPainter& p);
    void drawMinute5(QPainter& p) { drawMinute1(p); }
    void drawMinute10(QPainter& p) { drawMinute1(p); }
    void drawMinute15(QPainter& p) { drawMinute1(p); }
    void drawMinute30(QPainter& p);
    void drawMinute60(QPainter& p) { drawMinute30(p); }
    void drawDay(QPainter& p);
    void drawWeek(QPainter& p) { drawDay(p); }
    void drawMouth(QPainter& p) { drawDay(p); }
    void drawLabels(QPainter& p, const QString& leadFormat, const QString& tickFormat, bool dayGrid);
    void drawCur(QPainter& p);
    void drawBottomToolTip(QPainter& p);
    void drawBottom(QPainter& p);
    void drawDateBox(QPainter& p, int left);
    QString curTimeText() const;
    int stripW() const;

    int height = 0;
    int width = 0;
    bool isThreadDy = false;
    bool isHover = false;
    bool isDrag = false;
    bool isZoom = false;
    bool showFill = false;
    int curX = -1;
    int moveStep = 0;
    QDateTime curTime;
    int pressX = 0;
    int pressY = 0;
    int mouseX = 0;
    int mouseY = 0;
    std::map<QDateTime, int> timeX;
    int stockType = 6;
    int grade = 13;
    std::vector<int> barX;
    std::vector<int> gridX;
    int count = 0;
    std::unique_ptr<StockTimeMap> timeMap;
    QFont font;
    QPen textPen;
    QPen linePen;
    QPen cursorPen;
    QBrush cursorBrush;
    QBrush boxBrush;
    // Keyboard steps handed over but not yet applied: each press moves the marker once.
    int pendingSteps = 0;
};
