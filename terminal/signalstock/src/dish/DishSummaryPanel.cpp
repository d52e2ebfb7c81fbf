#include "DishSummaryPanel.h"

#include "DishCodes.h"

#include "CalendarWidget.h"
#include "DishTitlePanel.h"

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace DishCodes;

namespace {

QList<int> extraItems(int category, int exchange, bool& dropVolume)
{
    dropVolume = false;
    if (category == kSecurity) {
        if (isMainland(exchange)) return {110, 111, 888, 889, 890, 891, 898, 899, 405, 894, 112, 114, 116, 900};
        if (exchange == 7) return {888, 889, 890, 891, 892, 898, 893, 899, 897, 405, 112, 116, 114, 900};
        if (isUsOrFx(exchange)) return {889, 890, 892, 405, 893, 894, 112, 925, 114, 926, 927};
        return {888, 889, 890, 892, 405, 893, 894, 112, 925, 114, 926, 927};
    }
    if (category == kIndex) {
        if (isMainland(exchange)) return {891, 901, 902, 903};
        dropVolume = true;
        if (isUsOrFx(exchange)) return {889};
        return {891, 901, 902, 903};
    }
    if (category == 0x40000 || category == 0x40001 || category == 0x80000 || category == 0x80001)
        return {921, 123, 897, 120, 906, 121, 131, 122, 127, 128};
    if (category == 0xf0000 || category == 0xf0001 || category == 0x100000 || category == 0x100001)
        return {921, 123, 907, 906, 130, 897, 131, 122, 127, 128};
    return {};
}

SummaryItem defaultSummaryItem(int n)
{
    SummaryItem s;
    s.label = LTranslater::getTranstext(n);
    return s;
}

} // namespace

DishSummaryPanel::DishSummaryPanel(OptionStockCache* watchList, StockDataCenter* centre)
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    tip = new QPushButton(this);
    tip->setObjectName(QStringLiteral("tip"));
    tip->setMouseTracking(true);
    tip->setToolTip(LTranslater::getTranstext(996));
    tip->hide();
    titlePanel = new DishTitlePanel(watchList, centre);
    calendarStrip = new CalendarWidget;
    expand = new QPushButton;
    expand->setFixedSize(60, 15);
    expand->setStyleSheet(QStringLiteral("border-image:url(:/Images/trade/expand_1.png)"));
    labelWidth = int(dpi.getRealRate() * 100);
    itemHeight = dpi.getFontsize() + 8;
    textFont.setPixelSize(dpi.getFontsize());

    setMouseTracking(true);
    auto* calendarRow = new QHBoxLayout;
    calendarRow->setContentsMargins(10, 10, 10, 0);
    calendarRow->setSpacing(0);
    calendarRow->addWidget(calendarStrip);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titlePanel);
    column->addLayout(calendarRow);
    column->addStretch();
    column->addWidget(expand, 0, Qt::AlignHCenter);
    connect(expand, &QPushButton::clicked, this, &DishSummaryPanel::toggleExpand);
    connect(tip, &QPushButton::clicked, this, [] { openDeltaPage(SystemSingleton::getInstance()->getDeltaurl()); });
}

bool DishSummaryPanel::openDeltaPage(const QString& address, const std::function<bool(const QUrl&)>& open)
{
    // The address comes from a downloaded configuration: no file, script or custom scheme.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return open(url);
}

void DishSummaryPanel::setStock(const StockSearch& stock, bool hasPower, const QList<QPair<QString, QString>>& calendar,
                                bool lendingFlag)
{
    calendarStrip->setItems(calendar);
    items.clear();
    titlePanel->setStock(stock, hasPower, lendingFlag);
    for (int n : {105, 107, 108, 109, 380, 381}) items.append(defaultSummaryItem(n));
    if (stock.instrumentType == kOptions) {
        for (int n : {128, 123, 986, 921, 130, 987, 988, 989, 990}) items.append(defaultSummaryItem(n));
    } else {
        tip->hide();
        bool dropVolume = false;
        const QList<int> extra = extraItems(stock.instrumentType, stock.exchange, dropVolume);
        if (dropVolume) items.removeAt(4);
        for (int n : extra) items.append(defaultSummaryItem(n));
    }
    relayout();
}

void DishSummaryPanel::setData(const DishDispData& data, bool updateTitle)
{
    if (updateTitle) titlePanel->setData(data);
    if (!data.summary.isEmpty()) items = data.summary;
    update();
}

void DishSummaryPanel::relayout()
{
    visibleCount = expanded ? items.size() : 6;
    int h = titlePanel->height() + int(std::ceil(visibleCount / 2.0)) * itemHeight + 30;
    if (!calendarStrip->isHidden()) h += calendarStrip->height() + 10;
    if (expanded && items.size() != 6) h += 20;
    if (h != height()) {
        setFixedHeight(h);
        emit sigSetheight(expanded);
    }
    update();
}

void DishSummaryPanel::toggleExpand()
{
    expanded = !expanded;
    expand->setStyleSheet(expanded ? QStringLiteral("border-image:url(:/Images/trade/merge_1.png)")
                                   : QStringLiteral("border-image:url(:/Images/trade/expand_1.png)"));
    relayout();
}

void DishSummaryPanel::reLoaddpi()
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    calendarStrip->setFontSize(dpi.getFontsize());
    titlePanel->reLoaddpi();
    labelWidth = int(dpi.getRealRate() * 100);
    itemHeight = dpi.getFontsize() + 8;
    textFont.setPixelSize(dpi.getFontsize());
    relayout();
}

void DishSummaryPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    titlePanel->setFixedWidth(width());
    calendarStrip->setFixedWidth(width() - 20);
}

void DishSummaryPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (items.isEmpty()) return;
    QPainter p(this);
    p.setFont(textFont);
    const QFontMetrics metrics(font());
    const int valueWidth = (width() - 2 * labelWidth - gap - 19) / 2;
    const int R = gap + labelWidth + valueWidth + 20;
    const int V = R + labelWidth - 10;
    int y = titlePanel->height() + (calendarStrip->isHidden() ? 10 : calendarStrip->height() + 20);
    p.setPen(QColor(QStringLiteral("#000000")));
    p.drawLine(0, y, width(), y);
    y += 10;
    const QColor label(QStringLiteral("#919AA3"));
    QColor valuePen(QStringLiteral("#DBE2E8"));
    auto penFor = [&](int code) {
        if (code == 0) valuePen = QColor(QStringLiteral("#DBE2E8"));
        else if (code == 1) valuePen = QColor(255, 55, 55);
        else if (code == 2) valuePen = QColor(15, 195, 81);
        return valuePen;
    };
    const int n = std::min(visibleCount, int(items.size()));
    for (int i = 0; i < n; i += 2) {
        if (i == 6) {
            p.setPen(QColor(QStringLiteral("#000000")));
            p.drawLine(0, y + 10, width(), y + 10);
            y += 20;
        }
        const SummaryItem& left = items.at(i);
        p.setPen(label);
        p.drawText(QRect(10, y, labelWidth, itemHeight), Qt::AlignLeft | Qt::AlignVCenter, left.label);
        if (expanded && left.label == LTranslater::getTranstext(988) && tip->isHidden()) {
            tip->move(metrics.horizontalAdvance(left.label) - 20, y - 4);
            tip->show();
        }
        p.setPen(penFor(left.color));
        p.drawText(QRect(labelWidth, y, valueWidth, itemHeight), Qt::AlignRight | Qt::AlignVCenter, left.value);
        if (i + 1 < n) {
            const SummaryItem& right = items.at(i + 1);
            p.setPen(label);
            p.drawText(QRect(R, y, labelWidth, itemHeight), Qt::AlignLeft | Qt::AlignVCenter, right.label);
            p.setPen(penFor(right.color));
            p.drawText(QRect(V, y, valueWidth, itemHeight), Qt::AlignRight | Qt::AlignVCenter, right.value);
        }
        y += itemHeight;
    }
}
