#include "RelatedTableView.h"

#include "RelatedDelagate.h"
#include "RelatedModel.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

RelatedTableView::RelatedTableView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("RelatedTableview"));
    setMouseTracking(true);
}

void RelatedTableView::applySizes()
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    const QString font = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());
    const int headerHeight = int(rate * 24);
    horizontalHeader()->setStyleSheet(font);
    horizontalHeader()->setFixedHeight(headerHeight);
    if (model())
        for (int c = 0; c < model()->columnCount(); ++c) {
            const bool wide = c == 1 || c == 11 || c == 15 || c == 16;
            setColumnWidth(c, int(rate * (wide ? 120 : 80)));
        }
    if (frozen) {
        frozen->horizontalHeader()->setStyleSheet(font);
        frozen->horizontalHeader()->setFixedHeight(headerHeight);
        for (int c = 0; c < frozenColumns; ++c) frozen->setColumnWidth(c, columnWidth(c));
        updateFrozenTableGeometry();
    }
}

void RelatedTableView::initView()
{
    setShowGrid(false);
    // Names and kinds stay on one line; rows keep the default height the panel counts with.
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    horizontalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    verticalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    verticalHeader()->hide();
    QHeaderView* header = horizontalHeader();
    header->setObjectName(QStringLiteral("RelatedHeaderview"));
    header->setStretchLastSection(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    initFrozenView();

    frozen->viewport()->setMouseTracking(true);
    frozen->viewport()->installEventFilter(this);
    frozen->setModel(model());
    frozen->setItemDelegate(itemDelegate());
    frozen->setSelectionModel(selectionModel());
    frozen->verticalHeader()->hide();
    if (model())
        for (int c = frozenColumns; c < model()->columnCount(); ++c) frozen->setColumnHidden(c, true);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->horizontalHeader()->setObjectName(QStringLiteral("RelatedHeaderview"));
    frozen->setShowGrid(false);
    frozen->setWordWrap(false);
    frozen->setEditTriggers(NoEditTriggers);
    frozen->setSelectionBehavior(SelectRows);
    frozen->setSelectionMode(SingleSelection);
    frozen->setVerticalScrollMode(verticalScrollMode());
    frozen->show();
    applySizes();
}

void RelatedTableView::initFrozenView()
{
    frozen = new QTableView(this);
    frozen->setObjectName(QStringLiteral("RelatedTableview"));
    viewport()->stackUnder(frozen);
    connect(verticalHeader(), &QHeaderView::sectionResized, frozen,
            [this](int section, int, int size) { frozen->setRowHeight(section, size); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
}

void RelatedTableView::reLoaddpi()
{
    applySizes();
    const int px = ScreensDpi::getInstance().getFontsize();
    if (auto* d = qobject_cast<RelatedDelagate*>(itemDelegate())) {
        QFont f = d->getFont();
        f.setPixelSize(px);
        d->setFont(f);
    }
    if (auto* m = qobject_cast<RelatedModel*>(model())) {
        QFont f = m->getFont();
        f.setPixelSize(px);
        m->setFont(f);
    }
    viewport()->update();
    if (frozen) frozen->viewport()->update();
}

void RelatedTableView::updateFrozenTableGeometry()
{
    if (!frozen) return;
    int width = 0;
    for (int c = 0; c < frozenColumns; ++c) width += columnWidth(c);
    frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                        horizontalHeader()->height() + viewport()->height());
}

void RelatedTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

void RelatedTableView::scrollTo(const QModelIndex& index, ScrollHint hint) { QTableView::scrollTo(index, hint); }

void RelatedTableView::repaintRow(int row)
{
    if (row < 0 || !model() || row >= model()->rowCount()) return;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        const QModelIndex i = model()->index(row, c);
        update(i);
        if (frozen && c < frozenColumns) frozen->update(i);
    }
}

void RelatedTableView::setHover(int row)
{
    if (row == hoverRow) return;
    if (auto* m = qobject_cast<RelatedModel*>(model())) m->setHoverRow(row);
    const int old = hoverRow;
    hoverRow = row;
    repaintRow(old);
    repaintRow(row);
}

void RelatedTableView::mouseMoveEvent(QMouseEvent* event)
{
    setHover(rowAt(event->pos().y()));
    QTableView::mouseMoveEvent(event);
}

void RelatedTableView::leaveEvent(QEvent* event)
{
    setHover(-1);
    QTableView::leaveEvent(event);
}

bool RelatedTableView::eventFilter(QObject* object, QEvent* event)
{
    if (frozen && object == frozen->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // Same rows in both views: the frozen viewport's y is this table's viewport y.
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::Leave) {
            leaveEvent(event);
            return true;
        }
    }
    return QTableView::eventFilter(object, event);
}
