#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/IClear.h>
#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TargetRecords.h>

#include <QBrush>
#include <QFont>
#include <QMap>
#include <QPen>
#include <QWidget>

#include <memory>

// The candlestick pane of the K-line chart: price grid and axis, candles, indicator lines
// over them, max/min markers, cross-hair and the marked bar's tooltip box. Draws exactly the
// bars of the navigator's window. GUI thread.
class KLINEVIEWKIT_API KLinePanal : public QWidget, public IClear {
    Q_OBJECT
public:
    explicit KLinePanal(QWidget* parent = nullptr);
    ~KLinePanal() override;

    void getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg);
    void setKLineData(const QMap<QDateTime, KLineData>& data);
    void setTargetData(const QList<MapTargetData>& list);
    void setCross(bool cross);
    bool getIscross() const { return iscross; }
    // The bars drawn, by time.
    const QMap<QDateTime, KLineData>& shownBars() const { return klineData; }
    void SetPText(const QString& text) { pText = text; }
    void setRedisUp(bool redIsUp);
    void clearUI() override;

signals:
    void sendTargetTooltip(const TargetDataTooltipArg& dataTooltip);
    void sendDynamicTime(const QDateTime& startTime, int count);
    void sendDoubleClickTime(QDateTime dateTime);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The price scale of the bars and series held.
    struct Scale {
        double maxPrice = 0;
        double minPrice = 10000000;
        double unitPrice = 0;
        double topPrice = 0;
        int decimals = 2;
        bool hasScale = false;
        QDateTime maxTime;
        QDateTime minTime;
    };
    struct Painted;

    void loadPen();
    Scale computeScale() const;
    void findMaxOrMin();
    void dataChanged();
    // Repaints what may now look different from the last paint.
    void repaintChanged();
    void drawGrid(QPainter& p);
    void drawKLine(QPainter& p);
    void drawTarget(QPainter& p);
    void drawCross(QPainter& p);
    void drawTooltip(QPainter& p);
    double yOf(double price) const;

    ThreadDrawCompalteArge arge;
    bool iscross = false;
    QMap<QDateTime, KLineData> klineData;
    QList<MapTargetData> targetList;
    double topPrice = 0;
    double unitPrice = 0;
    double maxPrice = 0;
    double minPrice = 10000000;
    int decimals = 2;
    int labelDX = 34;
    int labelDY = 10;
    QPen pTextPen;
    QFont pTextFont;
    QPen fallPen;
    QPen risePen;
    QPen gridPen;
    QPen tooltipBorderPen;
    QPen crossPen;
    QPen labelPen;
    QBrush labelBrush;
    QBrush fallBrush;
    QBrush tooltipBrush;
    QFont font;
    QPen textPen;
    QString pText;
    bool redIsUp = true;
    bool hasScale = false; // false while neither bars nor series gave a range
    // The bars holding the highest and the lowest price, marked with their prices.
    QDateTime maxTime;
    QDateTime minTime;
    // The mouse over the panel, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
    // What the last paint drew from.
    std::unique_ptr<Painted> painted;
    bool inWindowChange = false;
    bool dataSetInWindowChange = false;
};
