#pragma once

#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/NewsRecords.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QWidget>

// Frameless translucent tool window with an arrow, listing up to five news texts of one
// bar time; a left click on a text raises sendInformation. GUI thread.
class KLINEVIEWKIT_API InformationTooltip : public QWidget {
    Q_OBJECT
public:
    explicit InformationTooltip(QWidget* parent = nullptr);
    ~InformationTooltip() override;

    void showInformation(const QPoint& globalPos, const QList<InformationNewsData>& list);
    void hideInformation();
    const QList<InformationNewsData>& getItems() const { return items; }
    bool isMouseInside() const { return mouseInside; }

    void paintEvent(QPaintEvent* event) override;

signals:
    void sendInformation(const QList<InformationNewsData>& list, const InformationNewsData& currentData);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadPen();
    void drawBackground(QPainter& p);
    void drawTextList(QPainter& p);
    int listedRows() const { return qMin(items.size(), maxRows); }

    bool mouseInside = false;
    int boxWidth = 250;
    int arrowWidth = 18;
    int arrowHeight = 10;
    int maxRows = 5;
    QList<InformationNewsData> items;
    QPen borderPen;
    QPen textPen;
    QFont font;
    int rowHeight = 0;
    int rowPadding = 6;
    QBrush listBrush;
    QBrush hoverBrush;
    QBrush outlineBrush;
    // The mouse over the window, kept from its events; (-1, -1) while it is elsewhere.
    QPoint mousePos{-1, -1};
};
