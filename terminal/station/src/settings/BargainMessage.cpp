#include "BargainMessage.h"

#include "FillSound.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TradeOverInfoData.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Border.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

const QString kSoundOnIcon = QStringLiteral(":/Images/havesound.png");
const QString kSoundOffIcon = QStringLiteral(":/Images/nosound.png");

} // namespace

BargainMessage::BargainMessage() : PopupMessage(nullptr), m_sound(new FillSound(FillSound::defaultFile(), this))
{
    setMouseTracking(true);
    m_titleLabel->setText(LTranslater::getTranstext(209));
}

BargainMessage::~BargainMessage() = default;

void BargainMessage::setSoundOutput(std::function<void()> play)
{
    m_play = std::move(play);
}

void BargainMessage::playSound()
{
    if (m_play)
        m_play();
    else
        m_sound->play();
}

void BargainMessage::setTextColor(const QColor& colour)
{
    m_textColor = colour;
    for (PaintItem& item : m_items) item.pen.setColor(colour);
    update();
}

QString BargainMessage::quantityText(double quantity)
{
    const double whole = std::round(quantity);
    if (std::fabs(quantity - whole) < 1e-9 && std::fabs(whole) < 9.0e15)
        return QString::number(static_cast<qint64>(whole));
    QString text = QString::number(quantity, 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString BargainMessage::priceText(const TradeOverInfoData& deal)
{
    Market::Quote::InstrumentKey key;
    key.exchange = deal.exchange;
    const QByteArray code = deal.code.toUtf8();
    key.setCode(code.constData(), static_cast<std::size_t>(code.size()));
    bool typeFive = false;
    return QString::number(deal.price, 'f', Utility::getPrecision(key, typeFive, deal.price));
}

QString BargainMessage::dealLine(const TradeOverInfoData& deal)
{
    const QString side = LTranslater::getTranstext(deal.side == 1 ? 166 : 167);
    // One share or lot is said in the singular ("1 share", not "1 shares").
    const bool one = std::fabs(deal.volume - 1.0) < 1e-9;
    const QString unit = LTranslater::getTranstext(deal.code.contains(QLatin1Char('@')) ? (one ? 9702 : 995) : (one ? 9701 : 210));
    return deal.name + QLatin1Char('(') + deal.code + QLatin1Char('.') + Utility::exchangeIntToShortName(deal.exchange) +
           QStringLiteral(") ") + LTranslater::getTranstext(84) + side + quantityText(deal.volume) + unit;
}

void BargainMessage::buildText(const TradeOverInfoData& deal)
{
    if (deal.side != 1 && deal.side != -1) return;
    const ScreensDpi& dpi = ScreensDpi::getInstance();
    QFont font;
    font.setPixelSize(dpi.getFontsize() + 2);
    resetSize(font.pixelSize());
    const int width = static_cast<int>(dpi.getRealRate() * 280);
    const QPen pen(m_textColor, 1);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    m_items.clear();

    int y = m_fontSize + 20 + 15; // below the title strip
    const int x = 10;
    const QString first = dealLine(deal);
    if (metrics.horizontalAdvance(first) + 20 <= width) {
        pushData(pen, font, first, x, y, metrics, this);
        y += lineHeight + 10;
    } else {
        // Wrapped to the notice's width where the text allows a break (between words, between
        // CJK characters), so "Success" or a stock's code is never split; only a word wider than
        // the notice is. The lines keep their spaces, so together they read as the whole line.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(first, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width - 20);
            pushData(pen, font, first.mid(line.textStart(), line.textLength()), x, y, metrics, this);
            y += lineHeight + 10;
        }
        layout.endLayout();
    }
    pushData(pen, font, LTranslater::getTranstext(491) + QStringLiteral(":  ") + priceText(deal), x, y, metrics, this);
    y += lineHeight + 10;
    const QString time = deal.tradeTimeText.isEmpty() && deal.tradeTime.isValid()
                             ? deal.tradeTime.toString(QStringLiteral("hh:mm:ss"))
                             : deal.tradeTimeText;
    pushData(pen, font, LTranslater::getTranstext(489) + QStringLiteral(":  ") + time, x, y, metrics, this);
    setFixedSize(width, y + lineHeight + 20);
}

void BargainMessage::showIcon(bool soundOn)
{
    const QString path = soundOn ? kSoundOnIcon : kSoundOffIcon;
    if (path == m_iconPath) return;
    m_iconPath = path;
    const QPixmap pixmap(path);
    const QSize size(std::max(1, pixmap.width() - 5), std::max(1, pixmap.height() - 5));
    m_iconLabel->setFixedSize(size);
    m_iconLabel->setPixmap(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void BargainMessage::showNotice(const QPoint& corner, const TradeOverInfoData& deal)
{
    buildText(deal);
    const bool soundOn = SystemSingleton::getInstance()->getSoundTrade();
    showIcon(soundOn);
    if (soundOn) playSound();
    if (isHidden()) {
        move(corner.x() - width() - 1, corner.y() - height() - 1);
        show();
    }
    update();
}

QStringList BargainMessage::lines() const
{
    QStringList out;
    for (const PaintItem& item : m_items)
        if (!item.isLine) out << item.text;
    return out;
}

QRect BargainMessage::iconRect() const
{
    return QRect(m_iconLabel->mapTo(this, QPoint(0, 0)), m_iconLabel->size());
}

void BargainMessage::mousePressEvent(QMouseEvent* event)
{
    m_pressed = Pressed::None;
    if (event->button() == Qt::LeftButton && iconRect().contains(event->pos())) {
        m_pressed = Pressed::Icon;
        event->accept();
        return;
    }
    if (m_titleBorder->geometry().contains(event->pos())) {
        PopupMessage::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) m_pressed = Pressed::Body;
    event->accept();
}

void BargainMessage::mouseReleaseEvent(QMouseEvent* event)
{
    const Pressed pressed = m_pressed;
    m_pressed = Pressed::None;
    PopupMessage::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (pressed == Pressed::Icon && iconRect().contains(event->pos())) {
        SystemSingleton* system = SystemSingleton::getInstance();
        const bool soundOn = !system->getSoundTrade();
        system->setSoundTrade(soundOn);
        if (MessageBll* notices = LocalMemoryCache::getInstance()->getMess()) notices->updateData(soundOn ? 1 : 0);
        showIcon(soundOn);
    } else if (pressed == Pressed::Body && rect().contains(event->pos())
               && !m_titleBorder->geometry().contains(event->pos())) {
        emit sigShow();
    }
}
