#include "MentTableView.h"

#include "MentDelagate.h"
#include "MentModel.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

MentTableView::MentTableView(QWidget* parent) : QTableView(parent)
{
    initView();
}

void MentTableView::initView()
{
    setMouseTracking(true);
    setShowGrid(true);
    // One line a row: a long (English) name is cut with an ellipsis, not wrapped into a second
    // line that the row height cuts off.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    horizontalHeader()->setObjectName(QStringLiteral("MentHeaderview"));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &MentTableView::slotSectionClicked,
            Qt::UniqueConnection);
}

void MentTableView::setMentModel(MentModel* model)
{
    mentModel = model;
    setModel(model);
    const int widths[] = {70, 120, 70, 70, 70};
    for (int c = 0; c < 5; ++c) setColumnWidth(c, widths[c]);
}

void MentTableView::setMentDelegate(MentDelagate* delegate)
{
    mentDelegate = delegate;
    setItemDelegate(delegate);
}

void MentTableView::resetSort()
{
    sortedColumn = -1;
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void MentTableView::slotSectionClicked(int section)
{
    sortedColumn = section;
    if (section == 4 && mentModel && mentModel->rowCount() > 0) {
        const int exchange = mentModel->list().first().exchange;
        if (exchange >= 9 && exchange <= 12) return;
    }
    emit sigUnSub();
    if (section == 2) emit sigSort(QStringLiteral("CLOSEPX"));
    else if (section == 3) emit sigSort(QStringLiteral("RISEANDFALLRATE"));
    else {
        if (mentModel) mentModel->sort(section, horizontalHeader()->sortIndicatorOrder());
        emit sigSortSub();
    }
}

void MentTableView::repaintRow(int row)
{
    if (!mentModel || row < 0) return;
    for (int c = 4; c >= 0; --c) update(mentModel->index(row, c));
}

void MentTableView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->pos().y());
    if (row != hoverRow) {
        if (mentModel) mentModel->setHoverRow(row);
        repaintRow(hoverRow);
        repaintRow(row);
        hoverRow = row;
    }
    QTableView::mouseMoveEvent(event);
}

void MentTableView::leaveEvent(QEvent* event)
{
    if (mentModel) mentModel->setHoverRow(-1);
    repaintRow(hoverRow);
    hoverRow = -1;
    QTableView::leaveEvent(event);
}

void MentTableView::reLoaddpi()
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    const double rate = dpi.getRealRate();
    for (int c : {0, 2, 3, 4}) setColumnWidth(c, int(70 * rate));
    setColumnWidth(1, int(120 * rate));
    horizontalHeader()->setStyleSheet(QStringLiteral("font-size:%1px").arg(dpi.getFontsize()));
    if (mentDelegate) mentDelegate->setFontPixelSize(dpi.getFontsize());
    if (mentModel) mentModel->setFontPixelSize(dpi.getFontsize());
}
