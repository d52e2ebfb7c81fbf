#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/IClear.h>
#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TargetRecords.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QWidget>

#include <memory>

// The indicator pane under the K-line chart (volume, MACD, KDJ, ...) for the navigator's
// window, on its own scale with unit-scaled labels. GUI thread.
class KLINEVIEWKIT_API StockKLineTargetPannal : public QWidget, public IClear {
    Q_OBJECT
public:
    explicit StockKLineTargetPannal(QWidget* parent = nullptr);
    ~StockKLineTargetPannal() override;

    void getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg);
    void setTargetData(const QList<MapTargetData>& list);
    void setCross(bool cross);
    void setRedIsUp(bool redIsUp);
    void setLeftMarginEnable(bool enable) { leftMarginEnable = enable; }
    void clearUI() override;

signals:
    void sendTargetTooltip(const TargetDataTooltipArg& dataTooltip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Painted;

    void loadPen();
    void findMaxOrMin();
    // After a data change: repaints what may now look different from the last paint.
    void repaintChanged();
    void drawGrid(QPainter& p);
    void drawTarget(QPainter& p);
    void drawRect(QPainter& p, const MapTargetData& series);
    void drawPath(QPainter& p, const MapTargetData& series);
    void drawLine(QPainter& p, const MapTargetData& series);
    void drawCross(QPainter& p);
    double yOf(double v) const;
    // A value as the legend writes it: in the axis' unit, followed by the unit's name.
    QString legendValue(double v) const;

    ThreadDrawCompalteArge arge;
    bool iscross = false;
    QList<MapTargetData> targetList;
    double topValue = 0;
    double unitValue = 0;
    double maxValue = 0;
    double minValue = 0;
    int decimals = 2;
    int unitGrade = 0;
    int topMargin = 5;
    int bottomMargin = 5;
    QPen zeroPen;
    QPen fallPen;
    QPen risePen;
    QPen gridPen;
    QPen crossPen;
    QPen labelPen;
    QBrush labelBrush;
    QBrush fallBrush;
    QBrush riseBrush;
    QFont font;
    QPen textPen;
    bool leftMarginEnable = false;
    // The mouse over the panel, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
    // What the last paint drew from.
    std::unique_ptr<Painted> painted;
};
