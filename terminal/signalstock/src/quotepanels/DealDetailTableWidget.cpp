#include "DealDetailTableWidget.h"

#include <SarvikBLL/DealDetailChannel.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

const QColor kDetailBackground(21, 26, 37);
const QColor kDetailText(201, 208, 214);

} // namespace

DealDetailTableWidget::DealDetailTableWidget() : QWidget(nullptr), pen(QColor(0, 0, 0), 1)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

namespace {

QFont detailFont(QFont font)
{
    font.setPixelSize(12);
    return font;
}

} // namespace

void DealDetailTableWidget::setChannel(DealDetailChannel* newChannel)
{
    releaseChannel();
    channel = newChannel;
    if (!channel) return;
    connections[0] = connect(this, &DealDetailTableWidget::sigDealStock, channel, &DealDetailChannel::subDealStock);
    connections[1] = connect(this, &DealDetailTableWidget::sigReload, channel, &DealDetailChannel::getDealData);
    connections[2] = connect(channel, &DealDetailChannel::dealChanged, this, &DealDetailTableWidget::onDealChanged);
    connections[3] = connect(channel, &DealDetailChannel::dealDatacompletedFullScreen, this,
                             &DealDetailTableWidget::onFullScreenData, Qt::QueuedConnection);
    // A fresh connection: nothing of it is in flight.
    requestPending = false;
    hasQueued = false;
    start = -1;
    total = channel->getTotalNum();
    const int count = total < pageSize ? total : pageSize;
    if (count > 0 && isVisible()) requestPage(-1, count);
    firstPaint = true;
}

void DealDetailTableWidget::releaseChannel()
{
    if (!channel) return;
    for (QMetaObject::Connection& c : connections) disconnect(c);
    channel = nullptr;
}

void DealDetailTableWidget::onDealChanged()
{
    if (!channel) return;
    total = channel->getTotalNum();
    pageAction = start + pageSize < total ? 4 : 3;
    loadPage();
}

void DealDetailTableWidget::onFullScreenData(const QVector<ShowData>& delivered)
{
    requestPending = false;
    if (hasQueued) {
        // Superseded while it was built: ask for the newer page instead of showing this one.
        hasQueued = false;
        requestPage(queuedStart, queuedCount);
        return;
    }
    rows = delivered;
    const int page = askedCount - 1;
    if (askedExtra && rows.size() > page) {
        // The day's first page was asked one deal longer: a day numbered from 1 has no deal at
        // index 0, so its first row is the placeholder; otherwise the extra one is the next page's.
        if (!rows.first().valid) rows.removeFirst();
        if (rows.size() > page) rows.resize(page);
    }
    update();
}

void DealDetailTableWidget::loadPage()
{
    const int oldSize = pageSize;
    rowsPerColumn = (height() - rowHeight) / rowHeight;
    if (rowsPerColumn < 0) rowsPerColumn = 0;
    pageSize = rowsPerColumn * columnCount;
    if (total <= pageSize) {
        start = 0;
        requestPage(0, total);
        return;
    }
    switch (pageAction) {
    case 0:
        start = 0;
        break;
    case 1:
        start = start < pageSize ? 0 : start - pageSize;
        break;
    case 2:
        start = start + 2 * pageSize >= total ? total - pageSize : start + pageSize;
        break;
    case 3:
        start = total - pageSize;
        break;
    case 4:
    default:
        start += oldSize - pageSize;
        if (start < 0) start = 0;
        break;
    }
    // From index 0 one more: the day's numbers may start at 1, and the page is full either way.
    requestPage(start, start == 0 && pageSize > 0 ? pageSize + 1 : pageSize);
}

void DealDetailTableWidget::requestPage(int from, int count)
{
    if (count <= 0 || !isVisible()) return;
    if (requestPending) {
        hasQueued = true;
        queuedStart = from;
        queuedCount = count;
        return;
    }
    requestPending = true;
    askedCount = count;
    askedExtra = from == 0 && count > pageSize;
    emit sigReload(from, count, true);
}

void DealDetailTableWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        emit closeWidget();
        return;
    case Qt::Key_Home:
        pageAction = 0;
        break;
    case Qt::Key_End:
        pageAction = 3;
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        pageAction = 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        pageAction = 2;
        break;
    default:
        return;
    }
    loadPage();
}

void DealDetailTableWidget::wheelEvent(QWheelEvent* event)
{
    pageAction = event->angleDelta().y() > 0 ? 1 : 2;
    loadPage();
}

void DealDetailTableWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pageAction = 4;
    loadPage();
}

void DealDetailTableWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kDetailBackground);
    // The widget's font may change with the style sheet; the cache follows it.
    font = detailFont(painter.font());
    texts.setFont(font);
    painter.setFont(font);
    if (firstPaint) {
        pageAction = 3;
        loadPage();
        firstPaint = false;
    }
    columnWidth = width() / columnCount;
    const QString titles[3] = {LTranslater::getTranstext(136), LTranslater::getTranstext(137),
                               LTranslater::getTranstext(283)};
    for (int k = 0; k < columnCount; ++k) {
        const int x = k * columnWidth;
        if (k != columnCount - 1) painter.fillRect(QRect(x + columnWidth, 0, 1, height() + 1), pen.color());
        painter.fillRect(QRect(x, 0, columnWidth, 1), pen.color());
        painter.fillRect(QRect(x, rowHeight - 1, columnWidth, 1), pen.color());
        const int u = columnWidth / 10;
        painter.setPen(kDetailText);
        for (int t = 0; t < 3; ++t)
            texts.draw(painter, QRect(QPoint(x + 3 * t * u, 3), QPoint(x + 3 * (t + 1) * u - 1, 19)),
                       Qt::AlignRight | Qt::AlignVCenter, titles[t]);
    }
    if (total <= 0) return;
    for (int k = 0; k < columnCount; ++k)
        for (int i = 0; i < rowsPerColumn; ++i) {
            const int index = i + k * rowsPerColumn;
            if (index >= rows.size()) break;
            drawRow(painter, QRect(k * columnWidth, (i + 1) * rowHeight, columnWidth, rowHeight), rows.at(index));
        }
}

void DealDetailTableWidget::drawRow(QPainter& painter, const QRect& cell, const ShowData& row)
{
    if (!row.valid) return;
    const int x = cell.left(), t = cell.top();
    const int u = cell.width() / 10;
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), pen.color());
    const auto text = [&](int from, int to, const QColor& colour, const QString& s) {
        painter.setPen(colour);
        texts.draw(painter, QRect(QPoint(x + from * u, t + 2), QPoint(x + to * u - 1, t + 18)),
                   Qt::AlignRight | Qt::AlignVCenter, s);
    };
    text(0, 3, kDetailText, row.timeText);
    text(3, 6, *Utility::getQcolor(row.color), row.priceText);
    text(6, 9, *Utility::getQcolor(row.align), row.volumeText);
    text(9, 10, *Utility::getQcolor(row.direction), row.directionText);
}
