#include "MessageWindow.h"

#include "TradingInstanceMessage.h"

#include <SarvikBLL/OmsTradeRequests.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kCardsPerPage = 10;
constexpr int kMinListHeight = 497;
constexpr int kEmptyCentreY = 264;

const QColor kEmptyTextColour(0x5c, 0x61, 0x69);
const QColor kTitleColour(0xFF, 0xFF, 0xFF);
const QColor kTimeColour(0xA7, 0xAB, 0xB2);
const QColor kDetailColour(0x98, 0x9B, 0xA2);
const QColor kDividerColour(0x2E, 0x32, 0x3A);

QString t(int number) { return LTranslater::getTranstext(number); }

QFont yaHei(int pixelSize)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

} // namespace

// --- TradeMessageWidget ----------------------------------------------------------------------------

TradeMessageWidget::TradeMessageWidget(QWidget* parent) : QWidget(parent)
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    m_rowHeight = std::max(1, static_cast<int>(70 * rate));
    m_pad = static_cast<int>(10 * rate);
    m_titleFont = yaHei(static_cast<int>(14 * rate));
    m_timeFont = yaHei(static_cast<int>(12 * rate));
    m_emptyPicture = QPixmap(QStringLiteral(":/Images/nomessage.png"));
    setFixedHeight(kMinListHeight);

    // The channel answers and pushes on the order system's dispatch thread; `this` as context
    // queues them here and ends the connections with the list.
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    connect(channel, &OMSTradeChannel::sigRespTradeList, this, &TradeMessageWidget::onTradeList, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRespTradeOver, this, &TradeMessageWidget::onTradeOver, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigForceLogout, this, &TradeMessageWidget::dropDeals, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRtnLoginOMS, this,
            [this](int errorId, const QString&) {
                if (errorId == 0) accountLoggedIn();
            },
            Qt::QueuedConnection);
    connect(TradingInstanceMessage::getInstance(), &TradingInstanceMessage::SendOrPostListMessage, this,
            &TradeMessageWidget::receiveHubMessage);
}

void TradeMessageWidget::receiveHubMessage(const QVariant& message)
{
    if (message.userType() != qMetaTypeId<RwhfInfoData>()) return;
    const int state = static_cast<int>(message.value<RwhfInfoData>());
    if (state == 3) dropDeals();
    else if (state == 4) accountLoggedIn();
}

void TradeMessageWidget::accountLoggedIn()
{
    const QString account = SystemSingleton::getInstance()->getFoundsAccount();
    if (account == m_account) return;
    // Another account's fills must not stay listed under this one.
    if (!m_account.isEmpty() || !m_deals.isEmpty()) dropDeals();
    m_account = account;
}

void TradeMessageWidget::dropDeals()
{
    m_deals.clear();
    m_ids.clear();
    m_taking = false;
    m_page = 1;
    m_shown = 0;
    setFixedHeight(kMinListHeight);
    update();
}

void TradeMessageWidget::queryFor(const QString& account)
{
    m_account = account;
    m_taking = true;
}

void TradeMessageWidget::onTradeList(const QV::RspInfoField&)
{
    if (!m_taking) return;
    // An answer with an error still shows what the channel holds (perhaps nothing).
    m_deals = OMSTradeChannel::getInstance()->getTradeList();
    m_ids.clear();
    m_ids.reserve(m_deals.size());
    for (const TradeOverInfoData& d : m_deals) {
        if (!d.tradeId.isEmpty()) m_ids.insert(d.tradeId);
    }
    if (!isVisible()) return;
    m_page = 1;
    setPage(m_page);
    applyPageHeight();
    update();
}

void TradeMessageWidget::onTradeOver(const TradeOverInfoData& deal)
{
    // A deal without an id cannot be told from its own repeat; the next query lists what the
    // order system holds.
    if (!m_taking || deal.tradeId.isEmpty() || m_ids.contains(deal.tradeId)) return;
    m_ids.insert(deal.tradeId);
    m_deals.append(deal);
    if (isVisible()) update();
}

void TradeMessageWidget::addPage()
{
    ++m_page;
    setPage(m_page);
    applyPageHeight();
    if (isVisible()) update();
}

void TradeMessageWidget::setPage(int& page)
{
    m_shown = page * kCardsPerPage;
    if (m_shown <= 0) {
        m_shown = 0;
        page = 0;
    }
    const int count = m_deals.size();
    if (m_shown >= count) {
        m_shown = count;
        page = (count + kCardsPerPage - 1) / kCardsPerPage;
    }
}

void TradeMessageWidget::applyPageHeight() { setFixedHeight(std::max(m_shown * m_rowHeight, kMinListHeight)); }

const TradeOverInfoData* TradeMessageWidget::dealAt(int card) const
{
    if (card < 0 || card >= m_shown || card >= m_deals.size()) return nullptr;
    return &m_deals.at(m_deals.size() - 1 - card);
}

QString TradeMessageWidget::titleText(const TradeOverInfoData& deal) const
{
    return t(222) + QStringLiteral("：%1 (%2.%3)").arg(deal.name, deal.code, Utility::exchangeIntToShortName(deal.exchange));
}

QString TradeMessageWidget::detailText(const TradeOverInfoData& deal) const
{
    // Only the two directions the order system defines get a word; anything else is not shown
    // as a sale.
    const QString side = deal.side == 1 ? t(725) : deal.side == -1 ? t(726) : QStringLiteral("--");
    // One share or lot is said in the singular.
    const bool one = deal.volume == 1;
    const QString unit = deal.code.contains(QLatin1Char('@')) ? t(one ? 9702 : 995) : t(one ? 9701 : 210);
    return deal.tradeTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QStringLiteral("  %1 %2  %3,%4: %5")
               .arg(side)
               .arg(deal.volume)
               .arg(unit, t(491), Utility::priceToStringByExhchange(deal.price, deal.exchange));
}

void TradeMessageWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_lastFirst = 0;
    m_lastCount = 0;
    if (m_deals.isEmpty()) {
        paintEmpty(painter);
        return;
    }
    m_width = width();
    const int visible = std::min(m_shown, static_cast<int>(m_deals.size()));
    if (visible <= 0) return;
    // Only the cards the exposed area crosses: a card reaches down to its divider line.
    const QRect area = event->rect();
    const int first = std::max(0, (area.top() - 1) / m_rowHeight);
    const int last = std::min(visible - 1, area.bottom() / m_rowHeight);
    for (int card = first; card <= last; ++card) paintCard(painter, card, m_deals.at(m_deals.size() - 1 - card));
    m_lastFirst = first;
    m_lastCount = std::max(0, last - first + 1);
}

void TradeMessageWidget::paintEmpty(QPainter& painter)
{
    const QPixmap& picture = m_emptyPicture;
    const int left = width() / 2 - picture.width() / 2;
    const int top = kEmptyCentreY - picture.height() / 2;
    painter.drawPixmap(left, top, picture);
    painter.setFont(m_titleFont);
    painter.setPen(kEmptyTextColour);
    const QRect textRect(left, top + picture.height() + 10, picture.width(), QFontMetrics(m_titleFont).height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, t(707));
}

void TradeMessageWidget::paintCard(QPainter& painter, int card, const TradeOverInfoData& deal)
{
    const int H = m_rowHeight;
    const int P = m_pad;
    const int W = m_width;
    const int A = (H - 3 * P) / 2;
    const QRect titleRect(P, static_cast<int>(card * H + 1.5 * P), W - 2 * P, A);
    painter.setFont(m_titleFont);
    painter.setPen(kTitleColour);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, titleText(deal));
    painter.setFont(m_timeFont);
    painter.setPen(kTimeColour);
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter, deal.tradeTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    const QRect detailRect(P, card * H + 2 * P + A, W - 2 * P, A);
    painter.setFont(m_titleFont);
    painter.setPen(kDetailColour);
    painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter, detailText(deal));
    // The divider as a filled span, cheaper than a one-pixel line on the raster engine.
    painter.fillRect(QRect(P, (card + 1) * H, W - 2 * P + 1, 1), kDividerColour);
}

// --- MessageWindow ---------------------------------------------------------------------------------

MessageWindow::MessageWindow(QWidget* parent) : BaseDialog(parent)
{
    setTitle(t(222), Qt::AlignLeft | Qt::AlignVCenter);
    setTitleIcon(QStringLiteral(":/Images/menu/titleMsg.png"));
    setFixedSize(646, 529);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    m_scroll->verticalScrollBar()->setObjectName(QStringLiteral("OperationStockBar"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar = m_scroll->verticalScrollBar();
    m_scrollBar->setSingleStep(40);

    m_list = new TradeMessageWidget(m_scroll);
    m_scroll->setWidget(m_list);

    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_scrollBar->maximum()) emit sigAddRow();
    });
    connect(this, &MessageWindow::sigAddRow, m_list, &TradeMessageWidget::addPage);

    setContentWidget(m_scroll);
}

void MessageWindow::resizeEvent(QResizeEvent* event)
{
    BaseDialog::resizeEvent(event);
    if (m_list) m_list->setFixedWidth(m_scroll->width());
}

void MessageWindow::refresh()
{
    m_scrollBar->setValue(0);
    TradeEntrustReqData request;
    request.account = SystemSingleton::getInstance()->getFoundsAccount();
    m_list->queryFor(request.account);
    OMSTradeChannel::getInstance()->reqTradeList(request);
}
