#include <SarvikLoglinDilog/LinkComboboxItem.h>

#include <QGridLayout>
#include <QLabel>

LinkComboboxItem::LinkComboboxItem()
{
    m_left = new QLabel(this);
    m_middle = new QLabel(this);
    m_right = new QLabel(this);
    for (QLabel* l : {m_left, m_middle, m_right}) l->setObjectName(QStringLiteral("black14Lb"));
    m_left->setContentsMargins(4, 0, 0, 0);
    m_middle->setAlignment(Qt::AlignLeft);
    m_right->setContentsMargins(0, 0, 4, 0);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(20);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_left, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_middle, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_right, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
}

void LinkComboboxItem::setTexts(const QString& left, const QString& middle, const QString& right,
                                const QString& linkName)
{
    m_left->setText(left);
    m_middle->setText(middle);
    m_right->setText(right);
    m_linkName = linkName;
}

void LinkComboboxItem::mouseReleaseEvent(QMouseEvent*)
{
    emit showTest(m_linkName, m_middle->text());
}
