#include "SarvikQuoteTableHeader.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kNameWidth = 108;
constexpr int kCodeWidth = 78;
constexpr int kOtherWidth = 98;
constexpr int kGripHalf = 2;
constexpr int kMinRight = 50;
constexpr int kMaxRight = 300;
} // namespace

SarvikQuoteTableHeader::SarvikQuoteTableHeader(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<Qt::SortOrder>("Qt::SortOrder");
    setMouseTracking(true);
    headerFont.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

SarvikQuoteTableHeader::~SarvikQuoteTableHeader() = default;

void SarvikQuoteTableHeader::setSections(const QList<QString>& titles)
{
    sections.resize(0);
    totalWidth = 0;
    const int h = height();
    const QString code = LTranslater::getTranstext(371);
    const QString name = LTranslater::getTranstext(372);
    for (const QString& title : titles) {
        const int w = title == name ? kNameWidth : title == code ? kCodeWidth : kOtherWidth;
        HeaderSection s;
        s.rect = QRect(QPoint(totalWidth, 0), QPoint(totalWidth + w - 1, h - 1));
        s.gripRect = QRect(QPoint(s.rect.right() - kGripHalf, 0), QPoint(s.rect.right() + kGripHalf, h - 1));
        s.index = sections.size();
        s.title = title;
        sections.append(s);
        totalWidth += w;
    }
}

void SarvikQuoteTableHeader::setOffset(int x)
{
    offset = x;
    update();
}

void SarvikQuoteTableHeader::clearSort(bool notify)
{
    for (HeaderSection& s : sections) {
        if (s.sortState == 0) continue;
        s.sortState = 0;
        update();
        if (notify) emit sectionSorted(-1, Qt::AscendingOrder);
        return;
    }
}

int SarvikQuoteTableHeader::sectionWidth(int i) const
{
    if (i < 0 || i >= sections.size()) return 0;
    return sections[i].rect.right() - sections[i].rect.left() + 1;
}

void SarvikQuoteTableHeader::refreshFont()
{
    headerFont.setPixelSize(ScreensDpi::getInstance().getFontsize());
    update();
}

int SarvikQuoteTableHeader::sectionAt(int x) const
{
    for (const HeaderSection& s : sections)
        if (x >= s.rect.left() + offset && x <= s.rect.right() + offset) return s.index;
    return -1;
}

void SarvikQuoteTableHeader::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The grip wins over the sort: a press near a border resizes the section on its left.
    for (const HeaderSection& s : sections) {
        if (shifted(s.gripRect).contains(event->pos())) {
            resizing = true;
            resizeIndex = s.index;
            grabMouse(Qt::SizeHorCursor);
            update();
            return;
        }
    }
    for (HeaderSection& s : sections) {
        if (!shifted(s.rect).contains(event->pos())) continue;
        Qt::SortOrder order;
        if (s.sortState == 2) {
            s.sortState = 1;
            order = Qt::AscendingOrder;
        } else {
            s.sortState = 2;
            order = Qt::DescendingOrder;
        }
        const int index = s.index;
        emit sectionSorted(index, order);
        for (HeaderSection& other : sections)
            if (other.index != index) other.sortState = 0;
        update();
        return;
    }
}

void SarvikQuoteTableHeader::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (resizing && resizeIndex >= 0 && resizeIndex < sections.size()) {
        HeaderSection& s = sections[resizeIndex];
        const int left = s.rect.left() + offset;
        const int r = std::min(std::max(event->pos().x(), left + kMinRight), left + kMaxRight);
        const int diff = r - (s.rect.right() + offset);
        s.rect.setRight(s.rect.right() + diff);
        s.gripRect.translate(diff, 0);
        totalWidth += diff;
        for (int i = resizeIndex + 1; i < sections.size(); ++i) {
            sections[i].rect.translate(diff, 0);
            sections[i].gripRect.translate(diff, 0);
        }
        emit sectionSizeChanged();
        update();
        return;
    }
    const QPoint pos = mapFromGlobal(QCursor::pos());
    bool onGrip = false;
    for (const HeaderSection& s : sections)
        if (shifted(s.gripRect).contains(pos) || shifted(s.gripRect).contains(event->pos())) onGrip = true;
    setCursor(onGrip ? Qt::SizeHorCursor : Qt::ArrowCursor);
    update();
}

void SarvikQuoteTableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (resizing) {
        resizing = false;
        resizeIndex = -1;
        releaseMouse();
    }
    update();
}

void SarvikQuoteTableHeader::enterEvent(QEvent*)
{
    hovered = true;
}

void SarvikQuoteTableHeader::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void SarvikQuoteTableHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    for (HeaderSection& s : sections) {
        s.rect.setBottom(h + s.rect.top() - 1);
        s.gripRect.setBottom(h + s.gripRect.top() - 1);
    }
    update();
}

void SarvikQuoteTableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(headerFont);
    const QColor background(QStringLiteral("#1D1F24"));
    const QColor highlight(36, 44, 58);
    const QColor triangle(79, 155, 255);
    const QColor titleColor(QStringLiteral("#919AA3"));
    const QColor lineColor(QStringLiteral("#000000"));
    painter.fillRect(rect(), background);
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    const QString code = LTranslater::getTranstext(371);
    const QString name = LTranslater::getTranstext(372);
    for (const HeaderSection& s : sections) {
        QRect r;
        r.setLeft(s.rect.left() + offset);
        r.setRight(r.left() + s.rect.right() - s.rect.left());
        r.setTop(s.rect.top());
        r.setBottom(s.rect.bottom() - 1);
        bool lit = false;
        if (hovered) lit = resizing ? s.index == resizeIndex : shifted(s.rect).contains(pointer);
        painter.fillRect(r, lit ? highlight : background);
        if (s.sortState != 0) {
            const int t = (r.height() - 6) / 2;
            QPainterPath path;
            if (s.sortState == 1) {
                path.moveTo(r.right() - 9, t);
                path.lineTo(r.right() - 13, t + 6);
                path.lineTo(r.right() - 5, t + 6);
            } else {
                path.moveTo(r.right() - 9, t + 6);
                path.lineTo(r.right() - 13, t);
                path.lineTo(r.right() - 5, t);
            }
            path.closeSubpath();
            path.setFillRule(Qt::WindingFill);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(triangle, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.setBrush(triangle);
            painter.drawPath(path);
            painter.restore();
        }
        painter.setPen(titleColor);
        QRect text = r;
        text.setLeft(text.left() + 5);
        text.setRight(text.right() - (s.sortState != 0 ? 15 : 5));
        const bool frozen = s.title == code || s.title == name;
        painter.drawText(text, Qt::TextSingleLine | Qt::AlignVCenter | (frozen ? Qt::AlignLeft : Qt::AlignRight), s.title);
        // Lines as one-pixel rectangles: the raster engine fills spans for every drawLine.
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), lineColor);
        painter.fillRect(QRect(r.left(), r.bottom() + 1, r.width(), 1), lineColor);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), lineColor);
    }
}
