#include "EmbeddedWidget.h"

#include "PaintWidget.h"

#include <SarvikBLL/StockSearchCache.h>

#include <QResizeEvent>

EmbeddedWidget::EmbeddedWidget(int height, QWidget* parent) : QWidget(parent), rowHeight(height)
{
}

EmbeddedWidget::~EmbeddedWidget() = default;

void EmbeddedWidget::ensureRowCount(int n)
{
    rows.reserve(n);
    for (int i = rows.size(); i < n; ++i) {
        auto* r = new PaintWidget(rowHeight, i, dragMode, this);
        rows.append(r);
        connect(r, &PaintWidget::SigClearClicked, this, &EmbeddedWidget::onRowClearClicked);
        connect(r, &PaintWidget::SigStockChange, this, &EmbeddedWidget::SigStockChange);
        connect(r, &PaintWidget::sigMouclick, this, [this](StockSearch s) {
            clickedCode = s.code;
            clickedExchange = s.exchange;
            emit sigMouclick(s);
        });
        connect(r, &PaintWidget::SigRightPress, this, &EmbeddedWidget::SigRightPress);
        connect(r, &PaintWidget::sigmousemove, this, [this, i](int k) { onDragStep(i, k); });
        connect(r, &PaintWidget::sigPoschange, this, &EmbeddedWidget::onDrop);
        r->setGeometry(0, i * rowHeight, width(), rowHeight);
        r->setOffset(offset);
        if (widthsSet) r->setColumnWidths(columnWidths);
        r->show();
    }
}

void EmbeddedWidget::removeRowsFrom(int first)
{
    if (first < 0) first = 0;
    while (rows.size() > first) {
        PaintWidget* r = rows.takeLast();
        r->close();
    }
}

void EmbeddedWidget::applyPaintInfo(PaintRowMap& map)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        const int key = it.key();
        if (key < 0 || key >= rows.size() || it.value().second.isEmpty()) continue;
        rows[key]->setPaintInfo(it.value().second, it.value().first);
    }
}

void EmbeddedWidget::setOffset(int x)
{
    offset = x;
    for (PaintWidget* r : rows) r->setOffset(x);
}

void EmbeddedWidget::setColumnWidths(const QList<int>& widths)
{
    columnWidths = widths;
    widthsSet = true;
    for (PaintWidget* r : rows) r->setColumnWidths(widths);
}

void EmbeddedWidget::setRowHeight(int h)
{
    rowHeight = h;
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->setGeometry(0, i * h, width(), h);
        rows[i]->setFontHeight(h);
    }
    update();
}

void EmbeddedWidget::setDragMode(bool on)
{
    dragMode = on;
    for (PaintWidget* r : rows) r->setDragMode(on);
}

void EmbeddedWidget::markName(const QString& code, int exchange, bool watched)
{
    for (PaintWidget* r : rows)
        if (r->markName(code, exchange, watched)) return;
}

void EmbeddedWidget::onRowClearClicked(int index)
{
    if (current >= 0 && current < rows.size()) {
        PaintWidget::selectionOf(rows[current]->isDragMode()) = -1;
        rows[current]->update();
    }
    current = index;
}

void EmbeddedWidget::selectNext()
{
    if (current + 1 >= rows.size()) return;
    if (current >= 0) {
        PaintWidget::selectionOf(rows[current]->isDragMode()) = -1;
        rows[current]->update();
    }
    ++current;
    rows[current]->setSelected(true);
}

void EmbeddedWidget::selectPrevious()
{
    // Without a current row there is nothing to step back from.
    if (current < 1 || current >= rows.size()) return;
    PaintWidget::selectionOf(rows[current]->isDragMode()) = -1;
    rows[current]->update();
    --current;
    rows[current]->setSelected(true);
}

void EmbeddedWidget::selectRow(int index)
{
    if (current >= 0 && current < rows.size()) {
        PaintWidget::selectionOf(rows[current]->isDragMode()) = -1;
        rows[current]->update();
    }
    current = index >= 0 && index < rows.size() ? index : -1;
    if (current >= 0) rows[current]->setSelected(true);
}

void EmbeddedWidget::clearSelection()
{
    PaintWidget::selectedMarketRow = PaintWidget::selectedDragRow = -1;
    current = -1;
    for (PaintWidget* r : rows) r->update();
}

StockSearch EmbeddedWidget::lookUpRow(int i) const
{
    if (i < 0 || i >= rows.size()) return StockSearch();
    const PaintWidget* r = rows[i];
    if (r->exchange() == -1 || r->code().isEmpty()) return StockSearch();
    return StockSearchCache::getInstance()->quickGet(r->code(), r->exchange());
}

StockSearch EmbeddedWidget::currentStock() const
{
    return lookUpRow(current);
}

StockSearch EmbeddedWidget::firstStock() const
{
    return lookUpRow(0);
}

void EmbeddedWidget::currentCode(QString& code, int& exchange) const
{
    if (current < 0 || current >= rows.size()) {
        code.clear();
        exchange = -1;
        return;
    }
    code = rows[current]->code();
    exchange = rows[current]->exchange();
}

void EmbeddedWidget::clearDropMark()
{
    const int n = rows.size();
    if (dropTarget == -1 && n > 0)
        rows[0]->setDropMark(false, true);
    else if (dropTarget >= 0 && dropTarget < n)
        rows[dropTarget]->setDropMark(false, true);
}

void EmbeddedWidget::onDragStep(int i, int k)
{
    const int t = i + k;
    const int n = rows.size();
    if (t >= 0 && t < n - 1) {
        if (t != dropTarget) {
            clearDropMark();
            dropTarget = t;
            rows[t]->setDropMark(true, true);
        }
        return;
    }
    if (t < 0) {
        if (t == -1 && dropTarget != -1 && n > 0) {
            clearDropMark();
            dropTarget = -1;
            rows[0]->setDropMark(true, false);
        }
        emit sigMouseMove(t);
        return;
    }
    if (t == n - 1 && dropTarget != t) {
        clearDropMark();
        dropTarget = t;
        rows[t]->setDropMark(true, true);
    }
    emit sigMouseMove(t);
}

void EmbeddedWidget::onDrop()
{
    const int n = rows.size();
    if (dropTarget == -1 && n > 0)
        rows[0]->setDropMark(false, true);
    else if (dropTarget == n - 1 && n > 0)
        rows[n - 1]->setDropMark(false, true);
    else
        clearDropMark();
    emit sigPoschange(dropTarget, clickedExchange, clickedCode);
}

void EmbeddedWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < rows.size(); ++i) rows[i]->setGeometry(0, i * rowHeight, width(), rowHeight);
}
