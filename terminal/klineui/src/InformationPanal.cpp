#include <KLineViewKit/InformationPanal.h>

#include <KLineViewKit/InformationTooltip.h>

#include "ChartPaint.h"
#include "MouseFollower.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

InformationPanal::InformationPanal(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    MouseFollower::follow(*this, mousePos);
    loadPen();
    setFixedHeight(static_cast<int>(markHeight * 1.5));
    tooltip = std::make_unique<InformationTooltip>(nullptr);
    connect(tooltip.get(), &InformationTooltip::sendInformation, this, &InformationPanal::getInformation);
}

InformationPanal::~InformationPanal() = default;

void InformationPanal::loadPen()
{
    markText = QStringLiteral("◆");
    markPen = QPen(ChartPaint::newsMarkColor(), 1);
    markFont.setPixelSize(8);
    const QFontMetrics fm(markFont);
    markWidth = fm.horizontalAdvance(markText);
    markHeight = fm.height();
    hoverScale = 1.5;
    hoverTransform = QTransform::fromScale(1.5, 1.5);
}

void InformationPanal::setInformation(const QMap<QDateTime, QList<InformationNewsData>>& news)
{
    newsByTime = news;
    update();
}

void InformationPanal::getThreadDrawCompalteArge(const ThreadDrawCompalteArge& w)
{
    window = w;
    update();
}

void InformationPanal::setIsShowInformation(bool show)
{
    showMarkers = show;
    update();
}

void InformationPanal::getInformation(const QList<InformationNewsData>& list, const InformationNewsData& currentData)
{
    emit sendInformation(list, currentData);
}

// No repaint when the mouse leaves: it may be on its way into the news tooltip, which must
// stay open.
void InformationPanal::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    update();
}

void InformationPanal::paintEvent(QPaintEvent*)
{
    if (!showMarkers) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.save();
    drawTop(p);
    p.restore();
}

void InformationPanal::drawTop(QPainter& p)
{
    if (newsByTime.isEmpty()) return;
    const int w = markWidth;
    const int h = markHeight;
    p.setFont(markFont);
    p.setPen(markPen);
    bool hoverFree = true;
    for (auto it = newsByTime.cbegin(); it != newsByTime.cend(); ++it) {
        const auto xi = window.timeX.find(it.key());
        if (xi == window.timeX.end() || it.value().isEmpty()) continue;
        const int x = xi->second;
        const QRect mark(x - w / 2, 1, w, h);
        if (hoverFree && mark.contains(mousePos)) {
            hoverFree = false;
            p.setTransform(hoverTransform);
            const int c = static_cast<int>(x / hoverScale - w / 2);
            const int t = static_cast<int>(1 / hoverScale);
            p.drawText(QRect(c, t, w, h), Qt::AlignCenter, markText);
            tooltip->showInformation(mapToGlobal(mark.center()), it.value());
        } else {
            p.resetTransform();
            p.drawText(mark, Qt::AlignCenter, markText);
        }
    }
    if (hoverFree) tooltip->hideInformation();
}
