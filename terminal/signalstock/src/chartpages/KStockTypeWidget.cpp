#include <SarvikSignalStock/KStockTypeWidget.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

KStockTypeWidget::KStockTypeWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    loadPen();
    loadData();
}

KStockTypeWidget::~KStockTypeWidget() = default;

void KStockTypeWidget::loadPen()
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    fillBrush = QBrush(QColor(59, 132, 239, 255), Qt::SolidPattern);
    selectedPen = QPen(QColor(255, 255, 255, 255));
    normalPen = QPen(QColor(179, 183, 190, 255));
}

void KStockTypeWidget::loadData()
{
    struct Row {
        int label, type, name;
        const char* code;
        int stockType, sendType;
    };
    static const Row rows[] = {
        {249, 9, 249, "tk", 9, 8},   {251, 6, 250, "dk", 6, 1},   {252, 7, 253, "wk", 7, 2},
        {254, 8, 255, "mk", 8, 0},   {256, 0, 256, "1k", 0, 3},   {694, 1, 694, "5k", 1, 4},
        {695, 3, 695, "15k", 3, 5},  {696, 4, 696, "30k", 4, 6},  {697, 5, 697, "60k", 5, 7},
    };
    for (const Row& r : rows) {
        KLineTypeStruct e;
        e.name = LTranslater::getTranstext(r.label);
        e.type = r.type;
        e.kLineType.name = LTranslater::getTranstext(r.name);
        e.kLineType.code = QString::fromLatin1(r.code);
        e.kLineType.stockType = r.stockType;
        e.kLineType.sendType = r.sendType;
        items.push_back(e);
    }
    layoutButtons();
    selected = KLineTypeStruct();
    selected.type = 9;
    emit sigTypeChanged(9);
    update();
}

void KStockTypeWidget::layoutButtons()
{
    // The height only ever shrinks to the font; a larger font later keeps the smaller one.
    const int h = QFontMetrics(font).height() + 2;
    if (h <= buttonHeight) buttonHeight = h;
    rects.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        rects.emplace_back(int(i) * (buttonWidth + spacing), 0, buttonWidth, buttonHeight);
    setFixedSize((buttonWidth + spacing) * int(items.size()), buttonHeight);
}

void KStockTypeWidget::reSetSize()
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    layoutButtons();
    update();
}

void KStockTypeWidget::setType(int stockType)
{
    for (const KLineTypeStruct& e : items)
        if (e.type == stockType) {
            setSelected(e);
            return;
        }
}

void KStockTypeWidget::setSelected(const KLineTypeStruct& entry)
{
    if (entry.type == selected.type) return;
    selected = entry;
    emit sigTypeChanged(selected.type);
}

void KStockTypeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRect& r = rects[i];
        p.setPen(Qt::NoPen);
        if (items[i].type == selected.type) {
            p.setBrush(fillBrush);
            p.drawRoundedRect(r, 2, 2);
            p.setPen(selectedPen);
        } else {
            if (r.contains(cursor)) {
                p.setBrush(fillBrush);
                p.drawRoundedRect(r, 2, 2);
            }
            p.setPen(normalPen);
        }
        p.drawText(r, Qt::AlignCenter, items[i].name);
    }
}

void KStockTypeWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    update();
}

void KStockTypeWidget::leaveEvent(QEvent*)
{
    update();
}

void KStockTypeWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(event->pos())) {
                setSelected(items[i]);
                break;
            }
    }
    update();
}
