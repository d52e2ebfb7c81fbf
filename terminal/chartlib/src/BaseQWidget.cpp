#include <SarvikChartLib/BaseQWidget.h>

#include <SarvikChartLib/Border.h>

#include "StylePaint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

BaseQWidget::BaseQWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_titleBorder = new Border(this);
    m_titleBorder->setMinimumHeight(30);
    m_titleBorder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setFixedWidth(20);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::close);

    auto* strip = new QHBoxLayout(m_titleBorder);
    strip->setContentsMargins(10, 0, 5, 0);
    strip->addWidget(m_iconLabel);
    strip->addWidget(m_titleLabel);
    strip->addStretch();
    strip->addWidget(m_closeBtn);

    m_vLayout = new QVBoxLayout;
    m_vLayout->setContentsMargins(1, 1, 1, 0);
    m_vLayout->setSpacing(0);
    m_vLayout->addWidget(m_titleBorder, 32);
    m_vLayout->addStretch(0);
    setLayout(m_vLayout);
}

void BaseQWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (QRect(0, 0, m_titleBorder->width(), m_titleBorder->height()).contains(event->pos())) {
            m_dragOffset = event->pos();
            m_dragging = true;
        }
    }
    QWidget::mousePressEvent(event);
}

void BaseQWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void BaseQWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void BaseQWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    StylePaint::background(this);
}

void BaseQWidget::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
