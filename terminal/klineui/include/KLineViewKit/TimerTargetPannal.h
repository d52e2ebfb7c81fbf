#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TargetRecords.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QWidget>

#include <memory>

// The indicator pane under the time-share chart: volume sticks, lines and histograms on a
// sub axis (labels left) and a main axis (labels right) for series marked isMain.
// GUI thread.
//
// The grid and the series are kept in an image between paints; a paint draws it again only
// from the first column whose values changed, or whole when a scale or the axis moved. The
// cross-hair goes over it.
class KLINEVIEWKIT_API TimerTargetPannal : public QWidget {
    Q_OBJECT
public:
    explicit TimerTargetPannal(QWidget* parent = nullptr);
    ~TimerTargetPannal() override;

    void getThreadDrawCompalteArge(const TimerThumbArg& arg);
    void setTargetData(const QList<MapTargetData>& list);
    void setData(const TimerThumbArg& arg, const QList<MapTargetData>& list);
    void clearUI();
    void setPaintCross(bool paint);
    bool getIspaintCross() const { return ispaintCross; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadPen();
    void findMaxOrMin();
    void findMaxOrMin_main();
    bool hasMain() const;
    // What lies wholly left of `area` is left out.
    void drawGrid(QPainter& p, const QRect& area);
    void drawTarget(QPainter& p, const QRect& area);
    void drawRect(QPainter& p, const MapTargetData& series, const QRect& area);
    void refreshStill();
    // The leftmost column the series' changes since the still image was drawn reach (width()
    // when none), or -1 when it must be drawn whole.
    int firstChangedColumn() const;
    void drawPath(QPainter& p, const MapTargetData& series);
    void drawPathMain(QPainter& p, const MapTargetData& series);
    void drawLine(QPainter& p, const MapTargetData& series);
    void drawCross(QPainter& p);
    double subY(double v) const;
    double mainY(double v) const;

    TimerThumbArg arg;
    QList<MapTargetData> targetList;
    double subTop = 0;
    double subUnit = 0;
    double subMax = 0;
    double subMin = 0;
    double mainTop = 0;
    double mainUnit = 0;
    double mainMax = 0;
    double mainMin = 0;
    int mainGrade = 0;
    int mainTopMargin = 5;
    int mainBottomMargin = 5;
    int decimals = 2;
    // Sub-axis figures: a count (volume sticks) below the first unit has no fraction to show.
    int subDecimals = 2;
    int subGrade = 0;
    int subTopMargin = 5;
    int subBottomMargin = 5;
    QPen neutralPen;
    QPen zeroPen;
    QPen greenPen;
    QPen redPen;
    QPen gridPen;
    QPen crossPen;
    QPen labelPen;
    QBrush labelBrush;
    QFont font;
    QPen textPen;
    bool ispaintCross = false;
    // The mouse over the panel, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
    struct StillLayer;
    std::unique_ptr<StillLayer> still;
};
