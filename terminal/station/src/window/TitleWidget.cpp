#include "window/TitleWidget.h"

#include "window/WindowResources.h"

#include <SharedGlobals/LTranslater.h>

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

TitleWidget::TitleWidget(QWidget* parent)
    : FrameBaseWidget(parent, false)
    , m_pen(QColor(188, 200, 219), 1)
    , m_closeButton(new QPushButton(this))
    , m_maximizeButton(new QPushButton(this))
    , m_minimizeButton(new QPushButton(this))
    , m_restoreButton(new QPushButton(this))
    , m_logoLabel(new QLabel(this))
{
    initWindowResources();
    m_font.setFixedPitch(true);
    m_font.setPixelSize(20);
    m_font.setWeight(50);

    m_closeButton->setObjectName(QStringLiteral("titleCloseBtn"));
    m_maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    m_maximizeButton->setProperty("maximizeProperty", QStringLiteral("maximize"));
    m_minimizeButton->setObjectName(QStringLiteral("titleMiniBtn"));
    m_restoreButton->setObjectName(QStringLiteral("restoreBtn"));
    // It restores the trading page's layout: "restore" alone reads as the window's own
    // restore beside it.
    m_restoreButton->setToolTip(LTranslater::getTranstext(9549));
    for (QPushButton* button : {m_closeButton, m_maximizeButton, m_minimizeButton, m_restoreButton})
        button->setFocusPolicy(Qt::NoFocus);

    m_logoLabel->setFixedSize(174, 40);
    m_logoLabel->setPixmap(QPixmap(LTranslater::lg != 0 ? QStringLiteral(":/Images/logo_en.png")
                                                        : QStringLiteral(":/Images/logo.png")));

    connect(m_closeButton, &QPushButton::clicked, this, &TitleWidget::sendClose);
    connect(m_minimizeButton, &QPushButton::clicked, this, &TitleWidget::sendMin);
    connect(m_maximizeButton, &QPushButton::clicked, this, &TitleWidget::sendMax);
    connect(m_restoreButton, &QPushButton::clicked, this, &TitleWidget::sigRestore);
}

TitleWidget::~TitleWidget() = default;

void TitleWidget::setTitleText(const QString& text)
{
    m_titleText = text;
    update();
}

void TitleWidget::toggleMaxState()
{
    const bool old = m_maxState;
    m_maxState = !old;
    m_maximizeButton->setProperty("maximizeProperty", old ? QStringLiteral("restore") : QStringLiteral("maximize"));
    m_maximizeButton->style()->unpolish(m_maximizeButton);
    m_maximizeButton->style()->polish(m_maximizeButton);
    m_maximizeButton->update();
}

void TitleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(mapFromGlobal(QCursor::pos())))
        emit sigMouseState(true);
    FrameBaseWidget::mousePressEvent(event);
}

void TitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    emit sigMouseState(false);
    FrameBaseWidget::mouseReleaseEvent(event);
}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit sendMax();
}

void TitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_titleText.isEmpty()) return;
    painter.setFont(m_font);
    painter.setPen(m_pen);
    painter.drawText(rect(), Qt::AlignCenter, m_titleText);
}

void TitleWidget::resizeEvent(QResizeEvent* event)
{
    FrameBaseWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const QSize close = m_closeButton->sizeHint();
    const QSize maximize = m_maximizeButton->sizeHint();
    const QSize minimize = m_minimizeButton->sizeHint();
    const QSize restore = m_restoreButton->sizeHint();
    // The three window buttons fill the bar's height so their hover background does too.
    m_closeButton->resize(close.width(), h);
    m_maximizeButton->resize(maximize.width(), h);
    m_minimizeButton->resize(minimize.width(), h);
    m_restoreButton->resize(restore);
    m_logoLabel->move(10, 0);
    m_closeButton->move(w - close.width(), 0);
    m_maximizeButton->move(w - maximize.width() - close.width(), 0);
    m_minimizeButton->move(w - minimize.width() - maximize.width() - close.width(), 0);
    m_restoreButton->move(w - restore.width() - minimize.width() - maximize.width() - close.width(),
                          (h - restore.height()) / 2);
}
