#include "PaintWidget.h"

#include <QStaticText>

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include <memory>

int PaintWidget::selectedMarketRow = -1;
int PaintWidget::selectedDragRow = -1;
int PaintWidget::pressY = -1;
int PaintWidget::dragOffset = -100;

namespace {
// Kept for the life of the process and never destroyed: static objects of Qt's painting
// types must not outlive the application object.
const QPixmap& delayPicture()
{
    static const QPixmap* picture = new QPixmap(LTranslater::lg == LTranslater::Chinese
                                                    ? QStringLiteral(":/Images/market/yanc.png")
                                                    : QStringLiteral(":/Images/market/yane.png"));
    return *picture;
}

// Metrics of the first painting font, kept for the delay-picture cut of the code cell.
QFontMetrics*& delayMetrics()
{
    static QFontMetrics* metrics = nullptr;
    return metrics;
}
} // namespace

PaintWidget::PaintWidget(int rowHeight, int index, bool drag, QWidget* parent)
    : QWidget(parent), dragMode(drag), rowIndex(index), m_rowHeight(rowHeight)
{
    rowFont.setPixelSize(std::max(1, rowHeight - 26));
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);
    flashTimer.setParent(this);
    flashTimer.setInterval(500);
    flashTimer.setSingleShot(false);
    connect(&flashTimer, &QTimer::timeout, this, &PaintWidget::clearFlash);
    connect(this, &PaintWidget::sigPtime, this, [this] { flashTimer.start(500); }, Qt::QueuedConnection);
}

PaintWidget::~PaintWidget() = default;

void PaintWidget::setPaintInfo(PaintCells& list, int exchange)
{
    if (list.isEmpty()) return;
    m_exchange = exchange;
    list.swap(cells);
    update();
    emit sigPtime();
}

int PaintWidget::rowNumber() const
{
    if (cells.isEmpty()) return -1;
    bool ok = false;
    const int n = cells[0]->text.toInt(&ok);
    return ok ? n : -1;
}

bool PaintWidget::isSelectedRow() const
{
    const int n = rowNumber();
    return n != -1 && n == selectionOf(dragMode);
}

void PaintWidget::setSelected(bool on)
{
    selectionOf(dragMode) = on ? rowNumber() : -1;
    update();
}

void PaintWidget::setOffset(int x)
{
    offset = x;
    update();
}

void PaintWidget::setColumnWidths(const QList<int>& widths)
{
    // A short list leaves the remaining cells as they are.
    for (int i = 1; i < cells.size() && i - 1 < widths.size(); ++i) cells[i]->width = widths[i - 1];
    update();
}

void PaintWidget::setFontHeight(int rowHeight)
{
    ++fontSerial;
    m_rowHeight = rowHeight;
    rowFont.setPixelSize(std::max(1, rowHeight - 26));
    update();
}

bool PaintWidget::markName(const QString& c, int exchange, bool watched)
{
    if (cells.size() < 3 || cells[1]->text != c || m_exchange != exchange) return false;
    cells[2]->color = watched ? QColor(253, 191, 64) : QColor(179, 183, 190);
    update();
    return true;
}

void PaintWidget::setDropMark(bool shown, bool bottom)
{
    dropMarkShown = shown;
    dropMarkBottom = bottom;
    update();
}

void PaintWidget::clearFlash()
{
    for (int i = 3; i < cells.size(); ++i) cells[i]->flash = 2;
    // Nothing is left to clear until the next list restarts it.
    flashTimer.stop();
    update();
}

QString PaintWidget::code() const
{
    return cells.size() > 1 ? cells[1]->text : QString();
}

StockSearch PaintWidget::lookUp() const
{
    if (m_exchange == -1 || cells.size() < 2) return StockSearch();
    return StockSearchCache::getInstance()->quickGet(code(), m_exchange);
}

void PaintWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (!isSelectedRow()) {
            emit SigClearClicked(rowIndex);
            hovered = false;
            setSelected(true);
        }
        const StockSearch s = lookUp();
        if (s.kind != StockSearch::KindNone) emit sigMouclick(s);
        if (dragMode) {
            pressY = event->pos().y();
            pressed = true;
        }
    } else if (event->button() == Qt::RightButton) {
        emit SigRightPress(code(), m_exchange, event->globalPos(), rowNumber());
    }
    QWidget::mousePressEvent(event);
}

void PaintWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    StockSearch s = lookUp();
    if (s.kind == StockSearch::KindNone) return;
    s.target = 3;
    emit SigStockChange(s);
}

void PaintWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const StockSearch s = lookUp();
        if (s.kind != StockSearch::KindNone) emit sigMouclick(s);
    }
    QWidget::keyReleaseEvent(event);
}

void PaintWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed && dragMode) {
        const int d = pressY - event->pos().y();
        const int h = std::max(1, m_rowHeight);
        const int k = d > 0 ? -(d / h + 1) : -(d / h);
        dragOffset = k;
        emit sigmousemove(k);
        return;
    }
    if (!markRect.isNull() && markRect.contains(event->pos()))
        QToolTip::showText(event->globalPos(), LTranslater::getTranstext(258), this);
    else if (!nameRect.isNull() && nameRect.contains(event->pos()) && cells.size() > 2)
        QToolTip::showText(event->globalPos(), cells[2]->text, this);
    else if (QToolTip::isVisible())
        QToolTip::hideText();
    QWidget::mouseMoveEvent(event);
}

void PaintWidget::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    if (dragOffset != -100) emit sigPoschange();
    dragOffset = -100;
    QWidget::mouseReleaseEvent(event);
}

void PaintWidget::enterEvent(QEvent*)
{
    if (isSelectedRow()) return;
    hovered = true;
    update();
}

void PaintWidget::leaveEvent(QEvent*)
{
    // Cleared on a selected row too: a row the keyboard selected under the pointer would
    // otherwise keep the hover colour once the selection moves on.
    if (!hovered) return;
    hovered = false;
    update();
}

void PaintWidget::drawCellText(QPainter& painter, std::size_t index, const QRect& r, const PaintInformation& c,
                               const QString& text)
{
    // Most cells keep their text from one list to the next: the laid-out text is kept per cell
    // and laid out again only when the text or the font changed.
    StaticCell& cell = staticCells[index];
    if (cell.text != text || cell.fontSerial != fontSerial) {
        cell.text = text;
        cell.fontSerial = fontSerial;
        cell.layout.setText(text);
        cell.layout.setTextFormat(Qt::PlainText);
        cell.layout.prepare(QTransform(), rowFont);
        cell.size = cell.layout.size();
    }
    const QSizeF size = cell.size;
    if (size.width() > r.width() || size.height() > r.height()) {
        painter.drawText(r, c.alignment, text);  // clipped to its cell, as before
        return;
    }
    qreal left = r.left();
    if (c.alignment & Qt::AlignRight) left = r.left() + r.width() - size.width();
    else if (c.alignment & Qt::AlignHCenter) left = r.left() + (r.width() - size.width()) / 2;
    qreal top = r.top() + (r.height() - size.height()) / 2;
    if (c.alignment & Qt::AlignTop) top = r.top();
    else if (c.alignment & Qt::AlignBottom) top = r.top() + r.height() - size.height();
    painter.drawStaticText(QPointF(left, top), cell.layout);
}

void PaintWidget::paintEvent(QPaintEvent*)
{
    // A row moved from under a still pointer (the page laid out again) gets no leave event
    // from Qt: the hover is checked against the pointer's place whenever the row is painted.
    if (hovered && !rect().contains(mapFromGlobal(QCursor::pos()))) hovered = false;
    QPainter painter(this);
    painter.setFont(rowFont);
    const int h = height();
    const int w = width();
    const bool selected = isSelectedRow();
    const QColor background = selected ? QColor(QStringLiteral("#1B293B"))
                              : hovered ? QColor(37, 58, 84)
                                        : QColor(QStringLiteral("#1D1F24"));
    // Before the first list a row shows only its background.
    if (cells.size() < 3) {
        painter.fillRect(rect(), background);
        return;
    }
    if (!delayMetrics()) delayMetrics() = new QFontMetrics(rowFont);
    const int frozen = cells[0]->width + cells[1]->width + cells[2]->width;
    painter.fillRect(QRect(frozen, 0, std::max(0, w - frozen), h), background);

    const bool redUp = Utility::getRedisUp();
    const QColor red(188, 52, 52, 150), green(16, 134, 61, 150);
    int x = frozen;
    if (staticCells.size() < std::size_t(cells.size())) staticCells.resize(std::size_t(cells.size()));
    for (int i = 3; i < cells.size(); ++i) {
        const PaintInformation& c = *cells[i];
        const QRect r(x + offset, 0, c.width, h);
        x += c.width;
        // Hidden under the frozen cells or past the right edge: nothing to see.
        if (r.right() < frozen || r.left() >= w) continue;
        if (c.flash == 0 || c.flash == 1) {
            QLinearGradient gradient(r.topLeft(), r.topRight());
            gradient.setColorAt(0, QColor(0, 0, 0, 50));
            gradient.setColorAt(1, (c.flash == 0) == redUp ? red : green);
            painter.fillRect(r, gradient);
        }
        painter.setPen(c.color);
        drawCellText(painter, std::size_t(i), r.adjusted(0, 0, -5, 0), c, c.text);
    }
    painter.fillRect(QRect(0, 0, frozen, h), background);

    x = -1;
    for (int d = 0; d < 3; ++d) {
        const PaintInformation& c = *cells[d];
        const QRect r(x, 0, c.width, h);
        QRect textRect = r;
        QString text = c.text;
        if (d >= 1) textRect.setLeft(x + 5);
        if (d == 2) {
            nameRect = r;
            // Eliding lays the name out: done again only when the name or the width changed.
            if (elidedSource != c.text || elidedWidth != c.width || elidedFont != font()) {
                elidedSource = c.text;
                elidedWidth = c.width;
                elidedFont = font();
                elidedName = fontMetrics().elidedText(c.text, Qt::ElideRight, c.width - 20);
            }
            text = elidedName;
        }
        painter.setPen(c.color);
        if (!c.delayMark) {
            drawCellText(painter, std::size_t(d), textRect, c, text);
        } else {
            const QPixmap& picture = delayPicture();
            const int right = textRect.right();
            markRect = QRect(right - picture.width(), (r.height() - picture.height()) / 2, picture.width(), picture.height());
            painter.drawPixmap(markRect, picture);
            const QFontMetrics& fm = *delayMetrics();
            if (fm.horizontalAdvance(text) + textRect.left() + 15 > markRect.left()) {
                QString prefix;
                for (const QChar ch : text) {
                    if (fm.horizontalAdvance(prefix) + textRect.left() + 15 >= markRect.left()) break;
                    prefix.append(ch);
                }
                text = prefix;
            }
            painter.drawText(textRect, c.alignment, text);
        }
        x += c.width;
    }

    const QColor line = selected ? QColor(QStringLiteral("#2D599D")) : QColor(QStringLiteral("#000000"));
    if (selected) painter.fillRect(QRect(0, 0, w, 1), line);
    painter.fillRect(QRect(0, h - 1, w, 1), line);
    if (dropMarkShown) painter.fillRect(QRect(0, dropMarkBottom ? h - 1 : 1, w, 1), QColor(QStringLiteral("#559AFF")));
}
