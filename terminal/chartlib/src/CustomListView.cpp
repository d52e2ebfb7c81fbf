#include <SarvikChartLib/CustomListView.h>

#include <QMouseEvent>

CustomListView::CustomListView(QWidget* parent) : QListView(parent) { setFocusPolicy(Qt::NoFocus); }

void CustomListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (model) connect(model, &QAbstractItemModel::modelReset, this, &CustomListView::updataSize);
}

void CustomListView::updataSize()
{
    if (m_maxRow <= 0 || !model()) return;
    const int n = model()->rowCount();
    // The rows shown fill the view inside the frame: a height of the rows alone cuts the last
    // one by the frame and scrolls a list that fits.
    const QMargins margins = viewportMargins();
    setFixedHeight(n > 0 ? sizeHintForRow(0) * std::min(n, m_maxRow) + 2 * frameWidth() + margins.top() + margins.bottom()
                         : 0);
    raise();
}

void CustomListView::mouseReleaseEvent(QMouseEvent* event)
{
    emit sigReleased(event->pos(), geometry());
    QListView::mouseReleaseEvent(event);
}

void CustomListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    emit sendCurrentChanged(current, previous);
}
