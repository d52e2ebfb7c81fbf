#include <SarvikLoglinDilog/CustomLogPopuDelgate.h>

#include <SharedGlobals/LTranslater.h>

#include <QPainter>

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
    QRect rect = option.rect;
    rect.setLeft(rect.left() + m_left);
    const QVariant value = index.data(Qt::UserRole);
    if (m_kind == CustomLogPopuModel::AccountList) {
        const LoginUserData user = value.value<LoginUserData>();
        painter->setPen(m_textPen);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, user.number);
        painter->setPen(m_deletePen);
        const QRect mark(option.rect.right() - 14, option.rect.top(), 20, option.rect.height());
        painter->drawText(mark, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("X"));
    } else {
        const ReceiveAreaInfoData area = value.value<ReceiveAreaInfoData>();
        painter->setPen(m_textPen);
        const QString name = LTranslater::lg == 1 ? area.tax_name_us : area.tax_name;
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
