#include "bottom/BottomLinkIcon.h"

#include <SharedGlobals/LTranslater.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

BottomLinkIcon::BottomLinkIcon(QWidget* parent)
    : QWidget(parent), m_iconLabel(new QLabel(this)), m_textLabel(new QLabel(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_iconLabel->setText(QStringLiteral("●"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 1, 10, 1);
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_textLabel, 0, Qt::AlignVCenter);
    setLinkState(LTranslater::getTranstext(192));
}

void BottomLinkIcon::setLinkState(const QString& text)
{
    const bool down = text == LTranslater::getTranstext(191);
    const bool up = text == LTranslater::getTranstext(192);
    if (down) {
        m_textLabel->setStyleSheet(QStringLiteral("color:#ff9900"));
        m_iconLabel->setStyleSheet(QStringLiteral("color:#ff9900"));
    } else if (up) {
        m_textLabel->setStyleSheet(QStringLiteral("color:#b9b9b9"));
        m_iconLabel->setStyleSheet(QStringLiteral("color:#0fc351"));
    }
    m_textLabel->setText(text);
    m_textLabel->adjustSize();
}

QString BottomLinkIcon::linkText() const
{
    return m_textLabel->text();
}

void BottomLinkIcon::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit sigClicked();
}

void BottomLinkIcon::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
