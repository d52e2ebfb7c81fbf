#include <SarvikChartLib/CustomTable.h>

#include <SarvikChartLib/NoFocusDelegate.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <set>

namespace {
const QColor kHover(37, 58, 84);
const QColor kRestore(29, 31, 36);
const QColor kLeft(30, 35, 45);
} // namespace

CustomTable::CustomTable(QWidget* parent) : QTableWidget(parent)
{
    installEventFilter(this);
    setMouseTracking(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* delegate = new NoFocusDelegate;
    delegate->setParent(this);
    setItemDelegate(delegate);
    connect(this, &QTableWidget::cellEntered, this, &CustomTable::onCellEntered);
    horizontalHeader()->setObjectName(QStringLiteral("NewTardeHeader"));
    horizontalScrollBar()->setObjectName(QStringLiteral("OperationStockBar"));
    verticalScrollBar()->setObjectName(QStringLiteral("OperationStockBar"));
    setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize()));
}

void CustomTable::applyHeaderSize()
{
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setFixedHeight(ScreensDpi::getInstance().getFontsize() + 18);
    header->setMinimumSectionSize(80);
}

void CustomTable::setHeader(const QStringList& labels)
{
    setColumnCount(labels.size());
    setHorizontalHeaderLabels(labels);
    applyHeaderSize();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CustomTable::tablteSortColunm,
            Qt::UniqueConnection);
}

void CustomTable::ReSetSize()
{
    horizontalHeader()->setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize()));
    applyHeaderSize();
}

void CustomTable::setColumnHeaderAlignment(int column, Qt::Alignment alignment)
{
    model()->setHeaderData(column, Qt::Horizontal, QVariant::fromValue(int(alignment | Qt::AlignVCenter)),
                           Qt::TextAlignmentRole);
}

void CustomTable::clearRow()
{
    clearContents();
    setRowCount(0);
}

int CustomTable::getCurrentRow() { return currentItem() ? currentRow() : -1; }

void CustomTable::removeCurrentRow()
{
    if (!currentItem()) return;
    removeRow(currentRow());
    setCurrentItem(nullptr);
}

Qt::SortOrder CustomTable::sortIndicatorOrder() const { return horizontalHeader()->sortIndicatorOrder(); }

QTableWidgetItem* CustomTable::getSelectedItem(int column)
{
    if (!currentItem()) return nullptr;
    return item(currentRow(), column);
}

QList<QTableWidgetItem*> CustomTable::getSelectedItems(int column)
{
    QList<QTableWidgetItem*> out;
    std::set<int> seen;
    for (QTableWidgetItem* selected : selectedItems()) {
        if (seen.insert(selected->row()).second) out.append(item(selected->row(), column));
    }
    return out;
}

void CustomTable::setSelectedItems(QTableWidgetItem* item)
{
    if (item) setCurrentIndex(indexFromItem(item));
}

void CustomTable::myUpdateGeometry() { updateGeometries(); }

void CustomTable::tablteSortColunm(int column)
{
    m_sortColumn = column;
    emit sigTableSort();
}

void CustomTable::SetRowColor(int row, const QColor& color)
{
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c)) it->setBackground(color);
}

void CustomTable::onCellEntered(int row, int column)
{
    if (item(m_hoverRow, 0)) SetRowColor(m_hoverRow, kRestore);
    QTableWidgetItem* entered = item(row, column);
    if (entered && !entered->isSelected()) SetRowColor(row, kHover);
    m_hoverRow = row;
}

void CustomTable::leaveEvent(QEvent* event)
{
    if (item(m_hoverRow, 0)) SetRowColor(m_hoverRow, kLeft);
    QTableWidget::leaveEvent(event);
}

void CustomTable::enterEvent(QEvent* event)
{
    if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    QTableWidget::enterEvent(event);
}

void CustomTable::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton) QAbstractItemView::mousePressEvent(event);
}

bool CustomTable::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QTableWidget::eventFilter(obj, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return QTableWidget::eventFilter(obj, event);
    switch (key->key()) {
    case Qt::Key_Escape: emit SigKeyESC(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit SigKeyEnter(); return true;
    case Qt::Key_Delete: emit SigKeyDelete(); return true;
    case Qt::Key_Left: emit sigKeyLeft(); return true;
    case Qt::Key_Right: emit sigKeyRight(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!hasFocus()) return true;
        break;
    default: break;
    }
    return QTableWidget::eventFilter(obj, event);
}
