#include "BlankColumnFill.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

BlankColumnFill::BlankColumnFill(QTableView* table, int column)
    : QObject(table), m_table(table), m_viewport(table->viewport()), m_column(column)
{
}

void BlankColumnFill::install(QTableView* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    // The filler follows the other columns; a drag of its own edge would only be undone.
    if (column >= 0 && column < header->count()) header->setSectionResizeMode(column, QHeaderView::Fixed);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* fill = table->findChild<BlankColumnFill*>(QString(), Qt::FindDirectChildrenOnly);
    if (!fill) {
        fill = new BlankColumnFill(table, column);
        table->viewport()->installEventFilter(fill);
        connect(header, &QHeaderView::sectionResized, fill, [fill](int logical) {
            if (logical != fill->m_column) fill->fit();
        });
        connect(header, &QHeaderView::sectionCountChanged, fill, &BlankColumnFill::fit);
    }
    fill->m_column = column;
    fill->fit();
}

bool BlankColumnFill::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport) fit();
    return QObject::eventFilter(watched, event);
}

void BlankColumnFill::fit()
{
    QHeaderView* header = m_table->horizontalHeader();
    if (m_fitting || m_column < 0 || m_column >= header->count() || header->isSectionHidden(m_column)) return;
    int used = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_column && !header->isSectionHidden(c)) used += header->sectionSize(c);
    int room = qMax(0, m_table->viewport()->width() - used);
    // The header gives a section no width between nothing and its minimum: a smaller room is
    // left to the header's own background rather than overflowed by the minimum.
    if (room < header->minimumSectionSize()) room = 0;
    if (header->sectionSize(m_column) == room) return;
    m_fitting = true;
    header->resizeSection(m_column, room);
    m_fitting = false;
}
