#include "ElidedCellTips.h"

#include "AppTableBaseWidget.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QToolTip>

ElidedCellTips::ElidedCellTips(QAbstractItemView* view, QHeaderView* header)
    : QObject(view), m_view(view), m_header(header)
{
}

void ElidedCellTips::install(QAbstractItemView* view, QHeaderView* header)
{
    // A wrapped name or order kind stands on two lines that the row's height cuts in half.
    if (auto* table = qobject_cast<QTableView*>(view)) table->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    auto* tips = new ElidedCellTips(view, header);
    view->viewport()->installEventFilter(tips);
    if (header) {
        header->setTextElideMode(Qt::ElideRight);
        header->viewport()->installEventFilter(tips);
    }
}

bool ElidedCellTips::isCut(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    option.rect = view->visualRect(index);
    option.text = index.data(Qt::DisplayRole).toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QVariant font = index.data(Qt::FontRole);
    option.font = font.isValid() ? font.value<QFont>() : view->font();
    option.fontMetrics = QFontMetrics(option.font);
    // The room the style gives the text (the skin's item padding taken off), less the margin
    // the item views leave on each side of it.
    const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) > room.width() - 2 * margin;
}

bool ElidedCellTips::isCut(const QHeaderView* header, int section)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    option.section = section;
    option.text = header->model()->headerData(section, header->orientation()).toString();
    option.orientation = header->orientation();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                  : QStyleOptionHeader::SortUp;
    // The label's room: the section less the skin's padding and the sort mark.
    const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    const int mark = header->isSortIndicatorShown()
                         ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
                         : 0;
    return QFontMetrics(header->font()).horizontalAdvance(option.text) > room.width() - mark;
}

bool ElidedCellTips::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    QRect place;
    bool cut = false;
    if (m_header && watched == m_header->viewport()) {
        const int section = m_header->logicalIndexAt(help->pos());
        if (section < 0 || m_view->model()->headerData(section, m_header->orientation(), Qt::ToolTipRole).isValid())
            return false;
        text = m_view->model()->headerData(section, m_header->orientation()).toString();
        place = QRect(m_header->sectionViewportPosition(section), 0, m_header->sectionSize(section),
                      m_header->height());
        cut = isCut(m_header, section);
    } else if (watched == m_view->viewport()) {
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
        text = index.data(Qt::DisplayRole).toString();
        place = m_view->visualRect(index);
        cut = isCut(m_view, index);
    } else {
        return false;
    }
    if (!cut || text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), AppTableBaseWidget::plainToolTip(text), static_cast<QWidget*>(watched), place);
    return true;
}
