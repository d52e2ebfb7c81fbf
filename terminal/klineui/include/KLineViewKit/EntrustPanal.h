#pragma once

#include <KLineViewKit/EntrustRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QFont>
#include <QList>
#include <QPen>
#include <QWidget>

// An order book as a price ladder: sell levels above the middle line, buy levels below, in
// as many 220-pixel columns as fit. A left click on a level's marker raises pressedPrice.
// GUI thread.
class KLINEVIEWKIT_API EntrustPanal : public QWidget {
    Q_OBJECT
public:
    explicit EntrustPanal(QWidget* parent = nullptr);
    ~EntrustPanal() override;

    void setData(const EntrustDataArg& data, bool resetPosition);

signals:
    void pressedPrice(QPoint point, EntrustPriceTitle tile);
    void closePrice();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadPen();
    void drawTitle(QPainter& p);
    void drawData(QPainter& p);
    void drawLevel(QPainter& p, int x0, int y, int index, const EntrustData& e, int sideText);
    void pageUp();
    void pageDown();

    int firstLevel = 0;
    int rowsPerHalf = 0;
    EntrustDataArg entrustData;
    QString markText;
    int middleY = 0;
    int columnCount = 0;
    int columnWidth = 220;
    int leftMargin = 2;
    int numberWidth = 28;
    int priceWidth = 44;
    int markWidth = 0;
    int textWidth = 0;
    int rightMargin = 0;
    int rowHeight = 0;
    int titleHeight = 0;
    int rowPadding = 4;
    QList<mapEntrust> clickAreas;
    QPen titlePen;
    QPen numberPen;
    QPen markPen;
    QPen greenPen;
    QPen redPen;
    QPen linePen;
    QPen whitePen;
    QPen middlePen;
    QFont dataFont;
    QFont titleFont;
    QFont markFont;
};
