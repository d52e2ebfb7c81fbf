#include "TradeWidget.h"

#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TotalMoneyWidget.h"
#include "TradePrompts.h"
#include "TypeCombox.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCommon/HandlerGate.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <chrono>

QVector<TradeWidget*> TradeWidget::s_tradeWidgets(TradeWidget::kRegistrySize, nullptr);
int TradeWidget::s_focusedNumber = -1;
ServiceStockInfo TradeWidget::s_stockInfo;
QString TradeWidget::s_usPreMarketText;
QString TradeWidget::s_dayTradeText;

namespace {

const QString kSample = QStringLiteral("测试");

bool inRegistry(int number) { return number >= 0 && number < TradeWidget::kRegistrySize; }

// The caption column: the two-character sample, or the widest caption when a language's
// captions are longer, so none is cut.
int captionWidth(const QFont& font)
{
    const QFontMetrics fm(font);
    int w = fm.horizontalAdvance(kSample);
    for (int n : {371, 487, 690}) w = qMax(w, fm.horizontalAdvance(LTranslater::getTranstext(n)));
    return w;
}

int maxViewHeight(const QWidget* view, const QFont& font)
{
    return qMax(view->sizeHint().height(), 2 * (QFontMetrics(font).height() + 12));
}

} // namespace

TradeWidget::TradeWidget(int number, QWidget* parent)
    : TradingBaseWidget(parent), m_number(number), m_gate(std::make_shared<HandlerGate>())
{
    qRegisterMetaType<StockSearch>("StockSearch");
    m_typeText = t(137);
    m_moveShrMag->setMoveshr(true, false);
    if (inRegistry(m_number)) s_tradeWidgets[m_number] = this;

    confirm = [](ReadLocalDataBase::DataName name, const QString& title, const QPoint& at, QList<QString>& lines) {
        return TradePrompts::DataBase(name, title, at, lines);
    };
    notify = [this](const QString& text) { showNotice(text); };
    linkUp = [] { return OMSTradeChannel::getInstance()->isomsConnect(); };
    m_noticeWatch = new QTimer(this);
    m_noticeWatch->setInterval(kNoticeWatchMs);
    connect(m_noticeWatch, &QTimer::timeout, this, [this] {
        if (!m_notice) {
            m_noticeWatch->stop();
            return;
        }
        if (m_noticeWantsLink && linkUp && linkUp()) {
            m_noticeWatch->stop();
            m_notice->close();
        }
    });
    inform = [](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
    };
    riskCue = [this](const QString& kind) { return TradePrompts::TradeCue(kind, this); };
    // The questions' boxes live on the stack: they must not delete themselves when closed.
    askRepeatOrder = [this](const QString& text) {
        return TradePrompts::askRepeat(LTranslater::getTranstext(394), text, this);
    };
    askPriceStep = [this](const QString& text) {
        MessageDialog box(LTranslater::getTranstext(394), true, false, this);
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        box.SetBtnText(LTranslater::getTranstext(961), LTranslater::getTranstext(7));
        box.SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
        return TradePrompts::execQuestion(box) == 1;
    };
    steadyMs = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    stockInfoSource = [](const QString& code, const QString& exchange) {
        return StockService::getStockBasicInfo(code, exchange);
    };
    savedNumSource = [](const QString& code, int exchange) {
        StockNumberBLL* bll = LocalMemoryCache::getInstance()->GetStockNumberBLL();
        return bll ? bll->SearchNum(code, exchange) : QStringLiteral("-1");
    };

    positionSource = [](const QString& code, int exchange, qint64& position) {
        return OMSTradeChannel::getInstance()->getPositionSell(code, exchange, position);
    };
    // A locked account keeps its order-system session: an answer still on its way at the lock
    // must not make the locked ticket know the holding.
    positionReady = [] {
        return LocalMemoryCache::getInstance()->getAccountLoginStatus()
               && OMSTradeChannel::getInstance()->positionListAnswered();
    };

    m_titleLabel = new QLabel;
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLeftLayout = new QHBoxLayout;
    m_titleLeftLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLeftLayout->addWidget(m_titleLabel);
    m_titleRightLayout = new QHBoxLayout;
    m_titleRightLayout->setContentsMargins(0, 0, 0, 0);
    m_closeButton = new QPushButton;
    m_closeButton->setObjectName(QStringLiteral("closeBtn"));
    m_closeButton->setFixedWidth(20);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(10, 0, 5, 0);
    titleRow->addLayout(m_titleLeftLayout);
    titleRow->addStretch();
    titleRow->addLayout(m_titleRightLayout);
    titleRow->addWidget(m_closeButton, 2);
    m_titleBorder->setLayout(titleRow);

    m_stockEdit = new CompleterLine(this);
    m_typeCombox = new TypeCombox(this);
    m_priceLine = new ButtonLine(this, -1, 1);
    m_numWidget = new StockNumWidget(this);
    m_maxView = new MaxBuySellView(this);
    m_ladder = new MiniStockSellOrBuyWidget(this);
    m_amountTip = new TotalMoneyWidget(this);
    m_amountTip->hide();
    m_downButton = new QPushButton(this);
    m_downButton->setObjectName(QStringLiteral("downBtn1"));
    m_downButton->setEnabled(false);
    m_downButton->setFixedSize(14, 14);
    m_downButton->hide();
    m_presetButton = new LableButton(this);
    m_presetButton->setText(t(535));
    m_presetButton->setObjectName(QStringLiteral("LabelBtn"));
    m_loanLabel = new QLabel(t(1033), this);
    m_loanLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_loanLabel->hide();
    m_loanButton = new LableButton(this);
    m_loanButton->setText(t(1000) + QStringLiteral(">"));
    m_loanButton->setObjectName(QStringLiteral("LabelBtn"));
    m_loanButton->hide();
    m_storageWidget = new StorageWidget(this);
    m_storageWidget->hide();
    m_buyButton = new QPushButton(t(166), this);
    m_buyButton->setObjectName(QStringLiteral("buyButton"));
    m_sellButton = new QPushButton(t(167), this);
    m_sellButton->setObjectName(QStringLiteral("sellButton"));
    m_submitButton = new QPushButton(t(457), this);
    m_submitButton->hide();
    m_unlockButton = new QPushButton(t(567), this);
    m_unlockButton->setObjectName(QStringLiteral("unLockTradeBtn"));
    m_unlockButton->hide();
    m_orderStateLine = new QLabel(this);
    m_orderStateLine->setObjectName(QStringLiteral("orderStateLine"));
    m_orderStateLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_orderStateLine->hide();
    m_linkSilent = OMSTradeChannel::getInstance()->tradeLinkSilent();
    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    m_refreshTimer = new QTimer(this);
    m_savedNumWatcher = new QFutureWatcher<QString>(this);
    m_stockInfoWatcher = new QFutureWatcher<ServiceStockInfo>(this);
    m_preTradeWatcher = new QFutureWatcher<QString>(this);
    connect(m_savedNumWatcher, &QFutureWatcherBase::finished, this,
            [this] { applySavedQuantity(m_savedNumWatcher->result()); });
    connect(m_stockInfoWatcher, &QFutureWatcherBase::finished, this, &TradeWidget::onStockInfoReady);

    setTabOrder(m_stockEdit->GetLineEdit(), m_priceLine->getPLineEdit());
    setTabOrder(m_priceLine->getPLineEdit(), m_numWidget->getPLineEdit());

    // Auto-repeated keys and presses on the order buttons never place an order.
    for (QWidget* w : {static_cast<QWidget*>(m_buyButton), static_cast<QWidget*>(m_sellButton),
                       static_cast<QWidget*>(m_submitButton)})
        w->installEventFilter(this);

    initConnections();

    // Raised on the data centre's thread: a ticket being destroyed is gated off first.
    const std::shared_ptr<HandlerGate> gate = m_gate;
    m_basicConnection = StockDataCenter::getInstance()->sigBasicInfoRefresh.connect([this, gate](int exchange) {
        GatePass pass(*gate);
        if (!pass) return;
        if (exchange == 7) emit sigBasic();
    });
    connect(this, &TradeWidget::sigBasic, this, &TradeWidget::onBasicDataChanged, Qt::QueuedConnection);

    m_marginAccount = SystemSingleton::getInstance()->getAccountType() == QLatin1String("1");
    m_orderTimeWindow = SystemSingleton::getInstance()->getOrderTimeStampOut();
    if (m_orderTimeWindow <= 0) m_orderTimeWindow = 100;
}

void TradeWidget::showNotice(const QString& text)
{
    // One notice per ticket: the newer event's replaces the older one, nothing stacks.
    if (m_notice) m_notice->close();
    auto* box = new MessageDialog(LTranslater::getTranstext(394), true, true, nullptr);
    box->SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
    box->show();
    m_notice = box;
    m_noticeWantsLink = text == LTranslater::getTranstext(922);
    if (m_noticeWantsLink) m_noticeWatch->start();
    else m_noticeWatch->stop();
}

void TradeWidget::setNoticeWatch(int milliseconds)
{
    m_noticeWatch->setInterval(milliseconds > 0 ? milliseconds : kNoticeWatchMs);
}

TradeWidget::~TradeWidget()
{
    delete m_notice.data();
    m_gate->close();
    m_basicConnection.disconnect();
    // Results of lookups still running are no longer wanted.
    m_savedNumWatcher->disconnect(this);
    m_stockInfoWatcher->disconnect(this);
    m_preTradeWatcher->disconnect(this);
    handOverAwaited();
    if (inRegistry(m_number) && s_tradeWidgets[m_number] == this) s_tradeWidgets[m_number] = nullptr;
}

QString TradeWidget::t(int n) const { return LTranslater::getTranstext(n); }

bool TradeWidget::showsMarketPrice() const { return m_priceLine->getLText() == t(492); }

double TradeWidget::enteredPrice() const
{
    return showsMarketPrice() ? m_lastPrice : PriceEntryCore::readNumber(m_priceLine->getLText());
}

void TradeWidget::initConnections()
{
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(this, &TradeWidget::SigSet, m_storageWidget, [this] { m_storageWidget->loadStorage(); });
    connect(m_stockEdit, &CompleterLine::sigStockChange, this, &TradeWidget::onCompleterStock);
    connect(m_typeCombox, &TypeCombox::sigTextChanged, this, [this](const QString& text) { typeChanged(text); });
    connect(m_priceLine, &ButtonLine::sigDataChange, this,
            [this](double& value, int precision) { onPriceDataChanged(value, precision); });
    connect(m_priceLine, &ButtonLine::sigEnterClicked, m_numWidget, [this] { m_numWidget->setLFocus(); });
    connect(m_priceLine, &ButtonLine::signoChangeprice, this, &TradeWidget::resetPriceKind);
    connect(m_priceLine, &ButtonLine::sigBoxChanged, this, &TradeWidget::onPriceKindChanged);
    connect(m_numWidget, &StockNumWidget::sigNumChanged, this, [this] { updateAmountTip(true); });
    connect(m_numWidget, &StockNumWidget::sigKeyTab, this, [this] {
        if (m_typeCombox->isButtonEnabled()) m_typeCombox->openList();
        else showPresets();
    });
    connect(m_buyButton, &QPushButton::clicked, this, &TradeWidget::slotBuy);
    connect(m_sellButton, &QPushButton::clicked, this, &TradeWidget::slotSell);
    connect(m_presetButton, &QPushButton::clicked, this, &TradeWidget::showPresets);
    connect(m_storageWidget, &StorageWidget::SigNum, this, &TradeWidget::onPresetChosen);
    connect(m_storageWidget, &StorageWidget::SigUpdate, this, [this] {
        refreshMaxBuy();
        refreshMaxSell();
    });
    connect(m_maxView, &MaxBuySellView::SigTextNum, this, [this](const QString& text) {
        m_numWidget->setLText(text);
        updateAmountTip(true);
    });
    connect(m_loanButton, &QPushButton::clicked, this, [this](bool checked) { emit sigShowStockLoan(m_stock, checked); });
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigFollowPrice, this, [this](double p) { LastPriceChanged(p); });
    // The price step beside the price entry follows the last price while no price is entered.
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigLastShown, this, [this] { update(); });
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigPriceChanged, this, [this](double price) {
        if (!m_priceLine->isEnabled() || !m_priceLine->isOkEnabled()) return;
        resetPriceKind();
        m_priceLine->setLFocus();
        m_priceLine->setPrice(price);
    });
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigVolunmChanged, this, [this](double quantity) {
        m_numWidget->setLText(QStringLiteral("%L1").arg(qint64(quantity)));
        updateAmountTip(true);
    });
    connect(m_tipTimer, &QTimer::timeout, this, &TradeWidget::hideAmountTip);
    connect(m_refreshTimer, &QTimer::timeout, this, &TradeWidget::onRefreshTimer);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigUpdateLoanStockPosition, this,
            &TradeWidget::onLoanPositionChanged, Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRespEntrustRtn, this,
            [this](const TradeEntrustNodeData& row) { onOrderReport(row); }, Qt::QueuedConnection);
    // The ticket learns the request id of its own order from the request itself, on this
    // thread; the answers that follow are queued behind it.
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigOrderOutcomeUnknown, this,
            [this](int id) { onOrderOutcomeUnknown(id); }, Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigOrderAnswered, this,
            [this](int id) { onOrderAnswered(id); }, Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRespEntrustList, this,
            [this] { onOrderListAnswered(); }, Qt::QueuedConnection);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigTradeLinkSilent, this,
            [this](bool silent) { onTradeLinkSilent(silent); }, Qt::QueuedConnection);
    // New funds (an order reserved cash, a cancel freed it, a fill paid): what may be bought
    // and sold is worked out again, not left at the figures of before the order.
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigAssetsUpdated, this,
            [this] { if (!m_stock.code.isEmpty()) refreshQuantities(true); }, Qt::QueuedConnection);
}

void TradeWidget::onCompleterStock(const CompleterStock& picked)
{
    StockSearch found = StockSearchCache::getInstance()->quickGet(picked.code, picked.exchange);
    if (found.kind == StockSearch::KindNone) found = StockSearchCache::getInstance()->getOptionStock(picked.code);
    if (found.kind == StockSearch::KindNone) return;
    onStockChanged(found);
}

bool TradeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return true;
    }
    return TradingBaseWidget::eventFilter(watched, event);
}

// --- Registry and focus ---------------------------------------------------------------------

bool TradeWidget::raiseAndFocus(QWidget* widget)
{
    if (!widget) return false;
    widget->raise();
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TradeWidget::raiseTicket(int number)
{
    if (!inRegistry(number)) return false;
    return raiseAndFocus(s_tradeWidgets[number]);
}

void TradeWidget::shortcutOrder(int direction)
{
    int chosen = 0;
    for (int i = 0; i <= 26; ++i) {
        TradeWidget* w = s_tradeWidgets[i];
        if (w && w->window() == QApplication::activeWindow()) {
            chosen = i;
            break;
        }
    }
    TradeWidget* w = s_tradeWidgets[chosen];
    if (!w) return;
    if (direction == 1) w->slotBuy();
    else w->slotSell();
}

void TradeWidget::focusEntry(int number)
{
    if (!inRegistry(number) || !s_tradeWidgets[number]) return;
    TradeWidget* w = s_tradeWidgets[number];
    if (w->m_stockEdit->isEnabled()) {
        w->m_stockEdit->SetLineEditFocus();
        w->m_stockEdit->GetLineEdit()->selectAll();
    } else if (w->m_priceLine->isOkEnabled()) {
        w->m_priceLine->setLFocus();
        w->m_priceLine->selectLAll();
    } else {
        w->m_numWidget->setLFocus();
        w->m_numWidget->selectLAll();
    }
}

bool TradeWidget::focusAnyTicket()
{
    for (int i = 1; i < kRegistrySize; ++i) {
        TradeWidget* w = s_tradeWidgets[i];
        if (!w) continue;
        if (w->m_simpleMode == 1) {
            w->m_typeCombox->closeList();
            w->m_stockEdit->SetLineEditFocus();
            return true;
        }
        if (w->stepEntryFocus()) return true;
    }
    return false;
}

void TradeWidget::clearAllAccountData()
{
    for (TradeWidget* w : s_tradeWidgets)
        if (w) w->clearAccountData();
}

bool TradeWidget::stepEntryFocus()
{
    if (m_refreshing) {
        m_refreshTimer->stop();
        m_refreshing = false;
        showPresets();
        return true;
    }
    if (m_typeCombox->isOpen()) {
        m_typeCombox->closeList();
        showPresets();
        return true;
    }
    if (m_storageWidget->isVisible()) {
        m_storageWidget->hide();
        if (m_stockEdit->isEnabled()) m_stockEdit->SetLineEditFocus();
        else if (m_priceLine->isOkEnabled()) m_priceLine->setLFocus();
        else {
            m_numWidget->setLFocus();
            m_numWidget->selectLAll();
        }
        return true;
    }
    return false;
}

bool TradeWidget::stepFocus()
{
    if (m_simpleMode == 1) {
        m_typeCombox->closeList();
        m_stockEdit->SetLineEditFocus();
        return true;
    }
    return stepEntryFocus();
}

void TradeWidget::showPresets()
{
    if (m_storageWidget->isVisible()) return;
    m_storageWidget->show();
    m_storageWidget->raise();
    // The popup is a window of its own: it is placed on the screen, below the presets button.
    const QPoint at(m_numWidget->geometry().right() - m_storageWidget->width(), m_presetButton->geometry().top() + 30);
    m_storageWidget->move(mapToGlobal(at));
}

void TradeWidget::setButtonsEnabledState(bool loggedIn, bool clear)
{
    if (loggedIn) {
        m_unlockButton->hide();
        if (m_number > 26) {
            m_submitButton->show();
        } else {
            const int kind = m_typeCombox->currentKind();
            if (kind == 16 || kind == 17 || kind == 18) {
                const bool sell = m_ladder->conditionSide() != 0;
                m_sellButton->setVisible(sell);
                m_buyButton->setVisible(!sell);
            } else {
                m_buyButton->show();
                m_sellButton->show();
            }
        }
    } else {
        m_unlockButton->show();
        if (m_number > 26) m_submitButton->hide();
        else {
            m_buyButton->hide();
            m_sellButton->hide();
        }
        if (clear) clearAccountData();
    }
    m_storageWidget->setEnabled(loggedIn);
}

void TradeWidget::setRefreshing()
{
    m_refreshing = true;
    m_refreshTimer->start(1000);
}

void TradeWidget::onRefreshTimer()
{
    if (m_stockEdit->IsFocus() || m_priceLine->hasLFocus() || m_numWidget->hasLFocus()) {
        m_refreshing = false;
        m_refreshTimer->stop();
    }
}

void TradeWidget::hideAmountTip()
{
    if (!m_amountTip->isVisible()) return;
    m_downButton->hide();
    m_amountTip->hide();
    m_tipTimer->stop();
}

// --- Virtual defaults -----------------------------------------------------------------------

void TradeWidget::setStock(StockSearch&, bool) {}
void TradeWidget::startRefresh() {}
void TradeWidget::typeChanged(QString) {}
void TradeWidget::priceChanged() {}
void TradeWidget::placeOrder(int) {}
void TradeWidget::LastPriceChanged(double) {}

// --- Events ---------------------------------------------------------------------------------

void TradeWidget::focusInEvent(QFocusEvent* event)
{
    TradingBaseWidget::focusInEvent(event);
    s_focusedNumber = m_number;
}

void TradeWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    s_focusedNumber = -1;
}

void TradeWidget::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) handOverAwaited();
    if (inRegistry(m_number) && s_tradeWidgets[m_number] == this) s_tradeWidgets[m_number] = nullptr;
    if (m_number <= 16) saveQuantity();
}

void TradeWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_number <= 16) saveQuantity();
}

void TradeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (m_number == 0) return;
    if (m_titleBorder->geometry().contains(event->pos()))
        FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(RwhfInfoData(1)));
}

int TradeWidget::captionColumnWidth(const QFont& font) { return captionWidth(font); }

// --- Painting and layout --------------------------------------------------------------------

void TradeWidget::paintFields(QPainter* painter, bool full)
{
    painter->setPen(QPen(QColor(QStringLiteral("#919AA3")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setFont(m_font);
    const QFontMetrics fm(m_font);
    const int px = m_font.pixelSize() > 0 ? m_font.pixelSize() : fm.height();
    auto baseline = [&](const QRect& row) { return row.bottom() - (row.height() - px) / 2; };
    painter->drawText(10, baseline(m_stockEdit->geometry()), t(371));
    // On the kind's own row: the combo grows downwards while its list is unfolded.
    painter->drawText(10, baseline(QRect(m_typeCombox->pos(), QSize(m_typeCombox->width(), m_typeCombox->headHeight()))),
                      t(487));
    painter->drawText(10, baseline(m_numWidget->geometry()), t(690));

    const int priceBase = baseline(m_priceLine->geometry());
    QString badge;
    QColor fill, ink;
    if (m_typeText.contains(QLatin1String("Mkt"))) badge = QStringLiteral("MKT");
    else if (m_typeText == t(492) || m_typeText == t(572) || m_typeText == t(573)) badge = m_typeText;
    if (badge.isEmpty()) {
        painter->drawText(10, priceBase, m_typeText);
    } else {
        if (badge == QLatin1String("MKT") || badge == t(492)) {
            fill = QColor(QStringLiteral("#775D30"));
            ink = QColor(QStringLiteral("#FFBA41"));
        } else if (badge == t(572)) {
            fill = QColor(QStringLiteral("#263D61"));
            ink = QColor(QStringLiteral("#4B94FF"));
        } else {
            fill = QColor(QStringLiteral("#612C2F"));
            ink = QColor(QStringLiteral("#FF4A4A"));
        }
        painter->fillRect(QRect(5, priceBase - px - 3, fm.horizontalAdvance(badge) + 10, fm.height() + 6), fill);
        painter->save();
        painter->setPen(ink);
        painter->drawText(10, priceBase, badge);
        painter->restore();
    }

    painter->setFont(m_smallFont);
    const QFontMetrics sm(m_smallFont);
    const int column = m_stockEdit->geometry().left();
    painter->drawText(column, m_stockEdit->geometry().bottom() + 5 + sm.ascent(),
                      sm.elidedText(m_stock.name, Qt::ElideRight, 150));
    if (!full) return;
    const int stepLine = m_priceLine->geometry().bottom() + 5 + sm.ascent();
    painter->drawText(column, stepLine, t(565) + QStringLiteral("  "));
    const QString stepText = spreadText();
    const QString step = m_stock.currency != 0 ? stepText + m_currencyName : stepText;
    painter->drawText(m_numWidget->geometry().right() - sm.horizontalAdvance(step), stepLine, step);
    const int lotLine = m_numWidget->geometry().bottom() + 5 + sm.ascent();
    const QString lot = m_stock.instrumentType == 0x20000
                            ? t(987) + QStringLiteral("  100") + t(210)
                            : t(566) + QStringLiteral("  ") + QString::number(m_stock.tradingUnit);
    painter->drawText(column, lotLine, lot);
    painter->setPen(QColor(QStringLiteral("#2A2F36")));
    const int x = m_ladder->geometry().left() - 1;
    painter->drawLine(x, m_titleBorder->geometry().bottom(), x, height());
}

void TradeWidget::applyFontSize(const QString& buttonStyle, int fontSize, double scale)
{
    m_font.setPixelSize(qMax(1, fontSize));
    m_smallFont.setPixelSize(qMax(1, fontSize - 1));
    const int w = int(150 * scale), h = int(24 * scale);
    m_stockEdit->setFixedSize(w, h);
    m_typeCombox->setFixedSize(w, h);
    m_typeCombox->setFontSize(fontSize);
    m_priceLine->setFixedSize(w, h);
    m_numWidget->setFixedSize(w, h);
    const QString small = QStringLiteral("font-size:%1px;").arg(fontSize - 1);
    QFont smallFont = m_smallFont;
    const int presetWidth = QFontMetrics(smallFont).horizontalAdvance(m_presetButton->text()) + 4;
    m_presetButton->setFixedSize(qMax(int(24 * scale), presetWidth), fontSize + 2);
    m_loanButton->setFixedSize(int(72 * scale), fontSize);
    m_loanLabel->setFixedSize(int(96 * scale), fontSize);
    for (QWidget* l : {static_cast<QWidget*>(m_presetButton), static_cast<QWidget*>(m_loanButton),
                       static_cast<QWidget*>(m_loanLabel)})
        l->setStyleSheet(small);
    m_orderStateLine->setStyleSheet(small + QStringLiteral("color:#F0A030;"));
    m_amountTip->setFixedSize(w, fontSize + 9);
    m_amountTip->setFontPixelSize(fontSize);
    m_buyButton->setFixedSize(int(87 * scale), h);
    m_sellButton->setFixedSize(int(87 * scale), h);
    m_unlockButton->setFixedHeight(h);
    m_submitButton->setFixedHeight(h);
    for (QPushButton* b : {m_buyButton, m_sellButton, m_unlockButton, m_submitButton}) b->setStyleSheet(buttonStyle);
}

void TradeWidget::computeSize(double scale, int top, int* width, int* height)
{
    const int column = captionWidth(m_font) + int(20 * scale);
    const int small = QFontMetrics(m_smallFont).height();
    const int gap = int(10 * scale);
    const int rows = m_stockEdit->height() + small + gap + m_typeCombox->height() + gap + m_priceLine->height() +
                     small + gap + m_numWidget->height() + small + gap + maxViewHeight(m_maxView, m_font) + gap +
                     m_buyButton->height() + 2 * gap;
    const int ladderWidth = qMax(m_ladder->minimumWidth(), int(160 * scale));
    if (width) *width = column + m_stockEdit->width() + int(5 * scale) + ladderWidth + int(20 * scale);
    // One small line more under the buttons: the sent order's state with the link's takes three
    // lines also when the lending row is shown.
    if (height) *height = top + qMax(rows, int(320 * scale)) + gap + small;
}

void TradeWidget::layoutFields(int top, double scale)
{
    const int column = captionWidth(m_font) + int(20 * scale);
    const int small = QFontMetrics(m_smallFont).height();
    const int gap = int(10 * scale);
    const int ladderWidth = qMax(m_ladder->minimumWidth(), int(160 * scale));
    m_ladder->setGeometry(width() - ladderWidth - int(5 * scale), top + 10, ladderWidth,
                          qMax(0, height() - top - 20));
    int y = top + gap;
    m_stockEdit->move(column, y);
    y += m_stockEdit->height() + small + gap;
    m_typeCombox->move(column, y);
    y += m_typeCombox->height() + gap;
    m_priceLine->move(column, y);
    m_amountTip->move(column, y + m_priceLine->height() + 3);
    m_downButton->move(m_amountTip->geometry().right() - 15, m_amountTip->geometry().bottom() - 3);
    y += m_priceLine->height() + small + gap;
    m_numWidget->move(column, y);
    m_presetButton->move(m_numWidget->geometry().right() - m_presetButton->width(), y + m_numWidget->height() + 5);
    y += m_numWidget->height() + small + gap;
    const int viewWidth = m_numWidget->geometry().right() - 10;
    m_maxView->setGeometry(10, y, viewWidth, maxViewHeight(m_maxView, m_font));
    y += m_maxView->height() + gap;
    if (!m_loanButton->isHidden()) {
        m_loanLabel->move(10, y);
        m_loanButton->move(10 + viewWidth - m_loanButton->width(), y);
        y += m_loanButton->height() + gap;
    }
    m_buyButton->move(10, y);
    m_sellButton->move(10 + viewWidth - m_sellButton->width(), y);
    m_unlockButton->setGeometry(10, y, viewWidth, m_unlockButton->height());
    m_submitButton->setGeometry(10, y, viewWidth, m_submitButton->height());
    // In the margin under the buttons, so the ticket keeps its size when the line shows.
    m_orderStateLine->setGeometry(10, y + m_buyButton->height() + 2, viewWidth, m_orderStateLine->height());
    updateOrderStateLine();
}
