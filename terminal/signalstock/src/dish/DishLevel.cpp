#include "DishLevel.h"

#include "DishCodes.h"

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>
#include <SarvikBLL/Utility.h>

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/RefreshPacer.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QReadLocker>
#include <QThread>
#include <QTimer>
#include <QWriteLocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace DishCodes;

namespace {

int g_rowHeight = 0;

QList<int> levelGroupOf(int exchange)
{
    if (exchange == kSse || exchange == kSzse) return {kSzse, kSse};
    if (exchange == kHkex) return {kHkex};
    if (isUs(exchange)) return {kNasdaq, kNyse, kBats};
    return {};
}

// A share from the feed may be NaN or out of range; NaN splits the bar evenly.
double boundedLevelShare(double share)
{
    if (std::isnan(share)) return 0.5;
    return std::clamp(share, 0.0, 1.0);
}

} // namespace

DishLevel::DishLevel(StockPriceLevelDBLL* levelStore) : store(levelStore)
{
    if (!store && LocalMemoryCache::getInstance()) store = LocalMemoryCache::getInstance()->GetStockPriceLevelDBLL();
    clock.start();
    now = [this] { return clock.elapsed(); };
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);

    const ScreensDpi& dpi = ScreensDpi::getInstance();
    const int size = dpi.getFontsize();
    g_rowHeight = size + 14;
    rate = dpi.getRealRate();
    ratioFont.setPixelSize(size);
    rowFont.setPixelSize(size);
    greenMark = QPixmap(QStringLiteral(":/Images/stock/green.png"));
    redMark = QPixmap(QStringLiteral(":/Images/stock/red.png"));

    titleBar = new Border(this);
    titleBar->setObjectName(QStringLiteral("tradeDetail"));
    title = new QLabel(titleBar);
    title->setStyleSheet(QStringLiteral("QLabel{color:\t#dbe2e8;font-size:%1px}").arg(size + 2));
    title->setText(LTranslater::getTranstext(312));
    title->adjustSize();

    button = new QPushButton(titleBar);
    button->setFixedSize(int(rate * 16), int(rate * 16));
    button->setStyleSheet(
        QStringLiteral("QPushButton{background-color:#7A8A9B;border-radius:2px;font-size:%1px;color:#ffffff}").arg(size - 1));
    connect(button, &QPushButton::clicked, this, &DishLevel::showLevelMenu);

    auto* bar = new QHBoxLayout(titleBar);
    bar->setContentsMargins(10, 0, 10, 0);
    bar->setSpacing(0);
    bar->addWidget(title, 0, Qt::AlignVCenter);
    bar->addStretch();
    bar->addWidget(button, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addStretch();
    titleBar->setFixedHeight(int(rate * 30));

    menu = new QMenu(this);
    menu->setFixedWidth(75);
    one = menu->addAction(LTranslater::getTranstext(314));
    five = menu->addAction(LTranslater::getTranstext(315));
    ten = menu->addAction(LTranslater::getTranstext(316));
    for (QAction* a : {one, five, ten}) connect(a, &QAction::triggered, this, &DishLevel::onLevelAction);

    const QList<QPair<int, int>> defaults{{kSse, 5}, {kSzse, 5}, {kHkex, 10}, {kNasdaq, 1}, {kNyse, 1}, {kBats, 1}};
    for (const auto& d : defaults) {
        int value = d.second;
        if (store) store->checkExchangeAndNum(d.first, value);
        levelMap.insert(d.first, value);
    }

    // One sweep clears every mark older than its life, however many books arrive.
    sweep = new QTimer(this);
    sweep->setInterval(kMarkLifeMs);
    connect(sweep, &QTimer::timeout, this, &DishLevel::clearExpiredMarks);
    repaints = new RefreshPacer([this] { update(); }, this);
}

QReadWriteLock& DishLevel::bookLock()
{
    static QReadWriteLock lock;
    return lock;
}

QList<DishLevel::Row> DishLevel::bids() const
{
    QReadLocker lock(&bookLock());
    return bidRows;
}

QList<DishLevel::Row> DishLevel::asks() const
{
    QReadLocker lock(&bookLock());
    return askRows;
}

double DishLevel::bidShare() const
{
    QReadLocker lock(&bookLock());
    return bidRatio;
}

int DishLevel::rowHeight()
{
    return g_rowHeight;
}

int DishLevel::titleHeight() const
{
    return titleBar->height();
}

void DishLevel::setStock(bool option, bool hasPower, int stockExchange, double close)
{
    isOption = option;
    exchange = stockExchange;
    if (exchange == kSse || exchange == kSzse)
        levelChoices = {1, 5};
    else if (exchange == kHkex)
        levelChoices = hasPower ? QList<int>{1, 5, 10} : QList<int>{1};
    else if (isUs(exchange) || exchange == kFx)
        levelChoices = hasPower ? QList<int>{1} : QList<int>{};
    else
        levelChoices.clear();

    if (levelChoices.isEmpty()) {
        if (isVisible()) hide();
    } else {
        const int count = levelChoices.last();
        levels = levelMap.contains(exchange) ? std::min(levelMap.value(exchange), count) : count;
        remember(levels);
        one->setVisible(levelChoices.contains(1));
        five->setVisible(levelChoices.contains(5));
        ten->setVisible(levelChoices.contains(10));
        applyHeight();
        QList<Row> rows;
        for (int i = 0; i < count; ++i) {
            Row r;
            r.index = i + 1;
            rows.append(r);
        }
        QWriteLocker lock(&bookLock());
        maxLevels = count;
        bidRows = rows;
        askRows = rows;
    }
    {
        QWriteLocker lock(&bookLock());
        blankRows();
        bidRatio = askRatio = 0.5;
        prevClose = close;
    }
    if (!levelChoices.isEmpty() && isHidden()) show();
    update();
}

void DishLevel::blankRows()
{
    for (QList<Row>* side : {&bidRows, &askRows})
        for (int i = 0; i < side->size(); ++i) {
            Row r;
            r.index = i + 1;
            (*side)[i] = r;
        }
}

void DishLevel::remember(int count)
{
    if (!levelMap.contains(exchange)) return;
    for (int entry : levelGroupOf(exchange)) {
        if (levelMap.value(entry) != count) {
            int value = count;
            if (store) store->updateNumByExchange(entry, value);
        }
        levelMap[entry] = count;
    }
}

void DishLevel::applyHeight()
{
    setFixedHeight(levels + titleHeight() + (levels + 1) * (g_rowHeight - 1) + 2);
    emit sigSetheight();
    button->setText(QString::number(levels));
    button->setToolTip(QStringLiteral("%1%2").arg(levels).arg(LTranslater::getTranstext(712)));
}

void DishLevel::onLevelAction()
{
    const QObject* from = sender();
    int count = 0;
    if (from == one) count = 1;
    else if (from == five) count = 5;
    else if (from == ten) count = 10;
    else return;
    // The menu only offers the choices, but a stale action must not show rows it lacks.
    int most = 1;
    {
        QReadLocker lock(&bookLock());
        most = std::max(maxLevels, 1);
    }
    levels = std::min(count, most);
    remember(levels);
    applyHeight();
    update();
}

void DishLevel::showLevelMenu()
{
    menu->exec(mapToGlobal(QPoint(width() - menu->width(), titleHeight())));
}

void DishLevel::copySide(QList<Row>& own, const QList<DishPriceLevel>& incoming, qint64 stamp)
{
    // A short book, or one longer than the shown rows, is read only as far as both go.
    const int n = std::min({maxLevels, int(own.size()), int(incoming.size())});
    for (int i = 0; i < n; ++i) {
        const DishPriceLevel& in = incoming.at(i);
        Row& r = own[i];
        r.index = in.level;
        r.priceText = in.priceText;
        r.volumeText = in.volumeText;
        r.price = in.price;
        // Producers that fill only the 32-bit field leave the whole volume at 0.
        const qint64 volume = (in.volume64 != 0 || in.volume == 0) ? in.volume64 : qint64(in.volume);
        const qint64 change = volume - r.volume;
        if (change != 0) {
            r.volumeChange = change;
            r.markedAt = stamp;
        }
        r.volume = volume;
    }
}

void DishLevel::slotBs10Changed(double reference, const DishDispData& data)
{
    const qint64 stamp = now();
    {
        QWriteLocker lock(&bookLock());
        channelReference = reference;
        bidRatio = boundedLevelShare(data.book.bidShare);
        askRatio = boundedLevelShare(data.book.askShare);
        copySide(bidRows, data.book.bidLevels, stamp);
        copySide(askRows, data.book.askLevels, stamp);
    }
    if (QThread::currentThread() == thread())
        bookWritten();
    else
        QMetaObject::invokeMethod(this, [this] { bookWritten(); }, Qt::QueuedConnection);
}

void DishLevel::bookWritten()
{
    // The rows already hold this book; a folded repaint paints whatever is newest then.
    repaints->request();
    if (!sweep->isActive()) sweep->start();
}

void DishLevel::clearExpiredMarks()
{
    const qint64 t = now();
    bool changed = false, pending = false;
    {
        QWriteLocker lock(&bookLock());
        for (QList<Row>* side : {&bidRows, &askRows})
            for (Row& r : *side) {
                if (r.volumeChange == 0) continue;
                if (t - r.markedAt >= kMarkLifeMs) {
                    r.volumeChange = 0;
                    changed = true;
                } else {
                    pending = true;
                }
            }
    }
    if (!pending) sweep->stop();
    if (changed) update();
}

void DishLevel::reLoaddpi()
{
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    const int size = dpi.getFontsize();
    g_rowHeight = size + 14;
    ratioFont.setPixelSize(size);
    rowFont.setPixelSize(size);
    rate = dpi.getRealRate();
    title->setStyleSheet(QStringLiteral("font-size:%1px").arg(size + 2));
    titleBar->setFixedHeight(int(rate * 30));
    button->setFixedSize(int(rate * 16), int(rate * 16));
    button->setStyleSheet(QStringLiteral("background-color:#7A8A9B;font-size:%1px").arg(size - 1));
    applyHeight();
}

void DishLevel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    titleBar->setFixedWidth(width());
}

void DishLevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int rh = g_rowHeight;
    const int w = width();
    int y = titleHeight();
    // Copies under the read lock (the lists share their data until the next book writes), so
    // a writer never waits for the text drawing.
    QList<Row> bidCopy, askCopy;
    double bidPart = 0.5, askPart = 0.5, reference = 0;
    {
        QReadLocker lock(&bookLock());
        bidCopy = bidRows;
        askCopy = askRows;
        bidPart = bidRatio;
        askPart = askRatio;
        reference = (useChannelReference && !isOption) ? channelReference : prevClose;
    }

    int bidWidth = w / 2, askWidth = w - w / 2;
    if (bidPart != askPart) {
        bidWidth = int(w * bidPart);
        if (bidPart != 0 && bidWidth < 1) bidWidth = 1;
        askWidth = w - bidWidth;
    }
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(1, y, bidWidth, rh), red);
    p.fillRect(QRect(bidWidth + 1, y, std::max(0, askWidth - 2), rh), blue);
    p.setFont(ratioFont);
    p.setPen(text);
    p.drawText(QRect(10, y, 100, rh), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1%").arg(QString::number(bidPart * 100, 'f', 2)));
    p.drawText(QRect(w - 110, y, 100, rh), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1%").arg(QString::number(100 - bidPart * 100, 'f', 2)));
    const int top = y + rh;

    const bool redUp = Utility::getRedisUp();
    const int half = w / 2;
    const int d = int(rate * 16);
    p.setFont(rowFont);
    for (int s = 0; s < 2; ++s) {
        const int x = s * half + 1;
        const QList<Row>& rows = s == 0 ? bidCopy : askCopy;
        p.fillRect(QRect(x, top, half, height() - (levels == 1 ? 4 : 2) - top), s == 0 ? bidBack : askBack);
        p.fillRect(QRect(x, top, half, rh), s == 0 ? bidFirst : askFirst);
        for (int i = 0; i < levels; ++i) {
            const QRect badge(x + 10, top + 5 + i * rh, d, d);
            p.setPen(Qt::NoPen);
            p.setBrush(s == 0 ? red : blue);
            p.drawRoundedRect(badge, 25, 25, Qt::RelativeSize);
            p.setPen(text);
            p.drawText(badge, Qt::AlignCenter, QString::number(i + 1));
        }
        const int c = int(x + 10 + rate * 16);
        const int cw = int((half - 10 - rate * 16) * 0.5);
        const int n = std::min(levels, int(rows.size()));
        for (int i = 0; i < n; ++i) {
            const Row& r = rows.at(i);
            const int ry = top + i * rh;
            QColor pen = text;
            if (r.price > reference) pen = redUp ? red : green;
            else if (r.price < reference) pen = redUp ? green : red;
            p.setPen(pen);
            p.drawText(QRect(c + 10, ry, cw - 10, rh), Qt::AlignLeft | Qt::AlignVCenter, r.priceText);
            const QRect volumeRect(c + cw, ry, cw - 10, rh);
            // The marks are small arrows (shared with the trading ladder): drawn at their own
            // size before the volume, a stretched arrow would smear over the digits.
            if (r.volumeChange != 0) {
                const QPixmap& mark = (r.volumeChange > 0) == redUp ? redMark : greenMark;
                p.drawPixmap(volumeRect.left(), volumeRect.top() + (volumeRect.height() - mark.height()) / 2, mark);
            }
            p.setPen(text);
            p.drawText(volumeRect, Qt::AlignRight | Qt::AlignVCenter, r.volumeText);
        }
    }
}
