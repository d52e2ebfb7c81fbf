#include <SarvikLoglinDilog/CustomLogPopuDelgate.h>

#include <SharedGlobals/LTranslater.h>

#include <QPainter>

namespace {
const QColor kHoverBackground(0x2e, 0x50, 0x7b);
} // namespace

CustomLogPopuDelgate::CustomLogPopuDelgate(CustomLogPopuModel::Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_textPen(QColor(25, 25, 25), 1), m_deletePen(QColor(255, 74, 74), 1)
{
    m_font.setStyleHint(QFont::Monospace);
    m_font.setFixedPitch(true);
    m_font.setPixelSize(12);
}

void CustomLogPopuDelgate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return;
    painter->save();
    painter->setFont(m_font);
    // The row under the mouse stands out, as in every list of the skin.
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, kHoverBackground);
    // The skin gives the list a dark background: the text takes the list's own (light) text
    // colour, which the fixed near-black pen could not be read on.
    const QPen textPen(option.palette.color(QPalette::Text), m_textPen.widthF());
    QRect rect = option.rect;
    rect.setLeft(rect.left() + m_left);
    const QVariant value = index.data(Qt::UserRole);
    if (m_kind == CustomLogPopuModel::AccountList) {
        const LoginUserData user = value.value<LoginUserData>();
        painter->setPen(textPen);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, user.number);
        painter->setPen(m_deletePen);
        const QRect mark(option.rect.right() - 14, option.rect.top(), 20, option.rect.height());
        painter->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("X"));
    } else {
        const ReceiveAreaInfoData area = value.value<ReceiveAreaInfoData>();
        painter->setPen(textPen);
        const bool english = LTranslater::lg == 1;
        QString name = english ? area.tax_name_us : area.tax_name;
        // A service that names its areas only under "area_name" still shows the region.
        if (name.isEmpty()) name = english ? area.area_name_us : area.area_name;
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("%1(%2)").arg(name, area.area_country_code));
    }
    painter->restore();
}

QSize CustomLogPopuDelgate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return QSize(-1, -1);
    return QSize(option.rect.width(), 24);
}
