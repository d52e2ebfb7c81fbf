#include "GifButton.h"

#include <QIcon>
#include <QMovie>
#include <QResizeEvent>

namespace {
constexpr int kDefaultInterval = 5000;
QIcon stillIcon() { return QIcon(QStringLiteral(":/Images/trade/refresh.png")); }
} // namespace

GifButton::GifButton(QWidget* parent, const QString& gifFile)
    : QPushButton(parent), m_movie(new QMovie(gifFile, QByteArray()))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &GifButton::stop);
    connect(m_movie, &QMovie::frameChanged, this, [this](int) { setIcon(QIcon(m_movie->currentPixmap())); });
    setIcon(stillIcon());
}

GifButton::~GifButton()
{
    m_movie->disconnect(this);
    delete m_movie;
}

void GifButton::start()
{
    m_movie->start();
    m_timer.start();
}

void GifButton::stop()
{
    m_movie->stop();
    setIcon(stillIcon());
}

void GifButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    setIconSize(QSize(width(), height() - 7));
    setIcon(stillIcon());
}
