#include "PaintQrCode.h"

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PaintQrCode::PaintQrCode(bool withClose)
{
    image = QImage(QStringLiteral(":/Images/dealWidget/picQrCode.jpg"))
                .scaled(180, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (withClose) {
        close = new QPushButton(this);
        close->setObjectName(QStringLiteral("closeBtn"));
        close->setFixedWidth(20);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QPushButton::clicked, this, &PaintQrCode::sigClose);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 5, 0);
        column->setSpacing(0);
        column->addWidget(close, 0, Qt::AlignRight);
        column->addStretch();
    }
    setFixedHeight(300);
}

void PaintQrCode::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint((width() - image.width()) / 2, imageTop), image);
    int y = imageTop + image.height() + 10;
    p.setPen(QColor(QStringLiteral("#D8DFEB")));
    QFont small = font();
    small.setPixelSize(13);
    p.setFont(small);
    const int first = QFontMetrics(small).height();
    p.drawText(QRect(0, y, width(), first), Qt::AlignHCenter | Qt::AlignTop, LTranslater::getTranstext(310));
    y += first + 10;
    QFont large = font();
    large.setPixelSize(16);
    p.setFont(large);
    p.drawText(QRect(0, y, width(), QFontMetrics(large).height()), Qt::AlignHCenter | Qt::AlignTop,
               LTranslater::getTranstext(311));
}
