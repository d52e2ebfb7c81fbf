#include "window/MoviePixmap.h"

#include "window/WindowResources.h"

#include <SharedGlobals/LTranslater.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QStyleOption>

namespace {
const QSize kIconSize(18, 16);
}

MoviePixmap::MoviePixmap(QWidget* parent)
    : QWidget(parent)
    , m_iconLabel(new QLabel(this))
    , m_movie(nullptr)
    , m_textLabel(new QLabel(this))
{
    initWindowResources();
    m_movie = new QMovie(QStringLiteral(":/Images/link.gif"), QByteArray(), this);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);

    m_iconLabel->setFixedSize(kIconSize);
    m_iconLabel->setScaledContents(true);
    m_movie->setScaledSize(kIconSize);
    showStillIcon();

    m_textLabel->setText(LTranslater::getTranstext(192));
    m_textLabel->adjustSize();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 1, 10, 1);
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_textLabel, 0, Qt::AlignVCenter);
}

MoviePixmap::~MoviePixmap() = default;

void MoviePixmap::showStillIcon()
{
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/Images/link.png")).scaled(kIconSize, Qt::IgnoreAspectRatio,
                                                                              Qt::SmoothTransformation));
}

void MoviePixmap::setLinkState(const QString& text)
{
    const QString down = LTranslater::getTranstext(191);
    const QString up = LTranslater::getTranstext(192);
    if (text == down) {
        if (m_textLabel->text() != down) {
            m_textLabel->setStyleSheet(QStringLiteral("color:#ff9900"));
            m_iconLabel->clear();
            m_iconLabel->setMovie(m_movie);
            m_movie->start();
        }
    } else if (text == up) {
        if (m_textLabel->text() != up) {
            m_textLabel->setStyleSheet(QStringLiteral("color:#b9b9b9"));
            m_movie->stop();
            m_iconLabel->clear();
            showStillIcon();
        }
    }
    m_textLabel->setText(text);
    m_textLabel->adjustSize();
}

QString MoviePixmap::linkText() const
{
    return m_textLabel->text();
}

bool MoviePixmap::isAnimating() const
{
    return m_movie->state() == QMovie::Running;
}

void MoviePixmap::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit sigClicked();
}

void MoviePixmap::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
