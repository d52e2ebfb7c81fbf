#include "LoanStockTableView.h"

#include "ArrowDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

LoanStockTableView::LoanStockTableView(QWidget* parent) : QTableView(parent)
{
    setMouseTracking(true);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalScrollBar()->setObjectName(QStringLiteral("myLineBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("myLineBar"));
}

void LoanStockTableView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = indexAt(event->pos()).row();
    if (row != m_hoverRow) {
        m_hoverRow = row;
        if (auto* delegate = qobject_cast<ArrowDelegate*>(itemDelegate())) delegate->hoverRow = row;
        viewport()->update();
    }
    QTableView::mouseMoveEvent(event);
}

void LoanStockTableView::keyPressEvent(QKeyEvent* event)
{
    // The keyboard does not move the current row here; Enter chooses it.
    if (isHidden() || !hasFocus()) return;
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) emit sigInderEnter(currentIndex());
}

void LoanStockTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    emit sigListLeaved();
}

void LoanStockTableView::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
}
