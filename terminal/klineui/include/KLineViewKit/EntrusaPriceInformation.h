#pragma once

#include <KLineViewKit/EntrustRecords.h>
#include <KLineViewKit/KLineViewKitExport.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QWidget>

// Frameless popup, kept on top, listing the single orders queued at one price level in a
// paged grid of 10 columns (5 rows collapsed, 20 expanded); movable by dragging.
// GUI thread.
class KLINEVIEWKIT_API EntrusaPriceInformation : public QWidget {
    Q_OBJECT
public:
    explicit EntrusaPriceInformation(QWidget* parent = nullptr);
    ~EntrusaPriceInformation() override;

    void setTitle(const QPoint& pos, const EntrustPriceTitle& title);
    void setData(const QList<QString>& list);
    void customClose();

    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    bool isExpanded() const { return expanded; }

signals:
    void sendClose();
    void pressedPrice(QString price);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadPen();
    void drawBackground(QPainter& p);
    void drawTitle(QPainter& p);
    void drawData(QPainter& p);
    void calculatePage();
    void pageUp();
    void pageDown();
    QList<QString> getShowList();
    int rowsPerPage() const { return expanded ? expandedRows : collapsedRows; }

    QPoint dragOrigin;
    QPoint dragPosition;
    bool dragging = false;
    QRect closeRect;
    QRect expandRect;
    int collapsedHeight = 0;
    int expandedHeight = 0;
    bool expanded = false;
    EntrustPriceTitle title;
    QList<QString> dataList;
    int rowHeight = 0;
    int titleHeight = 0;
    int expandedRows = 20;
    int collapsedRows = 5;
    int columnCount = 10;
    int margin = 2;
    int closeWidth = 24;
    int expandWidth = 24;
    int pageCount = 0;
    int currentPage = 1;
    int pageTextGap = 30;
    QPen greenPen;
    QPen redPen;
    QPen dashPen;
    QPen titlePen;
    QFont font;
    QPen borderPen;
    QBrush titleBrush;
    QBrush backgroundBrush;
};
