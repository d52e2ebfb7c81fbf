#include "window/UserImage.h"

#include "window/WindowResources.h"

#include <QPainter>

UserImage::UserImage(QWidget* parent)
    : QWidget(parent)
{
    initWindowResources();
    m_frame = QPixmap(QStringLiteral(":/Images/portrait.png"));
    setFixedSize(m_frame.size());
}

UserImage::~UserImage() = default;

void UserImage::setPhoto(const QString& path)
{
    if (!path.isEmpty()) m_photo = QPixmap(path);
    update();
}

void UserImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_photo.isNull()) painter.drawPixmap(rect(), m_photo);
    painter.drawPixmap(rect(), m_frame);
}
