#include "SellOrBuyWidget.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

QColor priceColour(int code, const QPen& pen)
{
    switch (code) {
    case 0: return QColor(0xDB, 0xE2, 0xE8);
    case 1: return QColor(255, 55, 55);
    case 2: return QColor(15, 195, 81);
    default: return pen.color();
    }
}

bool sameKey(const Market::Quote::InstrumentKey& a, const Market::Quote::InstrumentKey& b)
{
    return Utility::compareInstrumentKey(a, b);
}

} // namespace

SellOrBuyWidget::SellOrBuyWidget(QWidget* parent)
    : QWidget(parent), flashTimer(new QTimer(this)), pen(QColor(QStringLiteral("#919AA3")), 1),
      hoverBrush(QColor(43, 75, 117)), askAreaBrush(QColor(30, 43, 61)), askFirstBrush(QColor(38, 55, 80)),
      bidAreaBrush(QColor(56, 40, 35)), bidFirstBrush(QColor(78, 54, 45)),
      greenMark(QStringLiteral(":/Images/stock/green.png")), redMark(QStringLiteral(":/Images/stock/red.png")),
      asks(5), bids(5)
{
    // Before the first instrument every level shows "--" and offers nothing.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    font.setPixelSize(ScreensDpi::getInstance().getFontsize(ScreensDpi::getInstance().getCurrentIndex()));
    connect(flashTimer, &QTimer::timeout, this, &SellOrBuyWidget::slotFlashTimeout);
    connect(this, &SellOrBuyWidget::sigTimerstart, this, [this] {
        m_refreshPending = false;
        flashTimer->start(m_flashMs);
        update();
    }, Qt::QueuedConnection);
    // Connected before any receiver: the flag is down again before they read the levels.
    connect(this, &SellOrBuyWidget::sigPriceType, this, [this] { m_followPending = false; }, Qt::QueuedConnection);
}

void SellOrBuyWidget::switchInstrument(const Market::Quote::InstrumentKey& key)
{
    {
        std::unique_lock<std::shared_mutex> locker(lock);
        m_key = key;
        m_hasKey = true;
        for (auto* side : {&asks, &bids}) {
            for (LadderLevel& l : *side) {
                const QRect pc = l.priceCell, vc = l.volumeCell;
                l = LadderLevel();
                l.priceCell = pc;
                l.volumeCell = vc;
            }
        }
    }
    update();
}

Market::Quote::InstrumentKey SellOrBuyWidget::currentKey() const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return m_key;
}

bool SellOrBuyWidget::hasInstrument() const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return m_hasKey;
}

void SellOrBuyWidget::clearLevels()
{
    {
        std::unique_lock<std::shared_mutex> locker(lock);
        for (auto* side : {&asks, &bids}) {
            for (LadderLevel& l : *side) {
                l.priceText = l.volumeText = QStringLiteral("--");
                l.price = l.volume = 0;
                l.priceColor = l.volumeFlag = 0;
                l.volumeChange = 0;
            }
        }
    }
    update();
}

void SellOrBuyWidget::copyLevel(LadderLevel& into, const SimulationTradeSellBuyStruct::Row& row)
{
    const double price = row.price.value;
    const double volume = row.volume.value;
    // A level the feed could not price (NaN, negative) is shown empty and cannot be clicked.
    if (!std::isfinite(price) || price < 0 || row.price.text.isEmpty()) {
        into.priceColor = 0;
        into.price = 0;
        into.priceText = QStringLiteral("--");
    } else {
        into.priceColor = row.price.color;
        into.price = price;
        into.priceText = row.price.text;
    }
    into.volumeFlag = row.volume.flag;
    if (!std::isfinite(volume) || volume < 0 || row.volume.text.isEmpty()) {
        into.volumeChange = 0;
        into.volume = 0;
        into.volumeText = QStringLiteral("--");
        return;
    }
    const double change = volume - into.volume;
    const double cap = double(std::numeric_limits<qint64>::max() / 2);
    into.volumeChange = qint64(qBound(-cap, change, cap));
    into.volume = volume;
    into.volumeText = row.volume.text;
}

bool SellOrBuyWidget::updateLevels(const SimulationTradeSellBuyStruct& book, const Market::Quote::InstrumentKey& key,
                                   int followType)
{
    {
        std::unique_lock<std::shared_mutex> locker(lock);
        if (!m_hasKey || !sameKey(key, m_key)) return false;
        const int n = qMin(qMin(book.sell.size(), book.buy.size()), 5);
        for (int j = 0; j < n; ++j) {
            copyLevel(asks[j], book.sell.at(j));
            copyLevel(bids[j], book.buy.at(j));
        }
    }
    // A book comes many times a second: one notice waits for the GUI thread at a time, whose
    // receivers read the levels as they stand then.
    if (followType != 0 && followType != -1 && !m_followPending.exchange(true)) emit sigPriceType();
    if (!m_refreshPending.exchange(true)) emit sigTimerstart();
    return true;
}

void SellOrBuyWidget::slotFlashTimeout()
{
    flashTimer->stop();
    {
        std::unique_lock<std::shared_mutex> locker(lock);
        for (LadderLevel& l : asks) l.volumeChange = 0;
        for (LadderLevel& l : bids) l.volumeChange = 0;
    }
    update();
}

bool SellOrBuyWidget::isFlashing() const { return flashTimer->isActive(); }

double SellOrBuyWidget::firstAsk() const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return asks[0].price;
}

double SellOrBuyWidget::firstBid() const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return bids[0].price;
}

LadderLevel SellOrBuyWidget::askLevel(int i) const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return i >= 0 && i < 5 ? asks[i] : LadderLevel();
}

LadderLevel SellOrBuyWidget::bidLevel(int i) const
{
    std::shared_lock<std::shared_mutex> locker(lock);
    return i >= 0 && i < 5 ? bids[i] : LadderLevel();
}

void SellOrBuyWidget::setLadderFont(const QFont& f)
{
    font = f;
    updateRects();
    update();
}

void SellOrBuyWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateRects();
}

void SellOrBuyWidget::updateRects()
{
    const QFontMetrics fm(font);
    const int W = width(), H = height(), F = fm.height();
    const int rh = qMax(1, (H - F - 5) / 10);
    int L, B;
    if (LTranslater::lg != LTranslater::Chinese) {
        L = fm.horizontalAdvance(QStringLiteral("Bid"));
        B = L - 4;
    } else {
        L = fm.horizontalAdvance(QStringLiteral("Bd"));
        B = L;
    }
    const int X = L + B + 15;
    const int C = qMax(0, (W - X - 5) / 2);
    m_backgroundValid = false;
    std::unique_lock<std::shared_mutex> locker(lock);
    rowHeight = rh;
    askLabels.clear();
    bidLabels.clear();
    for (int k = 0; k < 5; ++k) {
        const int by = H - 5 * rh + k * rh;
        const int ay = H - 6 * rh - k * rh;
        for (int side = 0; side < 2; ++side) {
            const int y = side ? by : ay;
            const QRect label(5, y + (rh - L) / 2, L, L);
            const QRect badge(L + 7, y + (rh - L) / 2, B, L);
            LadderLevel& l = side ? bids[k] : asks[k];
            l.priceCell = QRect(X, y, C, rh);
            l.volumeCell = QRect(X + C, y, C, rh);
            (side ? bidLabels : askLabels).emplace_back(label, badge);
        }
    }
}

void SellOrBuyWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->pos();
    double value = 0;
    int kind = 0;  // 1 price, 2 volume
    {
        std::shared_lock<std::shared_mutex> locker(lock);
        for (int k = 0; k < 5 && !kind; ++k) {
            for (const LadderLevel* l : {&asks[k], &bids[k]}) {
                if (l->priceCell.contains(p)) {
                    if (l->priceText != QLatin1String("--")) { kind = 1; value = l->price; }
                    else kind = -1;
                    break;
                }
                if (l->volumeCell.contains(p)) {
                    if (l->volumeText != QLatin1String("--")) { kind = 2; value = l->volume; }
                    else kind = -1;
                    break;
                }
            }
        }
    }
    event->accept();
    if (kind == 1) emit sigPriceChanged(value);
    else if (kind == 2) emit sigVolunmChanged(value);
}

void SellOrBuyWidget::mouseMoveEvent(QMouseEvent*) { update(); }

void SellOrBuyWidget::leaveEvent(QEvent*) { update(); }

void SellOrBuyWidget::paintBackground(QPainter& painter, const QFont& small, const QString& askText,
                                      const QString& bidText) const
{
    painter.setFont(small);
    const int W = width();
    const int A = asks[0].priceCell.bottom() + 1;
    painter.fillRect(QRect(0, rowHeight, W, 5 * rowHeight), askAreaBrush);
    painter.fillRect(QRect(0, A - rowHeight, W, rowHeight), askFirstBrush);
    painter.fillRect(QRect(0, A, W, 5 * rowHeight), bidAreaBrush);
    painter.fillRect(QRect(0, A, W, rowHeight), bidFirstBrush);
    painter.fillRect(QRect(0, A, W, 1), QColor(0, 0, 0));
    const QColor white(255, 255, 255);
    for (size_t k = 0; k < askLabels.size() && k < 5; ++k) {
        for (int side = 0; side < 2; ++side) {
            const auto& labels = side ? bidLabels : askLabels;
            painter.setPen(pen);
            painter.drawText(labels[k].first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, side ? bidText : askText);
            painter.setPen(Qt::NoPen);
            painter.setBrush(side ? QColor(248, 78, 78) : QColor(59, 132, 239));
            // Only the badges' round corners need antialiasing; text and cells are axis-aligned.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawRoundedRect(labels[k].second, 2, 2);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(white);
            painter.drawText(labels[k].second, Qt::AlignCenter, QString::number(k + 1));
        }
    }
}

void SellOrBuyWidget::paintEvent(QPaintEvent*)
{
    static const QColor volumeColour(0xDB, 0xE2, 0xE8);
    QPainter painter(this);
    QFont small = font;
    small.setPixelSize(qMax(1, font.pixelSize() - 1));
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    const bool redUp = Utility::getRedisUp();
    const QString askText = LTranslater::getTranstext(724);
    const QString bidText = LTranslater::getTranstext(723);
    std::shared_lock<std::shared_mutex> locker(lock);
    const qreal ratio = devicePixelRatioF();
    const QString texts = askText + QChar(0) + bidText;
    if (!m_backgroundValid || texts != m_backgroundTexts || m_background.devicePixelRatioF() != ratio ||
        m_background.size() != size() * ratio) {
        m_background = QPixmap(size() * ratio);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter cache(&m_background);
        paintBackground(cache, small, askText, bidText);
        m_backgroundTexts = texts;
        m_backgroundValid = true;
    }
    painter.drawPixmap(0, 0, m_background);
    painter.setFont(small);
    for (int k = 0; k < 5; ++k) {
        for (int side = 0; side < 2; ++side) {
            const LadderLevel& l = side ? bids[k] : asks[k];
            const QRect ph = l.priceCell.adjusted(-5, 1, 0, -1);
            if (ph.contains(mouse)) painter.fillRect(ph, hoverBrush);
            painter.setPen(priceColour(l.priceColor, pen));
            painter.drawText(l.priceCell, Qt::AlignLeft | Qt::AlignVCenter, l.priceText);

            const QRect vh = l.volumeCell.adjusted(0, 1, 5, -1);
            if (vh.contains(mouse)) painter.fillRect(vh, hoverBrush);
            if (l.volumeChange != 0) {
                const bool rose = l.volumeChange > 0;
                const QPixmap& mark = (rose == redUp) ? redMark : greenMark;
                if (!mark.isNull()) painter.drawPixmap(vh.left(), vh.top() + (vh.height() - mark.height()) / 2, mark);
            }
            painter.setPen(volumeColour);
            painter.drawText(l.volumeCell, Qt::AlignRight | Qt::AlignVCenter, l.volumeText);
        }
    }
}
