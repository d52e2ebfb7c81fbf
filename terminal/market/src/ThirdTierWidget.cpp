#include "ThirdTierWidget.h"

#include "PaintThird.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>

ThirdTierWidget::ThirdTierWidget()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMouseTracking(true);
    const int size = ScreensDpi::getInstance().getFontsize() + 2;
    paint = new PaintThird(size);
    connect(paint, &PaintThird::sigmPressed, this,
            [this](QString key, int position, int parent) {
                titleChosen = position == 0;
                emit sigmPressed(key, position, parent);
            },
            Qt::DirectConnection);
    font_.setPixelSize(size);
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(paint);
}

ThirdTierWidget::~ThirdTierWidget() = default;

void ThirdTierWidget::setFontSize(int pixelSize)
{
    font_.setPixelSize(pixelSize);
    paint->setFontSize(pixelSize);
}

void ThirdTierWidget::resetSelection()
{
    paint->resetSelection();
}

void ThirdTierWidget::showItems(int parentIndex, bool isCurrent, const QString& name, QList<TierItem>& items)
{
    title = name;
    int titleHeight = 0, width = 0, visible = 0;
    paint->setItems(titleChosen, isCurrent, parentIndex, titleHeight, width, visible, items);
    scroll->setGeometry(0, titleHeight + 10, width, visible);
    const QPoint pointer = QCursor::pos();
    QRect place(pointer.x() - width, pointer.y() + 10, width, titleHeight + 10 + visible);
    // Its right edge meets the pointer, but the popup stays wholly on the pointer's screen: a
    // wide list opened near the screen's left edge would lose its title and first column.
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        place.moveLeft(qBound(avail.left(), place.left(), qMax(avail.left(), avail.right() + 1 - place.width())));
        place.moveTop(qBound(avail.top(), place.top(), qMax(avail.top(), avail.bottom() + 1 - place.height())));
    }
    setGeometry(place);
    setFocus();
    show();
    raise();
    activateWindow();
    setFocus();
    update();
}

void ThirdTierWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font_);
    const int p = font_.pixelSize();
    painter.setPen(QColor(titleChosen ? QStringLiteral("#3B84EF") : QStringLiteral("#DBE2E8")));
    painter.drawText(QRect(20, 10, width(), p + 4), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setPen(QPen(QColor(QStringLiteral("#4a5268")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(20, p + 24, width() - 20, p + 24);
}

void ThirdTierWidget::mousePressEvent(QMouseEvent* event)
{
    const int p = font_.pixelSize();
    const QRect titleRect(20, 10, QFontMetrics(font_).horizontalAdvance(title), p + 4);
    if (!titleRect.contains(event->pos())) return;
    clearFocus();
    titleChosen = true;
    update();
    emit sigTitlePressed(title);
}
