#include "TableHeader.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kHeaderBackground(QStringLiteral("#1D1F24"));
const QColor kHeaderLit(36, 44, 58);
const QColor kHeaderTitle(QStringLiteral("#919AA3"));
const QColor kHeaderBorder(QStringLiteral("#000000"));
const QColor kHeaderArrow(79, 155, 255);

} // namespace

TableHeader::TableHeader() : QWidget(nullptr)
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    setAttribute(Qt::WA_MouseTracking);
}

TableHeader::~TableHeader()
{
    clearSections();
}

void TableHeader::clearSections()
{
    qDeleteAll(sections);
    sections.clear();
}

void TableHeader::setSections(const QStringList& titles)
{
    sectionWidth = 88;
    clearSections();
    nextX = 0;
    for (const QString& title : titles) {
        auto* s = new Section;
        s->rect = QRect(nextX, 0, sectionWidth, height());
        nextX += sectionWidth;
        s->grip = QRect(QPoint(s->rect.right() - 2, 0), QPoint(s->rect.right() + 2, height() - 1));
        s->index = sections.size();
        s->title = title;
        sections.append(s);
    }
}

void TableHeader::setSortState(int index, int state)
{
    if (index >= 0 && index < sections.size()) sections[index]->sortState = state;
    update();
}

void TableHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (Section* s : sections) {
        s->rect.setBottom(s->rect.top() + height() - 1);
        s->grip.setBottom(s->grip.top() + height() - 1);
    }
    update();
}

void TableHeader::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void TableHeader::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
void TableHeader::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }

void TableHeader::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    hovered = true;
}

void TableHeader::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered = false;
    update();
}

void TableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font);
    painter.fillRect(rect(), kHeaderBackground);
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    for (const Section* s : sections) paintSection(painter, *s, cursor);
}

void TableHeader::paintSection(QPainter& painter, const Section& section, const QPoint& cursor)
{
    QRect r = section.rect.translated(xOffset, 0);
    r.setBottom(r.bottom() - 1);
    bool lit = false;
    if (hovered) lit = pressed ? section.index == pressedIndex : r.contains(cursor);
    painter.fillRect(r, lit ? kHeaderLit : kHeaderBackground);

    const bool arrow = section.sortState == 1 || section.sortState == 2;
    if (arrow) {
        const int y0 = (r.bottom() - r.top() + 1 - 6) / 2;
        const int right = r.right();
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        if (section.sortState == 1) {
            path.moveTo(right - 9, y0);
            path.lineTo(right - 13, y0 + 6);
            path.lineTo(right - 5, y0 + 6);
        } else {
            path.moveTo(right - 9, y0 + 6);
            path.lineTo(right - 13, y0);
            path.lineTo(right - 5, y0);
        }
        path.closeSubpath();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QBrush(kHeaderArrow), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(QBrush(kHeaderArrow, Qt::SolidPattern));
        painter.drawPath(path);
        painter.restore();
    }

    QRect textRect = r;
    textRect.setLeft(r.left() + 5);
    textRect.setRight(r.right() - (arrow ? 15 : 5));
    painter.setPen(kHeaderTitle);
    if (section.title == LTranslater::getTranstext(123))
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, section.title);
    else
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, section.title);

    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), kHeaderBorder);
    painter.fillRect(QRect(r.left(), r.bottom() + 1, r.width(), 1), kHeaderBorder);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), kHeaderBorder);
}
