#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TimerRecords.h>
#include <KLineViewKit/TimerSeriesPatch.h>

#include <QBrush>
#include <QFont>
#include <QMap>
#include <QVector>
#include <QPen>
#include <QWidget>

#include <memory>

// The price pane of the time-share chart: watermark, price grid with price and percentage
// labels, one line per series (the main one shaded), last-price mark, cross-hair, tooltip and
// the user's cost line with position figures. Point x positions come from the time axis.
// GUI thread.
//
// What a push rarely changes (background, watermark, grid, shaded area and lines) is kept in
// an image between paints. A paint draws that image again only from the first column whose
// points changed, or whole when anything else it shows differs; the marks of the newest
// points, the own price, the cross-hair and the tooltip go over it on every paint.
class KLINEVIEWKIT_API TimerPannal : public QWidget {
    Q_OBJECT
public:
    using SeriesMap = QMap<TimerDataKey, QMap<QDateTime, TimerData>>;

    explicit TimerPannal(QWidget* parent = nullptr);
    ~TimerPannal() override;

    void setData(const TimerThumbArg& arg, const SeriesMap& series);
    void setTarget(const SeriesMap& series);
    // A push's changes to the series given last (by setData, setTarget or this).
    void updateTarget(const TimerSeriesPatch& patch);
    void setTimerThumbArg(const TimerThumbArg& arg);
    void setSelfPrice(double price, int quantity);
    void setCenterPrice(double price) { centerPrice = price; }
    void SetPText(const QString& text) { watermarkText = text; }
    void setRedIsUp(bool redIsUp);
    void setPaintCross(bool paint);
    void setMarkEnable(bool enable) { markEnable = enable; }
    bool getIspaintCross() const { return paintCross; }
    void getMaxMin(double& max, double& min) const;
    // The series as the panel holds them (what it paints).
    const SeriesMap& series() const { return seriesMap; }

    // value is a ratio; written as a percentage with the given precision ("0.00%" when base
    // or precision is 0; a negative value that rounds to zero carries no sign).
    static QString doubleToPercentage(double value, double& base, int precision);

    // The texts of a price-axis line, as the left and right labels show them: the price with
    // the panel's decimals and the change of that shown price against the centre price, so the
    // two sides of one line agree ("5.01" beside "0.20%" on 5.00, never beside "0.10%").
    struct AxisLabel {
        int y = 0;
        QString price, percent;
    };
    AxisLabel axisLabel(double y) const;
    // The grid lines' labels, the middle line first, then upper and lower by distance.
    QVector<AxisLabel> axisLabels() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPen();
    void findMaxOrMin();
    bool hasPoints() const;
    // The labels lying wholly outside `area` are left out.
    void drawGrid(QPainter& p, const QRect& area);
    void drawLines(QPainter& p);
    void drawMarks(QPainter& p);
    void refreshStill(bool withData);
    // The leftmost column the series' changes since the still image was drawn reach (width()
    // when none shows), or -1 when the image must be drawn whole. Records the series as they are.
    int takeSeriesChanges();
    void drawCross(QPainter& p);
    void drawTooltip(QPainter& p);
    void drawSelfPrice(QPainter& p);
    void drawPriceBoxes(QPainter& p, double y, double price);
    double yOf(double price) const;
    double percentOf(double price) const;

    TimerThumbArg arg;
    SeriesMap seriesMap;
    double topPrice = 1.1;
    double pricePerPixel = 0;
    double midPrice = 1.0;
    int decimals = 2;
    double costPrice = 0;
    int quantity = 0;
    QPen watermarkPen;
    QFont watermarkFont;
    QPen costPen;
    QPen downPen;
    QPen upPen;
    QPen gridPen;
    QPen borderPen;
    QPen crossPen;
    QPen markPen;
    QPen boxPen;
    QBrush boxBrush;
    QBrush tooltipBrush;
    QBrush positionBrush;
    QBrush fillBrush;
    QFont smallFont;
    QPen textPen;
    int smallFontHeight = 0;
    QString watermarkText;
    double centerPrice = 0;
    bool paintCross = false;
    bool redIsUp = true;
    bool markEnable = true;
    double maxPrice = 0;
    double minPrice = 0;
    // The mouse over the panel, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
    struct StillLayer;
    std::unique_ptr<StillLayer> still;
};
