#include <KLineViewKit/EntrusaPriceInformation.h>

#include "ChartPaint.h"
#include "PagingInput.h"

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

EntrusaPriceInformation::EntrusaPriceInformation(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    loadPen();
}

EntrusaPriceInformation::~EntrusaPriceInformation() = default;

void EntrusaPriceInformation::loadPen()
{
    greenPen = QPen(ChartPaint::codedGreen(), 1);
    redPen = QPen(ChartPaint::codedRed(), 1);
    dashPen = QPen(ChartPaint::popupLineColor(), 1);
    dashPen.setDashPattern({5, 4});
    titlePen = QPen(ChartPaint::popupLineColor(), 1);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    borderPen = QPen(ChartPaint::popupTitleColor(), 1);
    titleBrush = QBrush(ChartPaint::popupTitleColor(), Qt::SolidPattern);
    backgroundBrush = QBrush(ChartPaint::popupBackgroundColor(), Qt::SolidPattern);
    rowHeight = QFontMetrics(font).height() + 4;
    titleHeight = QFontMetrics(font).height() + 4;
    setFixedWidth(500);
    collapsedHeight = collapsedRows * rowHeight + titleHeight;
    expandedHeight = expandedRows * rowHeight + titleHeight;
    setFixedHeight(collapsedHeight);
}

void EntrusaPriceInformation::setTitle(const QPoint& pos, const EntrustPriceTitle& t)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    int x = pos.x();
    if (width() * 0.5 + pos.x() > avail.right()) x = static_cast<int>(pos.x() - width() * 0.5);
    move(x, pos.y());
    title = t;
    dataList.clear();
    currentPage = 1;
    update();
}

void EntrusaPriceInformation::setData(const QList<QString>& list)
{
    dataList = list;
    update();
}

void EntrusaPriceInformation::customClose()
{
    emit sendClose();
    close();
}

void EntrusaPriceInformation::calculatePage()
{
    const int per = rowsPerPage() * columnCount;
    pageCount = (dataList.size() + per - 1) / per;
}

QList<QString> EntrusaPriceInformation::getShowList()
{
    if (currentPage > pageCount) currentPage = pageCount;
    // An empty list leaves no page; the next orders start again on the first page.
    if (currentPage < 1) currentPage = 1;
    const int per = rowsPerPage() * columnCount;
    const int from = qMax(0, per * (currentPage - 1));
    const int to = qMin(per * currentPage, dataList.size());
    return from < to ? dataList.mid(from, to - from) : QList<QString>();
}

void EntrusaPriceInformation::paintEvent(QPaintEvent*)
{
    calculatePage();
    QPainter p(this);
    drawBackground(p);
    p.save();
    drawTitle(p);
    p.restore();
    p.save();
    drawData(p);
    p.restore();
}

void EntrusaPriceInformation::drawBackground(QPainter& p)
{
    p.setPen(borderPen);
    p.setBrush(backgroundBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
}

void EntrusaPriceInformation::drawTitle(QPainter& p)
{
    const int W = width();
    const int bottom = titleHeight - 1;
    p.fillRect(QRect(0, 0, W, titleHeight), titleBrush);
    p.setPen(titlePen);
    p.setFont(font);
    const QFontMetrics fm(font);
    const auto cell = [&](int left, int w) { return QRect(QPoint(left, 0), QPoint(left + w - 1, bottom)); };

    closeRect = cell(W - closeWidth - 2, closeWidth);
    p.drawText(closeRect, Qt::AlignCenter, QStringLiteral("×"));
    expandRect = cell(closeRect.left() - expandWidth - 2, expandWidth);
    p.drawText(expandRect, Qt::AlignCenter, QStringLiteral("…"));

    if (pageCount > 1) {
        const QString s = QStringLiteral("%1/%2").arg(currentPage).arg(pageCount);
        const int w = fm.horizontalAdvance(s);
        const int right = expandRect.left() - pageTextGap - 1;
        p.drawText(QRect(QPoint(right - w + 1, 0), QPoint(right, bottom)), Qt::AlignCenter, s);
    }

    if (title.price.isNull()) return;
    QRect r = cell(2, fm.horizontalAdvance(title.name));
    p.drawText(r, Qt::AlignCenter, title.name);
    r = cell(r.right() + 10, fm.horizontalAdvance(title.side));
    p.drawText(r, Qt::AlignCenter, title.side);
    r = cell(r.right() + 16, fm.horizontalAdvance(title.price));
    p.setPen(title.color == 1 ? redPen : title.color == 2 ? greenPen : titlePen);
    p.drawText(r, Qt::AlignCenter, title.price);
    p.setPen(titlePen);
    const QString count = QStringLiteral("%1笔").arg(dataList.size());
    r = cell(r.right() + 16, fm.horizontalAdvance(count));
    p.drawText(r, Qt::AlignCenter, count);
}

void EntrusaPriceInformation::drawData(QPainter& p)
{
    if (pageCount <= 0) return;
    p.setFont(font);
    const QList<QString> shown = getShowList();
    const int k = shown.size();
    const int W = width();
    const int cw = (W - 2 * margin) / columnCount;
    const int rows = (k + columnCount - 1) / columnCount;
    const QPen& pen = title.side == LTranslater::getTranstext(334) ? greenPen : redPen;
    for (int r = 0; r < rows; ++r) {
        const int y = titleHeight + 1 + rowHeight * r;
        p.setPen(pen);
        int c = 0;
        for (; c < columnCount && r * columnCount + c < k; ++c)
            p.drawText(QRect(c * cw, y, cw, rowHeight), Qt::AlignRight | Qt::AlignVCenter, shown.at(r * columnCount + c));
        if (c == columnCount) {
            p.setPen(dashPen);
            p.drawLine(margin, y + rowHeight, W - margin, y + rowHeight);
        }
    }
}

void EntrusaPriceInformation::pageUp()
{
    if (currentPage - 1 >= 1) {
        --currentPage;
        update();
    }
}

void EntrusaPriceInformation::pageDown()
{
    calculatePage();
    if (currentPage + 1 <= pageCount) {
        ++currentPage;
        update();
    }
}

void EntrusaPriceInformation::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->pos();
    if (rect().contains(pos) && !closeRect.contains(pos) && !expandRect.contains(pos)) {
        dragOrigin = event->globalPos();
        dragging = true;
    }
    if (closeRect.contains(pos)) {
        emit sendClose();
        close();
    } else if (expandRect.contains(pos)) {
        if (expanded) {
            setFixedHeight(collapsedHeight);
            expanded = false;
        } else {
            setFixedHeight(expandedHeight);
            expanded = true;
        }
        raise();
    }
}

void EntrusaPriceInformation::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) dragging = false;
}

void EntrusaPriceInformation::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const bool overButton = closeRect.contains(event->pos()) || expandRect.contains(event->pos());
    setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (dragging) {
        dragPosition = event->globalPos();
        move(pos() + (dragPosition - dragOrigin));
        dragOrigin = dragPosition;
    }
}

void EntrusaPriceInformation::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    PagingInput::turn(PagingInput::stepOf(event), [this] { pageUp(); }, [this] { pageDown(); });
}

void EntrusaPriceInformation::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        customClose();
    else
        PagingInput::turn(PagingInput::stepOf(event), [this] { pageUp(); }, [this] { pageDown(); });
}

void EntrusaPriceInformation::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    setFocus();
}

void EntrusaPriceInformation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
}

void EntrusaPriceInformation::resizeEvent(QResizeEvent*)
{
    currentPage = 1;
    update();
}
