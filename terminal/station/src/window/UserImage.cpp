#include "window/UserImage.h"

#include "window/WindowResources.h"

#include <QPainter>
#include <QPainterPath>

UserImage::UserImage(QWidget* parent)
    : QWidget(parent)
{
    initWindowResources();
    m_frame = QPixmap(QStringLiteral(":/Images/portrait.png"));
    m_default = QPixmap(QStringLiteral(":/Images/photo.png"));
    setFixedSize(m_frame.size());
}

UserImage::~UserImage() = default;

void UserImage::setPhoto(const QString& path)
{
    if (!path.isEmpty()) {
        const QPixmap photo(path);
        if (!photo.isNull()) m_photo = photo;
    }
    update();
}

void UserImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // A square photo is cut to the frame's circle.
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.save();
        painter.setClipPath(circle);
        painter.drawPixmap(rect(), m_photo.isNull() ? m_default : m_photo);
        painter.restore();
    }
    painter.drawPixmap(rect(), m_frame);
}
