#include "MiniStockSellOrBuyWidget.h"

#include "ButtonLine.h"
#include "SellOrBuyWidget.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SarvikChartLib/LableButton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractItemView>
#include <cmath>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QV/Base/Common/WallClock.h>

namespace {

QString miniText(int n) { return LTranslater::getTranstext(n); }

bool isUs(int exchange) { return exchange >= 9 && exchange <= 12; }

QColor lastColour(int code)
{
    if (code == 1) return QColor(255, 55, 55);
    if (code == 2) return QColor(15, 195, 81);
    return QColor(QStringLiteral("#DBE2E8"));
}

} // namespace

MiniStockSellOrBuyWidget::MiniStockSellOrBuyWidget(QWidget* parent)
    : QWidget(parent), m_ladder(new SellOrBuyWidget), m_channel(new TradingDishChannel),
      m_channelThread(new QThread(this)), m_pen(QColor(QStringLiteral("#919AA3")))
{
    usHourOffset = [] { return SystemSingleton::getInstance()->UsDateTime(); };
    now = [this] {
        // Beijing wall time is UTC + 8 h; US Eastern is that less the US hour offset.
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC);
        QDateTime wall = QDateTime(utc.date(), utc.time(), Qt::UTC).addSecs(8 * 3600);
        if (LTranslater::tz == LTranslater::UnitedStates) wall = wall.addSecs(-3600 * (usHourOffset ? usHourOffset() : 12));
        return wall;
    };
    m_stateText = miniText(373);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_ladder);

    m_channel->setBookInterval(TradingDishChannel::kTicketBookIntervalMs);
    m_channel->moveToThread(m_channelThread);

    connect(m_ladder, &SellOrBuyWidget::sigPriceType, this, &MiniStockSellOrBuyWidget::emitFollowPrice);
    connect(m_ladder, &SellOrBuyWidget::sigPriceChanged, this, &MiniStockSellOrBuyWidget::sigPriceChanged);
    connect(m_ladder, &SellOrBuyWidget::sigVolunmChanged, this, &MiniStockSellOrBuyWidget::sigVolunmChanged);
    connect(this, &MiniStockSellOrBuyWidget::sigStockChanged, m_channel, &TradingDishChannel::slotStockChanged);
    connect(this, &MiniStockSellOrBuyWidget::sigSubsnap, m_channel, &TradingDishChannel::slotSubsnap);
    connect(m_channel, &TradingDishChannel::sigMiniTick, this, &MiniStockSellOrBuyWidget::sigMiniTick);
    // Straight into the ladder on the channel's thread; the ladder drops books of any
    // instrument other than the one it shows.
    SellOrBuyWidget* ladder = m_ladder;
    connect(m_channel, &TradingDishChannel::sigTick, m_ladder,
            [ladder, this](SimulationTradeSellBuyStruct rows, Market::Quote::InstrumentKey key) {
                ladder->updateLevels(rows, key, m_followType.load());
            },
            Qt::DirectConnection);
    connect(this, &MiniStockSellOrBuyWidget::sigemitPrice, this, [this] {
        m_fillTrigger = false;
        applyDefaultTrigger();
        focusTrigger();
    }, Qt::QueuedConnection);
    connect(m_channel, &TradingDishChannel::sigLastTick, this,
            [this](SimulationTradeLastPrice line, Market::Quote::InstrumentKey key, int phase) { slotLastTick(line, key, phase); });
    // Started once every connection to the channel is made: its thread then sees them all.
    m_channelThread->start(QThread::InheritPriority);
    initTicketWidgets();
    setFontIndex(ScreensDpi::getInstance().getCurrentIndex());
    m_validityDate = now().date();
}

MiniStockSellOrBuyWidget::~MiniStockSellOrBuyWidget()
{
    m_channelThread->quit();
    m_channelThread->wait();
    delete m_channel;
}

QComboBox* MiniStockSellOrBuyWidget::validityCombo() const { return m_validityCombo; }

void MiniStockSellOrBuyWidget::initTicketWidgets()
{
    m_triggerEdit = new ButtonLine(this, -1, 1);
    m_triggerEdit->setLockState(false, true);
    m_validityCombo = new CutormCombox(this);
    m_trailingModeCombo = new QComboBox(this);
    m_trailingModeCombo->addItem(miniText(975));
    m_trailingModeCombo->addItem(miniText(976));
    m_hintLabel = new QLabel(this);
    m_hintLabel->setPixmap(QPixmap(QStringLiteral(":/Images/trade/hint.png")));
    m_hintLabel->setToolTip(miniText(977));
    m_riskButton = new LableButton(this);
    m_riskButton->setObjectName(QStringLiteral("riskButton"));
    m_riskButton->setText(miniText(263));
    for (QWidget* w : {static_cast<QWidget*>(m_triggerEdit), static_cast<QWidget*>(m_validityCombo),
                       static_cast<QWidget*>(m_trailingModeCombo), static_cast<QWidget*>(m_hintLabel),
                       static_cast<QWidget*>(m_riskButton)})
        w->hide();
    connect(m_validityCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0 && i < m_validityDates.size()) m_validityDate = m_validityDates.at(i);
        update();
    });
    connect(m_triggerEdit, &ButtonLine::signoChangeprice, this, [this] { m_followLast = false; });
    connect(m_riskButton, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(SystemSingleton::getInstance()->getRiskurl())); });
    connect(m_trailingModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i == 0) {
            m_triggerEdit->m_percentMode = false;
            if (lastPrice() > 0) m_triggerEdit->setPriceValue(lastPrice() * conditionRatio(QStringLiteral("TrailingStopSpread")));
        } else if (i == 1) {
            m_triggerEdit->m_percentMode = true;
            m_triggerEdit->setPriceString(
                QString::number(conditionRatio(QStringLiteral("TrailingStopRatio")) * 100, 'f', 2) + QLatin1Char('%'));
        }
    });
}

double MiniStockSellOrBuyWidget::lastPrice() const
{
    bool ok = false;
    const double v = m_lastPriceText.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 0;
}

double MiniStockSellOrBuyWidget::conditionRatio(const QString& key) const
{
    return SystemSingleton::getInstance()->getUsCondition(key).condition_trigger_ratio;
}

void MiniStockSellOrBuyWidget::setStock(const QString& code, int exchange, const StockSearch* search, bool flag)
{
    m_followLast = true;
    const Market::Quote::InstrumentKey key = Utility::convertKey(code, exchange);
    m_fixedSide = -1;
    if (m_ladder->hasInstrument() && Utility::compareInstrumentKey(key, m_ladder->currentKey()) && !forceReload) return;
    m_followType = -1;
    if (exchange == 7) {
        m_stateText = miniText(373);
        m_marketKind = 1;
        m_zoneText = QStringLiteral(" (") + miniText(438) + QLatin1Char(')');
        m_closeText = QStringLiteral(" 16:00 ") + miniText(264);
    } else if (isUs(exchange)) {
        const int state = SystemSingleton::getInstance()->getUstradeState();
        m_usExtended = state == 8 || state == 9;
        m_marketKind = 2;
        m_zoneText = QStringLiteral(" (") + miniText(67) + QLatin1Char(')');
        m_closeText = QStringLiteral(" 16:00 ") + miniText(264);
    } else {
        m_stateText = miniText(373);
        m_marketKind = 0;
        m_zoneText = QStringLiteral(" (") + miniText(438) + QLatin1Char(')');
        m_closeText = QStringLiteral(" 15:00 ") + miniText(264);
    }
    if (search) {
        m_triggerEdit->m_stockType = search->exchange;
        m_triggerEdit->m_market = search->tickRule;
        m_triggerEdit->m_precision = search->precision;
        m_triggerEdit->m_spread = search->priceTick;
    }
    m_triggerEdit->m_optionMode = false;
    m_lastPriceText = m_changeText = QStringLiteral("--");
    m_priceColor = 0;
    // The ladder forgets the previous stock at once: nothing of it can be clicked any more.
    m_ladder->switchInstrument(key);
    update();
    emit sigStockChanged(key, flag);
}

void MiniStockSellOrBuyWidget::slotLastTick(const SimulationTradeLastPrice& line, const Market::Quote::InstrumentKey& key,
                                            int state)
{
    if (!m_ladder->hasInstrument() || !Utility::compareInstrumentKey(key, m_ladder->currentKey())) return;
    if (isUs(key.exchange)) {
        if (state == 2) m_stateText = miniText(373);
        else m_stateText = miniText(SystemSingleton::getInstance()->getUstradeState() == 8 ? 908 : 909);
    }
    m_lastPriceText = line.price;
    m_changeText = line.change;
    m_priceColor = line.color;
    emit sigLastShown();
    emitFollowPrice();
    // The trigger defaults start only from a real price.
    if (m_fillTrigger && lastPrice() > 0) {
        if (m_followLast) emit sigemitPrice();
        else m_fillTrigger = false;
    }
    update();
}

void MiniStockSellOrBuyWidget::emitFollowPrice()
{
    double price = 0;
    if (m_followType == -1 || m_followType == 0) price = lastPrice();
    else if (m_followType == 1) price = m_ladder->firstAsk();
    else if (m_followType == 6) price = m_ladder->firstBid();
    else return;
    // "--" and empty levels offer no price to follow.
    if (price > 0) emit sigFollowPrice(price);
}

void MiniStockSellOrBuyWidget::setFollowType(int type)
{
    m_followType = type;
    emitFollowPrice();
}

void MiniStockSellOrBuyWidget::setFixedSide(int direction)
{
    if (direction == -1) m_fixedSide = m_side = 1;
    else m_fixedSide = m_side = 0;
    update();
}

void MiniStockSellOrBuyWidget::setOrderKind(const int& kind, bool fillTrigger)
{
    m_followLast = true;
    m_fillTrigger = fillTrigger;
    m_side = 0;
    if (!m_ticketShown) {
        m_triggerEdit->show();
        m_validityCombo->show();
        m_riskButton->show();
    }
    m_ticketShown = true;
    if (kind == 15) {
        m_orderKind = 15;
        m_triggerEdit->m_smallPricePrecision = false;
        m_side = -1;
        m_trailingModeCombo->hide();
        m_hintLabel->hide();
    } else if (kind == 16 || kind == 17) {
        m_triggerEdit->m_smallPricePrecision = true;
        m_triggerEdit->m_percentMode = false;
        m_orderKind = kind;
        m_trailingModeCombo->hide();
        m_hintLabel->hide();
    } else if (kind == 18) {
        m_triggerEdit->m_smallPricePrecision = true;
        m_triggerEdit->m_percentMode = false;
        m_trailingModeCombo->setCurrentIndex(0);
        if (lastPrice() > 0) m_triggerEdit->setPriceValue(lastPrice() * conditionRatio(QStringLiteral("TrailingStopSpread")));
        m_orderKind = 18;
        m_hintLabel->show();
        m_trailingModeCombo->show();
    }
    relayoutTicket();
    if (m_fillTrigger) {
        fillValidityDates(true);
        applyDefaultTrigger();
        focusTrigger();
    }
    m_ladder->hide();
    update();
}

void MiniStockSellOrBuyWidget::showLadder()
{
    if (!m_ticketShown) return;
    m_ticketShown = false;
    m_validityCombo->hide();
    m_triggerEdit->hide();
    m_riskButton->hide();
    m_side = -1;
    m_trailingModeCombo->hide();
    m_hintLabel->hide();
    m_ladder->show();
    update();
}

void MiniStockSellOrBuyWidget::refreshTicket(bool includeToday)
{
    fillValidityDates(includeToday);
    if (m_fillTrigger) applyDefaultTrigger();
    focusTrigger();
}

void MiniStockSellOrBuyWidget::applyDefaultTrigger()
{
    const double last = lastPrice();
    // Without a real price ("--") the trigger stays empty rather than 0.
    if (last <= 0) return;
    const bool sell = m_side == 1;
    switch (m_orderKind) {
    case 15:
        m_triggerEdit->setPriceString(m_lastPriceText);
        break;
    case 16: {
        const double r = conditionRatio(QStringLiteral("Stop"));
        m_triggerEdit->setPriceValue(sell ? last * (1 - r) : last * (1 + r));
        break;
    }
    case 17: {
        const double r = conditionRatio(QStringLiteral("StopLimit"));
        const double trigger = sell ? last * (1 - r) : last * (1 + r);
        m_triggerEdit->setPriceValue(trigger);
        emit sigStopLimit(trigger, !sell);
        break;
    }
    default:
        break;
    }
}

void MiniStockSellOrBuyWidget::fillValidityDates(bool includeToday)
{
    m_validityDates.clear();
    m_validityCombo->clear();
    const QDateTime current = now();
    const QDate today = current.date();
    const int h = current.time().hour();
    const int o = usHourOffset ? usHourOffset() : 12;
    int d = 0;
    bool addToday = !includeToday;
    if (LTranslater::tz == LTranslater::UnitedStates) {
        d = (m_marketKind != 2 && h + o >= 24) ? 1 : 0;
        if (includeToday) addToday = m_marketKind == 2 ? h < 16 : m_marketKind == 1 ? h + o < 16 : h + o < 15;
    } else {
        d = (m_marketKind == 2 && h < o) ? -1 : 0;
        const int L = o == 12 ? 4 : 5;
        if (includeToday) addToday = m_marketKind == 2 ? !(L <= h && h < o) : m_marketKind == 1 ? h < 16 : h < 15;
    }
    if (addToday) m_validityDates << today.addDays(d);
    const int dow = today.dayOfWeek();
    m_validityDates << today.addDays(1 + d) << today.addDays(2 + d) << today.addDays(7 - dow) << today.addDays(14 - dow);
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    const QDate next = today.addMonths(1);
    m_validityDates << monthEnd << QDate(next.year(), next.month(), next.daysInMonth());
    const QSignalBlocker block(m_validityCombo);
    int first = 0;
    if (m_validityDates.size() == 7) {
        m_validityCombo->addItem(m_validityDates.at(0).toString(QStringLiteral("MM-dd")) + QStringLiteral("    ") + miniText(269));
        first = 1;
    }
    for (int i = first, t = 270; i < m_validityDates.size(); ++i, ++t) m_validityCombo->addItem(miniText(t));
    m_validityCombo->setCurrentIndex(0);
    m_validityDate = m_validityDates.value(0, today);
    update();
}

void MiniStockSellOrBuyWidget::loadCondition(const QString& date, double value, int mode)
{
    if (mode == 4) {
        m_trailingModeCombo->setCurrentIndex(1);
        m_triggerEdit->setPriceString(QString::number(value * 100, 'f', 2) + QLatin1Char('%'));
    } else {
        m_triggerEdit->setPriceValue(value);
    }
    const QString md = date.mid(5, 5);
    for (int i = 0; i < m_validityDates.size(); ++i) {
        if (m_validityDates.at(i).toString(QStringLiteral("MM-dd")) == md) {
            m_validityCombo->setCurrentIndex(i);
            return;
        }
    }
    // A date none of the offered ones: the order keeps its own until the trader picks another.
    const QDate own = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!own.isValid()) return;
    m_validityDates.prepend(own);
    m_validityCombo->insertItem(0, own.toString(QStringLiteral("MM-dd")));
    m_validityCombo->setCurrentIndex(0);
    m_validityDate = own;
}

std::pair<QString, QString> MiniStockSellOrBuyWidget::getTriggerAndValidity() const
{
    QString validity;
    if (m_marketKind == 2) {
        const int o = usHourOffset ? usHourOffset() : 12;
        validity = m_validityDate.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 0") +
                   QString::number(o - 8) + QStringLiteral(":00") + miniText(264);
    } else {
        validity = m_validityDate.toString(QStringLiteral("yyyy-MM-dd")) + m_closeText;
    }
    return {m_triggerEdit->getLText(), validity};
}

QString MiniStockSellOrBuyWidget::validityText() const
{
    const QString date = m_validityDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (LTranslater::lg != LTranslater::Chinese) return date.mid(5, 5) + QStringLiteral(" before closed") + m_zoneText;
    return date + m_closeText + m_zoneText;
}

int MiniStockSellOrBuyWidget::trailingModeIndex() const { return m_trailingModeCombo->currentIndex(); }

void MiniStockSellOrBuyWidget::focusTrigger() { m_triggerEdit->setLFocus(); }

void MiniStockSellOrBuyWidget::setTicketHeight(int height)
{
    setFixedHeight(height);
    update();
}

void MiniStockSellOrBuyWidget::subSnapshot(bool on) { emit sigSubsnap(on); }

void MiniStockSellOrBuyWidget::setFontIndex(int index)
{
    const int s = ScreensDpi::getInstance().getFontsize(index);
    const double rate = ScreensDpi::getInstance().getRealRate(index);
    m_font.setPixelSize(s);
    QFont lf = m_font;
    m_ladder->setLadderFont(lf);
    setFixedWidth(int(rate * 140));
    m_riskButton->setStyleSheet(QStringLiteral("font-size:%1px;").arg(s - 1));
    m_riskButton->setFixedSize(QFontMetrics(m_font).horizontalAdvance(m_riskButton->text()) + 4, QFontMetrics(m_font).height());
    m_validityCombo->setFixedSize(width() - 10, int(rate * 24));
    m_validityCombo->setStyleSheet(QStringLiteral("font-size:%1px").arg(s));
    m_validityCombo->view()->setStyleSheet(QStringLiteral("font-size:%1px").arg(s));
    m_trailingModeCombo->setFixedSize(m_validityCombo->width() / 2, QFontMetrics(m_font).height() + 4);
    m_trailingModeCombo->setStyleSheet(QStringLiteral("font-size:%1px").arg(s));
    m_triggerEdit->setFixedSize(m_validityCombo->size());
    m_triggerEdit->setFontSize(index);
    const int F = QFontMetrics(m_font).height();
    m_switchRect = QRect(5, 2 * F + 15, m_validityCombo->width(), m_validityCombo->height());
    const QRect r = m_switchRect;
    const int cx = r.center().x();
    m_buyPolygon = QPolygon({QPoint(r.left() + 2, r.top()), QPoint(r.left(), r.top() + 2), QPoint(r.left(), r.bottom() - 2),
                             QPoint(r.left() + 2, r.bottom()), QPoint(cx - 8, r.bottom()), QPoint(cx + 8, r.top())});
    m_sellPolygon = QPolygon({QPoint(cx + 8, r.top()), QPoint(cx - 8, r.bottom()), QPoint(r.right() - 2, r.bottom()),
                              QPoint(r.right(), r.bottom() - 2), QPoint(r.right(), r.top() + 2), QPoint(r.right() - 2, r.top())});
    m_trailingModeCombo->move(5, m_switchRect.height() + 2 * F + 15 + 5);
    m_hintLabel->move(m_trailingModeCombo->geometry().right() + 10, m_trailingModeCombo->y());
    relayoutTicket();
    m_riskButton->move(width() - m_riskButton->width() - 5, height() - m_riskButton->height() - 12);
}

void MiniStockSellOrBuyWidget::relayoutTicket()
{
    const int F = QFontMetrics(m_font).height();
    const int y = m_side == -1 ? 2 * F + 20 : m_switchRect.bottom() + F + 10;
    m_triggerEdit->move(5, y);
    m_noteLines = Utility::getQstringData(m_validityCombo->width(), ScreensDpi::getInstance().getFontsize() - 2, miniText(711));
    QFont small = m_font;
    small.setPixelSize(qMax(1, m_font.pixelSize() - 2));
    const int lines = m_noteLines.size() * QFontMetrics(small).height();
    m_validityCombo->move(5, y + m_triggerEdit->height() + F + lines + 17);
}

void MiniStockSellOrBuyWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_riskButton->move(width() - m_riskButton->width() - 5, height() - m_riskButton->height() - 12);
    m_ladder->setFixedSize(width(), qMax(0, height() - 5));
    m_ladder->updateRects();
}

void MiniStockSellOrBuyWidget::chooseSide(int side)
{
    m_side = side;
    if (m_orderKind == 16 || m_orderKind == 17) applyDefaultTrigger();
    if (side == 0) emit sigBuy();
    else emit sigSell();
    update();
}

void MiniStockSellOrBuyWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (m_priceRect.contains(event->pos()) && lastPrice() > 0) emit sigPriceChanged(lastPrice());
    if (m_ticketShown && m_side != -1 && m_switchRect.contains(event->pos())) {
        if (event->pos().x() < m_sellPolygon.point(1).x()) {
            if (m_fixedSide != 1) chooseSide(0);
        } else if (event->pos().x() > m_sellPolygon.point(0).x()) {
            if (m_fixedSide != 0) chooseSide(1);
        }
    }
}

void MiniStockSellOrBuyWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = m_font;
    QFontMetrics fm(f);
    while (fm.horizontalAdvance(m_stateText + m_lastPriceText + m_changeText) + 15 > width() - 5 && f.pixelSize() > 9) {
        f.setPixelSize(f.pixelSize() - 1);
        fm = QFontMetrics(f);
    }
    p.setFont(f);
    const int F = QFontMetrics(m_font).height();
    p.setPen(m_pen);
    p.drawText(QRect(5, 0, fm.horizontalAdvance(m_stateText) + 1, F), Qt::AlignLeft | Qt::AlignVCenter, m_stateText);
    p.setPen(lastColour(m_priceColor));
    m_priceRect = QRect(fm.horizontalAdvance(m_stateText) + 10, 0, fm.horizontalAdvance(m_lastPriceText) + 1, F);
    p.drawText(m_priceRect, Qt::AlignLeft | Qt::AlignVCenter, m_lastPriceText);
    p.drawText(QRect(m_priceRect.right() + 5, 0, fm.horizontalAdvance(m_changeText) + 1, F), Qt::AlignLeft | Qt::AlignVCenter,
               m_changeText);
    p.fillRect(QRect(5, F + 5, width() - 10, 1), QColor(51, 53, 56));
    p.setFont(m_font);
    if (!m_ticketShown) return;
    p.setPen(m_pen);
    if (m_orderKind != 15) p.drawText(QPoint(5, F + 10 + fm.ascent()), miniText(974));
    if (m_orderKind != 18)
        p.drawText(QPoint(5, (m_orderKind == 15 ? F + 15 : m_switchRect.bottom() + 5) + fm.ascent()), miniText(266));
    if (m_side != -1) {
        p.fillRect(m_switchRect, QColor(QStringLiteral("#1D1F24")));
        const bool buy = m_side == 0;
        p.setPen(Qt::NoPen);
        p.setBrush(buy ? QColor(QStringLiteral("#FF4A4A")) : QColor(QStringLiteral("#45323F")));
        p.drawPolygon(m_buyPolygon);
        p.setBrush(buy ? QColor(QStringLiteral("#253145")) : QColor(QStringLiteral("#5399FF")));
        p.drawPolygon(m_sellPolygon);
        QColor dim(255, 255, 255, 80);
        p.setPen(buy ? QColor(QStringLiteral("#FFFFFF")) : dim);
        p.drawText(m_buyPolygon.boundingRect(), Qt::AlignCenter, miniText(166).trimmed());
        p.setPen(buy ? dim : QColor(QStringLiteral("#FFFFFF")));
        p.drawText(m_sellPolygon.boundingRect(), Qt::AlignCenter, miniText(167).trimmed());
    }
    QFont small = m_font;
    small.setPixelSize(qMax(1, m_font.pixelSize() - 2));
    p.setFont(small);
    const QFontMetrics sm(small);
    int y = m_triggerEdit->geometry().bottom() + 4;
    p.setPen(QColor(131, 143, 158));
    for (const QString& line : m_noteLines) {
        p.drawText(QRect(5, y, width() - 10, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += sm.height();
    }
    p.setFont(m_font);
    p.setPen(m_pen);
    p.drawText(QRect(5, y + 2, width() - 10, F), Qt::AlignLeft | Qt::AlignVCenter, miniText(267));
    p.setFont(small);
    p.setPen(QColor(131, 143, 158));
    const QString until = m_validityDate.toString(QStringLiteral("MM-dd")) + m_closeText + m_zoneText;
    p.drawText(QRect(5, m_validityCombo->geometry().bottom() + 4, m_validityCombo->width(), 3 * sm.height()),
               Qt::AlignLeft | Qt::TextWrapAnywhere, until);
}
