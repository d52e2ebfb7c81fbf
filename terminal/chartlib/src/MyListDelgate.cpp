#include <SarvikChartLib/MyListDelgate.h>

#include <SarvikChartLib/MyListModel.h>
#include <SarvikChartLib/MyListView.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QPainter>

MyListDelgate::MyListDelgate(QObject* parent) : QStyledItemDelegate(parent) { loadStyle(-1); }

void MyListDelgate::loadStyle(double rate)
{
    if (rate <= 0) rate = ScreensDpi::getInstance().getRealRate();
    m_font = QFont(QApplication::font().family());
    m_font.setFixedPitch(true);
    m_font.setPixelSize(rate < 1.5 ? 12 : 15);
    m_namePen = QPen(QColor(224, 224, 224), 1);
    m_selectedNamePen = QPen(QColor(255, 255, 255), 1);
    m_hoverBrush = QBrush(QColor(43, 92, 151, 153));
    m_selectedBrush = QBrush(QColor(38, 81, 135));
    m_codeFont = m_font;
    m_codeFont.setPixelSize(m_font.pixelSize() - 1);
    m_codePen = QPen(QColor(192, 192, 192), 1);
    m_badgeFont = m_codeFont;
    m_badgePen = QPen(QColor(255, 255, 255), 1);
}

QSize MyListDelgate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return index.isValid() ? QSize(option.rect.width(), 36) : QSize(-1, -1);
}

void MyListDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const int p = m_font.pixelSize();
    const int L = p + 3;
    const int y0 = opt.rect.top();
    const int x0 = opt.rect.left();
    const int w = opt.rect.width();
    const bool selected = opt.state & QStyle::State_Selected;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (selected)
        painter->fillRect(opt.rect, m_selectedBrush);
    else if (opt.state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, m_hoverBrush);

    // A light skin names its own colours on the list; the selected row stays white on blue.
    const auto* view = qobject_cast<const MyListView*>(opt.widget);
    QPen namePen = m_namePen;
    QPen codePen = m_codePen;
    if (view && view->nameColor().isValid()) namePen.setColor(view->nameColor());
    if (view && view->codeColor().isValid() && !selected) codePen.setColor(view->codeColor());

    painter->setFont(m_font);
    painter->setPen(selected ? m_selectedNamePen : namePen);
    painter->drawText(QRect(x0 + m_left, y0 + 3, w - m_left, L), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(MyListModel::NameRole).toString());
    painter->setFont(m_codeFont);
    painter->setPen(codePen);
    painter->drawText(QRect(x0 + m_left, y0 + 3 + L, w - m_left, L), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(MyListModel::CodeRole).toString());

    const QRectF badge(x0 + 1, y0 + 5, p + 3, p - 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(MyListModel::ColorRole).value<QColor>());
    painter->drawRoundedRect(badge, 1.5, 1.5);
    painter->setFont(m_badgeFont);
    painter->setPen(m_badgePen);
    painter->drawText(badge, Qt::AlignCenter, index.data(MyListModel::ShortNameRole).toString());
    painter->restore();
}
