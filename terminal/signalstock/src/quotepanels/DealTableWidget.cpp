#include <SarvikSignalStock/DealTableWidget.h>

#include "DealTextCache.h"

#include <SarvikBLL/DealDetailChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/Utility.h>

#include <SarvikChartLib/RefreshPacer.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

namespace {

const QColor kGridColor(40, 45, 56);
const QColor kTimeColor(QStringLiteral("#919AA3"));

} // namespace

DealTableWidget::DealTableWidget(int columnCount, QWidget* parent)
    : QWidget(parent), columnCount(columnCount), texts(std::make_unique<DealTextCache>())
{
    reloads = new RefreshPacer([this] { reloadData(); }, this);
    // The records that cross to the channel's thread and back.
    qRegisterMetaType<DEAL_TYPE>("DEAL_TYPE");
    qRegisterMetaType<ShowData>("ShowData");
    qRegisterMetaType<QVector<ShowData>>("QVector<ShowData>");
    reLoaddpi();
}

DealTableWidget::~DealTableWidget()
{
    if (thread) {
        thread->quit();
        thread->wait();
    }
    // The thread has stopped, so the channel can go here; its destructor ends the deal
    // subscription it holds.
    delete channel;
    channel = nullptr;
}

void DealTableWidget::subStock(const StockSearch& stock)
{
    rows.clear();
    const DEAL_TYPE type = (stock.exchange == 5 || stock.exchange == 6) ? DEAL_TIMER : DEAL_TRANSACTION;
    if (!channel) {
        channel = new DealDetailChannel(type, nullptr);
        thread = new QThread(this);
        connect(this, &DealTableWidget::sigDealStock, channel, &DealDetailChannel::subDealStock);
        connect(this, &DealTableWidget::sigReload, channel, &DealDetailChannel::getDealData);
        connect(this, &DealTableWidget::sigResub, channel, &DealDetailChannel::reSubstock);
        connect(channel, &DealDetailChannel::dealChanged, reloads, &RefreshPacer::request);
        connect(channel, &DealDetailChannel::dealDatacompleted, this, &DealTableWidget::slotDealReceived,
                Qt::QueuedConnection);
        channel->moveToThread(thread);
        thread->start(QThread::InheritPriority);
    }
    if (requestPending) staleAnswer = true;
    emit sigDealStock(stock.code, stock.exchange, type);
}

void DealTableWidget::SetUs(bool hidden)
{
    usHidden = hidden;
    update();
}

int DealTableWidget::setTotalItem(bool four, int count)
{
    isfour = four;
    rowCount = count;
    const int height = count == 4 ? 216 : (count / 2) * rowHeight;
    setFixedHeight(height);
    return height;
}

void DealTableWidget::setTotalItem(bool fill)
{
    const int before = rowCount;
    if (fill)
        rowCount = rowHeight > 0 ? height() / rowHeight * columnCount : 0;
    else
        rowCount = 4;
    // A still market pushes nothing that would ask again: the rows held were counted for the
    // old height.
    if (rowCount != before && channel && rowCount > 0) reloads->request();
}

void DealTableWidget::reLoaddpi()
{
    const int size = ScreensDpi::getInstance().getFontsize();
    font.setPixelSize(size);
    rowHeight = size + 6;
    timeWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("59:59:599"));
    texts->setFont(font);
}

void DealTableWidget::slotDealReceived(const QVector<ShowData>& delivered)
{
    requestPending = false;
    if (staleAnswer)
        staleAnswer = false;
    else {
        rows = delivered;
        update();
    }
    if (reloadAgain) {
        reloadAgain = false;
        reloadData();
    }
}

void DealTableWidget::reloadData()
{
    if (rowCount <= 0) return;
    if (requestPending) {
        reloadAgain = true;
        return;
    }
    requestPending = true;
    emit sigReload(-1, rowCount, false);
}

void DealTableWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    if (isfour && channel) emit doubleClicked(channel->getType());
}

void DealTableWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit sigResub();
}

void DealTableWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!channel) return;
    // On the channel's thread, so that it never overlaps a subscription being handled there.
    DealDetailChannel* ch = channel;
    QMetaObject::invokeMethod(ch, [ch] { ch->unsubDealStock(); }, Qt::QueuedConnection);
}

void DealTableWidget::paintEvent(QPaintEvent*)
{
    if (usHidden || rows.isEmpty()) return;
    if (columnCount != 1 && columnCount != 2) return;
    QPainter painter(this);
    painter.setFont(font);
    const QRect r = rect();
    const int L = r.left(), T = r.top(), Rr = r.right(), B = r.bottom();
    const int n = rows.size();
    if (columnCount == 1) {
        for (int i = 0; i < rowCount; ++i) {
            const QRect cell(QPoint(L, T + i * rowHeight), QPoint(Rr, T + (i + 1) * rowHeight - 1));
            if (i < n) drawCell(painter, cell, i);
        }
        return;
    }
    const int c = (Rr - 10 * columnCount - L + 11) / columnCount;
    const int visible = rowHeight > 0 ? (B - T + 1) / rowHeight : 0;
    // Rows asked for a taller table (the height shrank since): the oldest that the two
    // columns cannot hold are left out, so the newest, at the foot of the first column, show.
    const int first = qMax(0, n - visible * columnCount);
    if (visible >= n) {
        int i = 0;
        const int limit = qMin(visible, rowCount);
        for (; i < limit; ++i) {
            const QRect cell(QPoint(0, T + i * rowHeight), QPoint(c - 1, T + (i + 1) * rowHeight - 1));
            if (i < n) drawCell(painter, cell, i);
        }
        painter.fillRect(QRect(QPoint(c, T), QPoint(c + 1, T + i * rowHeight)), kGridColor);
    } else {
        for (int k = 0; k < columnCount; ++k) {
            const int x0 = (c + 5) * k;
            const int held = n - first;
            const int from = first + (k == 0 ? held / 2 : 0);
            const int to = k == 0 ? n : first + held / 2;
            int y = T;
            for (int idx = from; idx < to; ++idx, y += rowHeight)
                if (isIndexValid(idx)) drawCell(painter, QRect(QPoint(x0, y), QPoint(x0 + c - 1, y + rowHeight - 1)), idx);
            if (k == 0) painter.fillRect(QRect(QPoint(x0 + c, T), QPoint(x0 + c + 1, y)), kGridColor);
        }
    }
    drawGrid(painter, c);
}

void DealTableWidget::drawGrid(QPainter& painter, int columnWidth)
{
    // One-pixel lines as filled rectangles: the raster engine fills spans for each drawLine.
    const int L = rect().left(), T = rect().top();
    for (int k = 1; k < columnCount; ++k)
        painter.fillRect(QRect(L + k * columnWidth, T, 1, height() - T + 1), kGridColor);
    const int p = (rowCount + columnCount - 1) / columnCount;
    for (int i = 1; i < p; ++i)
        painter.fillRect(QRect(L, i * rowHeight, width() - L + 1, 1), kGridColor);
}

void DealTableWidget::drawCell(QPainter& painter, const QRect& cell, int index)
{
    const ShowData& row = rows.at(index);
    if (!row.valid) return;
    const int x = cell.left(), t = cell.top(), r = cell.right();
    const int u = cell.width() / 10;
    const bool tick = channel && channel->getType() == DEAL_TRANSACTION;
    painter.setPen(kTimeColor);
    texts->draw(painter, QRect(QPoint(x + 2, t), QPoint(x + 1 + timeWidth, t + rowHeight - 1)),
                int(Qt::AlignTop) | int(tick ? Qt::AlignRight : Qt::AlignLeft), row.timeText);
    // The channel's colour codes: price, volume (always yellow) and direction.
    painter.setPen(*Utility::getQcolor(row.color));
    texts->draw(painter, QRect(QPoint(x + 4 * u, t + 2), QPoint(x + 7 * u - 1, t + rowHeight + 1)),
                Qt::AlignTop | Qt::AlignRight, row.priceText);
    painter.setPen(*Utility::getQcolor(row.align));
    texts->draw(painter, QRect(QPoint(x + 6 * u, t + 2), QPoint(x + 9 * u - 1, t + rowHeight + 1)),
                Qt::AlignTop | Qt::AlignRight, row.volumeText);
    painter.setPen(*Utility::getQcolor(row.direction));
    texts->draw(painter, QRect(QPoint(r - u, t + 2), QPoint(r - 1, t + rowHeight + 1)), Qt::AlignTop | Qt::AlignHCenter,
                row.directionText);
}
