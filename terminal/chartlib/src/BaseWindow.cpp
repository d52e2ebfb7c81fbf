#include <SarvikChartLib/BaseWindow.h>

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/FramelessHelper.h>

#include "FramelessSetup.h"
#include "StylePaint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>

#include <cmath>

int BaseWindow::titltHeight = 32;

BaseWindow::BaseWindow(QWidget* parent) : QWidget(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/Images/App.ico")));
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* titleLayout = new QHBoxLayout;
    titleLayout->setContentsMargins(5, 1, 1, 1);
    titleLayout->setSpacing(1);
    resize(size());

    m_titleBorder = new Border(this);
    m_titleBorder->setFixedHeight(titltHeight);
    m_titleBorder->setObjectName(QStringLiteral("titleBd"));

    m_logoLabel = new QLabel(this);
    m_logoLabel->setFixedSize(174, 32);
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/Images/logo.png")));
    titleLayout->addWidget(m_logoLabel);

    m_titleLabel = new QLabel(QStringLiteral("title"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLb"));
    QFont font = m_titleLabel->font();
    font.setPixelSize(16);
    m_titleLabel->setFont(font);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The title takes what the logo and buttons leave; it never pushes over them.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    titleLayout->addWidget(m_titleLabel);

    auto makeButton = [this, titleLayout](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        titleLayout->addWidget(b);
        return b;
    };
    m_minBtn = makeButton("minBtn");
    m_maxBtn = new QPushButton(this);
    m_maxBtn->setObjectName(QStringLiteral("smallmaximizeButton"));
    m_maxBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_maxBtn->setProperty("maximizeProperty", QStringLiteral("maximize"));
    titleLayout->addWidget(m_maxBtn);
    m_closeBtn = makeButton("closeBtn");

    m_titleBorder->setLayout(titleLayout);

    m_mainLayout = new QGridLayout;
    m_mainLayout->setContentsMargins(5, 5, 5, 5);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addWidget(m_titleBorder, 0, 0);
    setLayout(m_mainLayout);

    m_helper = FramelessSetup::attach(this, titltHeight);

    connect(m_minBtn, &QPushButton::clicked, this, &BaseWindow::onMin);
    connect(m_maxBtn, &QPushButton::clicked, this, &BaseWindow::onMaxSize);
    connect(m_closeBtn, &QPushButton::clicked, this, [this] { onClose(); });
}

void BaseWindow::setContentWidget(QWidget* widget)
{
    if (!widget) return;
    m_contentWidget = widget;
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_mainLayout->addWidget(widget, 1, 0);
}

void BaseWindow::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
    fitTitle();
}
void BaseWindow::hideMin() { m_minBtn->hide(); }
void BaseWindow::hideMax() { m_maxBtn->hide(); }

void BaseWindow::hideMinAndMax()
{
    m_minBtn->hide();
    m_maxBtn->hide();
    fitTitle();
}

// A narrow window shows its title rather than the logo: the logo goes only when the title would
// not fit beside it.
void BaseWindow::fitTitle()
{
    const QMargins margins = m_titleBorder->layout()->contentsMargins();
    const int spacing = m_titleBorder->layout()->spacing();
    int room = width() - m_mainLayout->contentsMargins().left() - m_mainLayout->contentsMargins().right() -
               margins.left() - margins.right();
    for (QPushButton* b : {m_minBtn, m_maxBtn, m_closeBtn}) {
        if (!b->isHidden()) room -= b->sizeHint().width() + spacing;
    }
    const int title = m_titleLabel->fontMetrics().horizontalAdvance(m_titleLabel->text());
    m_logoLabel->setVisible(room - m_logoLabel->width() - spacing >= title);
}

void BaseWindow::setAllowUserResizable(bool allow) { m_helper->setWidgetResizable(allow); }

void BaseWindow::paintEvent(QPaintEvent*)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    body.addRect(5, 5, width() - 10, height() - 10);
    painter.fillPath(body, opt.palette.window());

    // Five one-pixel rings fading outwards make the shadow in the margin.
    for (int i = 0; i < 5; ++i) {
        QPainterPath ring;
        ring.setFillRule(Qt::WindingFill);
        ring.addRoundedRect(5 - i, 5 - i, width() - 10 + 2 * i, height() - 10 + 2 * i, 3, 3);
        QColor c(0, 0, 0, static_cast<int>(150 - std::sqrt(static_cast<double>(2 * i)) * 50));
        painter.setPen(QPen(c, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}

void BaseWindow::resizeEvent(QResizeEvent*) { fitTitle(); }

void BaseWindow::onClose()
{
    close();
    emit sendClose();
}

void BaseWindow::onMin() { showMinimized(); }

void BaseWindow::applyMaxState(bool maximized)
{
    m_maxBtn->setProperty("maximizeProperty", maximized ? QStringLiteral("maximize") : QStringLiteral("restore"));
    StylePaint::repolish(m_maxBtn);
    m_helper->setWidgetMovable(!maximized);
    m_helper->setWidgetResizable(!maximized);
}

void BaseWindow::onMaxSize()
{
    if (isMaximized()) {
        applyMaxState(false);
        showNormal();
    } else {
        applyMaxState(true);
        showMaximized();
    }
}

void BaseWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyMaxState(isMaximized());
}

void BaseWindow::calContentSize() {}
