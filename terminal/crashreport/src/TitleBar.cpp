#include "TitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

TitleBar::TitleBar(const QString& title, const QString& closeTip, QWidget* parent) : QWidget(parent)
{
    // The style sheet's background for this plain widget subclass.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(30);
    m_iconLb = new QLabel(this);
    m_iconLb->setObjectName(QStringLiteral("titleLb"));
    m_iconLb->setFixedSize(20, 20);
    m_iconLb->setScaledContents(true);
    m_iconLb->setPixmap(QPixmap(QStringLiteral(":/CrashReporter/App.ico")));
    m_titleLb = new QLabel(title, this);
    m_titleLb->setObjectName(QStringLiteral("titleLb"));
    m_closeBtn = new QPushButton(QStringLiteral("\u00d7"), this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setFixedSize(27, 30);
    m_closeBtn->setToolTip(closeTip);
    // For the mouse: Escape closes the window, and Tab goes between its buttons only.
    m_closeBtn->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    layout->addWidget(m_iconLb);
    layout->addSpacing(5);
    layout->addWidget(m_titleLb);
    layout->addWidget(m_closeBtn, 0, Qt::AlignRight);
    layout->setContentsMargins(5, 0, 0, 0);

    connect(m_closeBtn, &QPushButton::clicked, this, &TitleBar::onClicked);
}

void TitleBar::onClicked()
{
    if (sender() != m_closeBtn) return;
    QWidget* top = window();
    if (top && top->isWindow()) top->close();
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    m_last = event->globalPos();
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint now = event->globalPos();
    if (QWidget* p = parentWidget()) p->move(p->pos() + (now - m_last));
    m_last = now;
    QWidget::mouseMoveEvent(event);
}
