#pragma once

#include "PaintInformation.h"

#include <SarvikBLL/StockSearch.h>

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <vector>

// One painted line of the quote table: three frozen cells, then the scrolled value cells.
// GUI thread.
class QPainter;

class PaintWidget : public QWidget {
    Q_OBJECT
public:
    PaintWidget(int rowHeight, int rowIndex, bool dragMode, QWidget* parent);
    ~PaintWidget() override;

    void setPaintInfo(PaintCells& list, int exchange);
    void setSelected(bool on);
    void setOffset(int x);
    void setColumnWidths(const QList<int>& widths);
    void setFontHeight(int rowHeight);
    bool markName(const QString& code, int exchange, bool watched);
    void setDropMark(bool shown, bool bottom);
    void clearFlash();
    QString code() const;
    int exchange() const { return m_exchange; }
    void setDragMode(bool on) { dragMode = on; }
    bool isSelectedRow() const;
    int rowNumber() const;
    const PaintCells& paintCells() const { return cells; }
    int horizontalOffset() const { return offset; }
    bool flashActive() const { return flashTimer.isActive(); }
    bool dropMarkVisible() const { return dropMarkShown; }
    bool dropMarkAtBottom() const { return dropMarkBottom; }

    // Shared by every row of every strip (GUI thread only).
    static int selectedMarketRow;
    static int selectedDragRow;
    static int pressY;
    static int dragOffset;
    static int& selectionOf(bool dragMode) { return dragMode ? selectedDragRow : selectedMarketRow; }
    bool isDragMode() const { return dragMode; }

signals:
    void sigMouclick(StockSearch stock);
    void SigClearClicked(int index);
    void SigStockChange(StockSearch stock);
    void SigRightPress(QString code, int exchange, QPoint globalPos, int rowNumber);
    void sigPtime();
    void sigmousemove(int offset);
    void sigPoschange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct StaticCell {
        QString text;
        QStaticText layout;
        QSizeF size;
        int fontSerial = -1;
    };

    StockSearch lookUp() const;
    void drawCellText(QPainter& painter, std::size_t index, const QRect& r, const PaintInformation& c, const QString& text);

    QRect nameRect;
    QRect markRect;
    QTimer flashTimer;
    PaintCells cells;
    QFont rowFont;
    std::vector<StaticCell> staticCells;
    int fontSerial = 0;
    QString elidedSource, elidedName;
    int elidedWidth = -1;
    QFont elidedFont;
    bool pressed = false;
    bool hovered = false;
    bool dragMode = false;
    bool dropMarkShown = false;
    bool dropMarkBottom = false;
    int offset = 0;
    int m_exchange = 0;
    int rowIndex = 0;
    int m_rowHeight = 0;
};
