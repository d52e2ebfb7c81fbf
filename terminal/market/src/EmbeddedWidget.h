#pragma once

#include "PaintInformation.h"

#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

class PaintWidget;

// The body of the quote table: one painted row widget per visible line. GUI thread.
class EmbeddedWidget : public QWidget {
    Q_OBJECT
public:
    EmbeddedWidget(int rowHeight, QWidget* parent);
    ~EmbeddedWidget() override;

    void ensureRowCount(int n);
    void removeRowsFrom(int first);
    void applyPaintInfo(PaintRowMap& map);
    void setOffset(int x);
    void setColumnWidths(const QList<int>& widths);
    void setRowHeight(int h);
    void setDragMode(bool on);
    void markName(const QString& code, int exchange, bool watched);
    void selectPrevious();
    void selectNext();
    // Makes row `index` the keyboard's current and highlighted row; out of range clears it.
    void selectRow(int index);
    // A new list: no row of it is highlighted or current until the user picks one.
    void clearSelection();
    StockSearch currentStock() const;
    StockSearch firstStock() const;
    void currentCode(QString& code, int& exchange) const;
    void clearDropMark();

    int rowCount() const { return rows.size(); }
    PaintWidget* row(int i) const { return rows.value(i); }
    int currentRow() const { return current; }
    bool isDragMode() const { return dragMode; }
    void setCurrentRow(int index) { current = index; }
    int getDropTarget() const { return dropTarget; }

signals:
    void sigMouclick(StockSearch stock);
    void SigStockChange(StockSearch stock);
    void SigRightPress(QString code, int exchange, QPoint globalPos, int rowNumber);
    void sigMouseMove(int target);
    void sigPoschange(int dropTarget, int exchange, QString code);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onRowClearClicked(int index);
    void onDragStep(int index, int k);
    void onDrop();
    StockSearch lookUpRow(int i) const;

    QList<PaintWidget*> rows;
    int rowHeight;
    // What every row paints with: a row made later (a longer block) takes them too, or it
    // would draw the unscrolled columns under a scrolled header.
    int offset = 0;
    QList<int> columnWidths;
    bool widthsSet = false;
    int current = -1;
    int dropTarget = 0;
    bool dragMode = false;
    QString clickedCode;
    // No instrument clicked yet: a drop then names none (-1) and the table sends nothing.
    int clickedExchange = -1;
};
