#include <KLineViewKit/InformationTooltip.h>

#include "ChartPaint.h"
#include "MouseFollower.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

InformationTooltip::InformationTooltip(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    boxWidth = 250;
    arrowWidth = 18;
    arrowHeight = 10;
    MouseFollower::follow(*this, mousePos);
    loadPen();
}

InformationTooltip::~InformationTooltip() = default;

void InformationTooltip::loadPen()
{
    borderPen = ChartPaint::tooltipBorderPen();
    textPen = ChartPaint::textPen();
    listBrush = QBrush(ChartPaint::newsListColor(), Qt::SolidPattern);
    outlineBrush = QBrush(ChartPaint::newsOutlineColor(), Qt::SolidPattern);
    hoverBrush = QBrush(ChartPaint::newsHoverColor(), Qt::SolidPattern);
    font.setPixelSize(12);
    rowHeight = QFontMetrics(font).height() + rowPadding;
}

void InformationTooltip::showInformation(const QPoint& globalPos, const QList<InformationNewsData>& list)
{
    items = list;
    // The window covers exactly what it paints, so enter and leave follow the visible box.
    resize(boxWidth + 1, arrowHeight + 1 + rowHeight * listedRows());
    move(globalPos.x() - arrowWidth / 2 - arrowWidth, globalPos.y());
    show();
    update();
}

void InformationTooltip::hideInformation()
{
    if (isVisible() && !mouseInside) hide();
}

void InformationTooltip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.save();
    drawBackground(p);
    p.restore();
    p.save();
    drawTextList(p);
    p.restore();
}

void InformationTooltip::drawBackground(QPainter& p)
{
    const int listHeight = rowHeight * listedRows();
    p.setPen(borderPen);
    p.setBrush(outlineBrush);
    QPainterPath path;
    path.moveTo(0, arrowHeight);
    path.lineTo(arrowWidth, arrowHeight);
    path.lineTo(arrowWidth + arrowWidth / 2, 0);
    path.lineTo(2 * arrowWidth, arrowHeight);
    path.lineTo(boxWidth, arrowHeight);
    path.lineTo(boxWidth, arrowHeight + listHeight);
    path.lineTo(0, arrowHeight + listHeight);
    path.closeSubpath();
    p.drawPath(path);
    p.fillRect(QRect(1, arrowHeight + 1, boxWidth - 1, listHeight - 1), listBrush);
}

void InformationTooltip::drawTextList(QPainter& p)
{
    if (items.isEmpty()) return;
    p.setPen(textPen);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (int i = 0; i < listedRows(); ++i) {
        const int top = arrowHeight + rowHeight * i;
        const QString text = fm.elidedText(items.at(i).text, Qt::ElideRight, boxWidth - 2, Qt::TextShowMnemonic);
        if (QRect(0, top, boxWidth, rowHeight).contains(mousePos))
            p.fillRect(QRect(1, top + 1, boxWidth - 2, rowHeight - 1), hoverBrush);
        p.drawText(QRect(2, top + 1, boxWidth - 2, rowHeight - 1), Qt::AlignBottom | Qt::AlignLeft, text);
    }
}

void InformationTooltip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (!items.isEmpty()) {
        for (int i = 0; i < listedRows(); ++i) {
            if (QRect(0, arrowHeight + rowHeight * i, boxWidth, rowHeight).contains(event->pos())) {
                emit sendInformation(items, items.at(i));
                break;
            }
        }
    }
    hide();
}

void InformationTooltip::mouseMoveEvent(QMouseEvent*)
{
    update();
}

void InformationTooltip::enterEvent(QEvent*)
{
    mouseInside = true;
}

void InformationTooltip::leaveEvent(QEvent*)
{
    hide();
}

void InformationTooltip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    mouseInside = false;
    mousePos = MouseFollower::kNone;
}
