#pragma once

#include "DealTextCache.h"

#include <SarvikBLL/ShowData.h>

#include <QMetaObject>
#include <QPen>
#include <QVector>
#include <QWidget>

class DealDetailChannel;
class QPainter;

// The paged full-screen deal list: five side-by-side columns of one page of the day's deals,
// paged with the keys and the wheel. It asks the deal strip's channel for pages and never
// subscribes. GUI thread.
class DealDetailTableWidget : public QWidget {
    Q_OBJECT
public:
    DealDetailTableWidget();

    void setChannel(DealDetailChannel* channel);
    void releaseChannel();
    void loadPage();
    void requestPage(int start, int count);

    // Read by the tests.
    int getStart() const { return start; }
    int getPageSize() const { return pageSize; }
    int getTotal() const { return total; }
    int getRowsPerColumn() const { return rowsPerColumn; }
    const QVector<ShowData>& getRows() const { return rows; }

public slots:
    void onDealChanged();
    void onFullScreenData(const QVector<ShowData>& delivered);

signals:
    void sigDealStock(const QString& code, int exchange, DEAL_TYPE type);
    void sigReload(int start, int count, bool fullScreen);
    void closeWidget();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawRow(QPainter& painter, const QRect& cell, const ShowData& row);

    int columnWidth = 0;
    int rowHeight = 21;
    int columnCount = 5;
    int rowsPerColumn = 0;
    int total = 0;
    int pageSize = 0;
    int start = -1;
    bool firstPaint = true;
    int pageAction = 3;
    QPen pen;
    // The 12-pixel font of every text and the texts laid out in it.
    QFont font;
    DealTextCache texts;
    QVector<ShowData> rows;
    DealDetailChannel* channel = nullptr;
    QMetaObject::Connection connections[4];
    // One page request at a time; a newer one waits here and supersedes the answer in flight.
    bool requestPending = false;
    bool hasQueued = false;
    int queuedStart = 0;
    int queuedCount = 0;
    // The request in flight: its count, and whether it reaches one deal past the first page.
    int askedCount = 0;
    bool askedExtra = false;
};
