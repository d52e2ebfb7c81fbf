#pragma once

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/NewsRecords.h>

#include <QFont>
#include <QMap>
#include <QPen>
#include <QTransform>
#include <QWidget>

#include <memory>

class InformationTooltip;

// Thin strip over the K-line chart marking the visible bars that have news; hovering a marker
// enlarges it and opens the news tooltip. GUI thread.
class KLINEVIEWKIT_API InformationPanal : public QWidget {
    Q_OBJECT
public:
    explicit InformationPanal(QWidget* parent = nullptr);
    ~InformationPanal() override;

    void setInformation(const QMap<QDateTime, QList<InformationNewsData>>& news);
    void getThreadDrawCompalteArge(const ThreadDrawCompalteArge& window);
    const ThreadDrawCompalteArge& getArg() const { return window; }
    void setIsShowInformation(bool show);
    InformationTooltip* getTooltip() const { return tooltip.get(); }

    void paintEvent(QPaintEvent* event) override;

signals:
    void sendInformation(const QList<InformationNewsData>& list, const InformationNewsData& currentData);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void getInformation(const QList<InformationNewsData>& list, const InformationNewsData& currentData);

private:
    void loadPen();
    void drawTop(QPainter& p);

    ThreadDrawCompalteArge window;
    QMap<QDateTime, QList<InformationNewsData>> newsByTime;
    QString markText;
    QPen markPen;
    QFont markFont;
    int markWidth = 0;
    int markHeight = 0;
    double hoverScale = 1.5;
    QTransform hoverTransform;
    bool showMarkers = true;
    // A top-level tool window, so owned here rather than by a parent widget.
    std::unique_ptr<InformationTooltip> tooltip;
    // The mouse over the strip, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
};
