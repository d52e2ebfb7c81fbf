#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/IClear.h>
#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <map>

class TimeThumbThread;

// The K-line navigator strip (14 px high) under the candlestick chart: owns all bar times,
// decides the visible window and hands it to the chart panels after every paint.
// GUI thread.
class KLINEVIEWKIT_API TimeThumb : public QWidget, public IClear {
    Q_OBJECT
public:
    explicit TimeThumb(QWidget* parent = nullptr);
    ~TimeThumb() override;

    void setStockType(StockType stockType);
    void clearUI() override;
    void setStockTimeMap(std::map<QDateTime, int>& times);
    void addStockTime(const QList<QDateTime>& times);
    void zoomIn();
    void zoomOut();
    void moveLeft();
    void moveRight();
    void setShowFill(bool show);
    void processMoveBegin(QMouseEvent* event);
    void processMove();
    void processMoveEnd();
    QDateTime getCurrentTime() const;
    int getGrade() const { return grade; }

signals:
    void sendComplateArg(const ThreadDrawCompalteArge& arg);
    void senDynamicTime(QDateTime time, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void getUpdate();
    void getDynamicTime(QDateTime time, int count);
    void getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg);

private:
    void triggerDrawing();
    // The cursor's place in the strip, handed to the drawer with the next drawing.
    void recordCursor();
    // After a grade change: one drawing as a zoom, with the cursor's place.
    void redrawZoomedAtCursor();
    QPoint cursorInStrip() const;
    QPoint confine(QPoint p) const;

    TimeThumbThread* drawer = nullptr;
    DrawingStuct record;
    bool isThreadDy = false;
    bool isHover = false;
    bool isDrag = false;
    int pressX = 0;
    int pressY = 0;
    int mouseX = 0;
    int mouseY = 0;
    int stockType = 6;
    int grade = 7;
    bool isZoom = false;
    bool showFill = false;
    int moveStep = 0;
    bool isResize = false;
};
