#include "TradingPanel.h"

#include "ButtonLine.h"
#include "GoneOrdersNotice.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TradePrompts.h"
#include "TradingInstanceMessage.h"
#include "TypeCombox.h"
#include "UnknownOutcomeNotice.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QTimer>
#include <QV/Base/Common/Log.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace {

using QV::Base::Common::Log;

// An order of unknown outcome that the order system's list shows it never had.
constexpr int kTextNotPlaced = 9190;

int panelMarketGroup(int exchange)
{
    if (exchange == 7) return 0;
    if (exchange >= 9 && exchange <= 12) return 1;
    return 2;
}

} // namespace

TradingPanel::TradingPanel(QWidget* parent) : TradeWidget(0, parent)
{
    const QString account = SystemSingleton::getInstance()->getFoundsAccount();
    const QString type = SystemSingleton::getInstance()->getAccountType();
    QString title;
    if (account.isEmpty()) title = t(612) + QStringLiteral("   ");
    else if (type == QLatin1String("1")) title = t(613) + QStringLiteral("  ") + account;
    else if (type == QLatin1String("0")) title = t(614) + QStringLiteral("  ") + account;
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    m_closeButton->hide();

    m_lockButton = new QPushButton;
    m_lockButton->setObjectName(QStringLiteral("lockBtn1"));
    m_lockButton->setToolTip(t(615));
    m_lockButton->setFixedSize(12, 12);
    m_lockButton->hide();
    m_titleLeftLayout->addWidget(m_lockButton);
    m_lineButton = new QPushButton;
    m_lineButton->setObjectName(QStringLiteral("linebutton"));
    m_lineButton->setToolTip(t(616));
    m_lineButton->setProperty("addsub", QStringLiteral("addbtn"));
    m_titleRightLayout->addWidget(m_lineButton);
    m_stockEdit->setLockShow(false);
    // The docked ticket's presets are chosen like the other tickets' (the popup itself is
    // disabled while the account is logged out).
    m_storageWidget->m_canSelect = true;

    m_buyButton->setText(t(166) + QStringLiteral(" F5"));
    m_sellButton->setText(t(167) + QStringLiteral(" F8"));
    m_buyButton->hide();
    m_sellButton->hide();
    m_unlockButton->show();
    resetFont();

    openNotice = [](const QString& title, const QString& text) -> QWidget* {
        auto* box = new MessageDialog(title, true, true, nullptr);
        box->SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Told while the trader works on: the keyboard stays where it was.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        UnknownOutcomeNotice::placeClearOfShownNotices(box);
        box->show();
        return box;
    };

    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    connect(channel, &OMSTradeChannel::sigRtnReLoginOMS, this, &TradingPanel::RtnOMSReLogin, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigForceLogout, this, &TradingPanel::onForceLogout, Qt::QueuedConnection);
    connect(m_lockButton, &QPushButton::clicked, this, &TradingPanel::onLockClicked);
    connect(m_unlockButton, &QPushButton::clicked, this, &TradeWidget::sigLogin);
    connect(m_lineButton, &QPushButton::pressed, this, [this] { CreateTradeWC(0); });
    connect(m_numWidget, &StockNumWidget::sigEnter, this, [this] {
        if (!LocalMemoryCache::getInstance()->getAccountLoginStatus()) emit sigLogin();
    });
    connect(channel, &OMSTradeChannel::sigRtnOrder, this, &TradingPanel::slotRtnOrder, Qt::QueuedConnection);
    // An order without its answer in time: said unknown, never failed; then that it came.
    // The unknown box is the order's own and not modal: its answer, whatever it is, closes it.
    connect(channel, &OMSTradeChannel::sigOrderOutcomeUnknown, this, [this](int requestId, const QString& order) {
        // A condition order's change or cancel is told by the condition table, on its row.
        if (OMSTradeChannel::getInstance()->isTableRequest(requestId)) return;
        for (auto it = m_unknownBoxes.begin(); it != m_unknownBoxes.end();)
            it = it->second ? std::next(it) : m_unknownBoxes.erase(it);
        QPointer<QWidget>& box = m_unknownBoxes[requestId];
        if (!box && openNotice) box = openNotice(t(394), t(9165).arg(order));
    }, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigOrderAnswered, this,
            [this](int requestId, int errorId, bool wasUnknown, const QString& order) {
                closeUnknownBox(requestId);
                // The condition table tells its own requests' outcomes.
                if (OMSTradeChannel::getInstance()->isTableRequest(requestId)) return;
                // Missing from the order list read after it was sent: it never reached the
                // order system, so the trader learns it was not placed (its row goes with it).
                // Told in the one notice of the login again and the orders the order system
                // no longer lists, never in a box of its own stacked over that one.
                if (errorId == OMSTradeChannel::kNotOnOrderList) {
                    GoneOrdersNotice::open(t(394), t(kTextNotPlaced).arg(order));
                    return;
                }
                // A refusal has its own notice (sigRtnOrder).
                if (wasUnknown && errorId == 0 && inform) inform(t(516), t(9169).arg(order));
            }, Qt::QueuedConnection);
    // The link came back by itself: said without a modal box, once however often it happens,
    // and in the same notice as the orders the order system no longer lists, if any.
    connect(channel, &OMSTradeChannel::sigTradeLoggedInAgain, this, [this] {
        if (m_reloginNotice && m_reloginNotice->isVisible()) return;
        m_reloginNotice = GoneOrdersNotice::tellLoggedInAgain(t(516), t(9167));
    }, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRtnConPanel, this, &TradingPanel::slotRtnOrder, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigSendPositiondata, this, &TradingPanel::slotRecPosition, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRtnAssets, this, [] {
        for (TradeWidget* w : s_tradeWidgets)
            if (w) w->refreshQuantities(true);
    }, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRespPositionList, this, [] {
        for (TradeWidget* w : s_tradeWidgets)
            if (w) w->refreshQuantities(false);
    }, Qt::QueuedConnection);
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigBuy, this, &TradingPanel::arrangeBuyOnly);
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigSell, this, &TradingPanel::arrangeSellOnly);
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigMiniTick, this, &TradingPanel::sigMiniTick);
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigForcePrice, this, [this](double price, bool apply) {
        m_lastPrice = price;
        m_followCount = 2;
        if (apply) m_priceLine->setPrice(price);
    });
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigStopLimit, this, [this](double value, bool add) {
        const double spread = spreadText().toDouble();
        m_priceLine->setPrice(add ? spread + value : value - spread);
    });
}

TradingPanel::~TradingPanel()
{
    for (auto& entry : m_unknownBoxes) delete entry.second.data();
    delete m_reloginNotice.data();
    if (!ownsOrderSystem) return;
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) OMSManager::getInstance()->logout();
    OMSManager::getInstance()->stopOMS();
    OMSManager::delInstance();
}

void TradingPanel::relog(const char* function, int line, const std::string& text)
{
    if (Log::isInfoEnabled(std::string())) Log::info(std::string(), "TradingPanel", function, line, text);
}

void TradingPanel::receiveStock(const StockSearch& stock, bool active)
{
    if (stock.target == 1 || stock.target == 10 || stock.target == 11) {
        StockSearch copy = stock;
        setStock(copy, active);
        return;
    }
    if (stock.target == 0 && stock.kind == 1 && stock.command == 4) {
        StockSearch found = StockSearchCache::getInstance()->quickGet(stock.code, stock.exchange);
        if (found.kind == StockSearch::KindNone) found = StockSearchCache::getInstance()->getOptionStock(stock.code);
        if (found.kind != StockSearch::KindNone) setStock(found, active);
    }
}

void TradingPanel::setStock(StockSearch& stock, bool active)
{
    if (stock == m_stock) return;
    changeStock(stock);
    m_typeCombox->clearItems();
    const bool option = stock.instrumentType == 0x20000;
    if (stock.exchange == 7) {
        if (stock.greyMarket) m_typeCombox->addKind(t(70), 9, false);
        else {
            fillHkKinds();
            m_typeCombox->addKind(t(460), 15, false);
        }
    } else if (stock.exchange >= 9 && stock.exchange <= 12) {
        fillUsKinds();
        if (!option) {
            m_typeCombox->addKind(t(970), 16, false);
            m_typeCombox->addKind(t(971), 17, false);
            m_typeCombox->addKind(t(972), 18, false);
            m_typeCombox->addKind(t(460), 15, false);
        }
    } else {
        fillCnKinds();
        m_typeCombox->addKind(t(460), 15, false);
    }
    arrangeBothButtons();
    m_ladder->leaveConditionMode();
    m_storageWidget->setMarket(panelMarketGroup(stock.exchange));
    refreshQuantities(true);
    if (!option) saveLastStock(stock.code, stock.exchange);
    if (stock.instrumentType == 4) {
        m_ladder->setStock(QString(), 0, &m_stock, active);
        m_maxView->setAllTexts(QStringLiteral("--"));
    } else {
        m_ladder->setStock(stock.code, stock.exchange, &m_stock, active);
    }
    m_followCount = 0;
    m_stock.target = 0;
    if (m_stock.kind == StockSearch::KindInstrument) TradingInstanceMessage::sendStock(m_stock, active);
    update();
}

void TradingPanel::saveLastStock(const QString& code, int exchange)
{
    const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
    if (ini.isEmpty()) return;
    QSettings settings(ini, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Stock"));
    settings.setValue(QStringLiteral("Code"), code);
    settings.setValue(QStringLiteral("Exchang"), exchange);
    settings.endGroup();
}

void TradingPanel::restorePrice()
{
    if (showsMarketPrice()) m_priceLine->setPrice(m_enteredPrice > 0 ? m_enteredPrice : m_lastPrice);
}

void TradingPanel::typeChanged(QString)
{
    m_ladder->setFollowType(-1);
    const int kind = m_typeCombox->currentKind();
    if (kind == 12 || kind == 14) {
        m_priceLine->setPriceString(t(492));
        m_ladder->leaveConditionMode();
        arrangeBothButtons();
    } else if (kind == 16 || kind == 18) {
        m_priceLine->setPriceString(t(492));
        m_ladder->enterConditionMode(kind, true);
        arrangeBuyOnly();
    } else if (kind == 17 || kind == 15) {
        m_priceLine->setLockState(false, true);
        m_ladder->enterConditionMode(kind, true);
        restorePrice();
        if (kind == 17) arrangeBuyOnly();
        else arrangeBothButtons();
    } else {
        m_priceLine->setLockState(false, false);
        m_ladder->leaveConditionMode();
        restorePrice();
        arrangeBothButtons();
    }
    if (m_typeText != t(137)) {
        m_typeText = t(137);
        update();
    }
}

void TradingPanel::arrangeBothButtons()
{
    m_maxView->showBothSides();
    const double r = ScreensDpi::getInstance().getRealRate();
    if (m_buyButton->width() == m_unlockButton->width()) m_buyButton->setFixedSize(int(87 * r), int(24 * r));
    if (m_sellButton->width() == m_unlockButton->width()) {
        m_sellButton->setFixedSize(int(87 * r), int(24 * r));
        m_sellButton->move(m_maxView->geometry().right() - m_sellButton->width(), m_buyButton->y());
    }
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) {
        m_buyButton->show();
        m_sellButton->show();
    }
}

void TradingPanel::arrangeBuyOnly()
{
    m_maxView->showBuySide();
    m_sellButton->hide();
    m_buyButton->setFixedSize(m_unlockButton->size());
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) m_buyButton->show();
}

void TradingPanel::arrangeSellOnly()
{
    m_maxView->showSellSide();
    m_buyButton->hide();
    m_sellButton->setFixedSize(m_unlockButton->size());
    m_sellButton->move(m_unlockButton->pos());
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) m_sellButton->show();
}

void TradingPanel::placeOrder(int direction)
{
    const int kind = m_typeCombox->currentKind();
    if (isConditionKind(kind)) {
        if (confirmConditionOrder(direction)) TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(5)));
        return;
    }
    if (confirmAndSend(direction)) TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(6)));
}

void TradingPanel::LastPriceChanged(double price)
{
    if (!m_followPrice) return;
    m_lastPrice = price;
    if (showsMarketPrice()) return;
    if (m_priceLine->boxIndex() == 0) {
        if (m_followCount == 3) return;
        relog(__func__, __LINE__,
              Log::format("TradingPanel::LastPriceChanged = %f,%d,%s", price, m_followCount,
                          m_stock.code.toUtf8().constData()));
        ++m_followCount;
    }
    m_priceLine->setPrice(price);
}

void TradingPanel::priceChanged()
{
    if (SystemSingleton::getInstance()->getFristLogin()) refreshMaxBuy();
    update();
}

void TradingPanel::startRefresh() { setRefreshing(); }

void TradingPanel::handleCommand(const StockSearch& command)
{
    const int n = command.command;
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) {
        if (n == 5) shortcutOrder(1);
        else if (n == 8) shortcutOrder(-1);
        else if (n == 11) {
            if (s_focusedNumber >= 1 && s_focusedNumber < kRegistrySize) focusEntry(s_focusedNumber);
            else if (!focusAnyTicket() && !stepEntryFocus()) m_stockEdit->SetLineEditFocus();
        } else if (n == 91) {
            bool raised = false;
            if (s_focusedNumber >= 2 && s_focusedNumber <= 26)
                for (int i = s_focusedNumber + 1; i <= 26 && !raised; ++i) raised = raiseTicket(i);
            for (int i = 2; i <= 26 && !raised; ++i) raised = raiseTicket(i);
        } else if (n >= 92 && n <= 99) {
            CreateTradeWC(n - 90);
        }
        return;
    }
    if (n != 11) return;
    if (m_refreshing) {
        m_refreshTimer->stop();
        m_refreshing = false;
        showPresets();
    } else if (m_typeCombox->isOpen()) {
        m_typeCombox->closeList();
        showPresets();
    } else if (m_storageWidget->isVisible()) {
        m_storageWidget->hide();
        m_stockEdit->SetLineEditFocus();
    } else {
        emit sigLogin();
    }
}

void TradingPanel::setSnapshotActive(bool active)
{
    if (m_stock.instrumentType != 4) emit m_ladder->sigSubsnap(active);
}

void TradingPanel::onTradeLogin()
{
    // The account now logged in may be another one: nothing of the previous one is kept.
    clearAllAccountData();
    // The shown stocks' lending lines went with the account's figures: their information is
    // asked again for the account now logged in.
    for (TradeWidget* w : s_tradeWidgets)
        if (w && !w->stock().code.isEmpty()) w->requestStockInfo();
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(4)));
    setTradeLogin(true, false);
    m_maxView->showBothSides();
}

void TradingPanel::onLockClicked()
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    setTradeLogin(false, false);
}

void TradingPanel::logoutTrade()
{
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) onLockClicked();
}

void TradingPanel::RtnOMSReLogin(int, const QString&)
{
    relog(__func__, __LINE__, "TradingPanel::RtnOMSReLogin::SlotQuitLogin");
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    setTradeLogin(false, false);
}

void TradingPanel::onForceLogout()
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    SystemSingleton::getInstance()->setFristLogin(false);
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(3)));
    setTradeLogin(false, true);
    OMSManager::getInstance()->stopOMS();
    if (inform) inform(t(918), t(919));
}

void TradingPanel::setTradeLogin(bool loggedIn, bool clear)
{
    m_lockButton->setVisible(loggedIn);
    if (loggedIn) {
        QV::ReqQueryStockLoanPosition record;
        std::memset(&record, 0, sizeof record);
        const QByteArray account = SystemSingleton::getInstance()->getFoundsAccount().toLocal8Bit();
        std::memcpy(record.Acct, account.constData(), size_t(qMin(account.size(), int(sizeof record.Acct) - 1)));
        QtConcurrent::run([record] { OMSTradeChannel::getInstance()->reqQueryLoanStockPosition(record); });
    }
    // A question left open (an order, a cancel, a change) is not answered for a locked account.
    if (!loggedIn) TradePrompts::closeOpenQuestions();
    // Whatever the cause, a logged-out ticket shows and keeps nothing of the account.
    for (TradeWidget* w : s_tradeWidgets) {
        if (!w) continue;
        w->setButtonsEnabledState(loggedIn, clear);
        if (!loggedIn) w->clearAccountData();
    }
}

void TradingPanel::closeUnknownBox(int requestId)
{
    auto it = m_unknownBoxes.find(requestId);
    if (it == m_unknownBoxes.end()) return;
    if (it->second) it->second->close();
    m_unknownBoxes.erase(it);
}

QWidget* TradingPanel::reloginNotice() const
{
    return m_reloginNotice && m_reloginNotice->isVisible() ? m_reloginNotice.data() : nullptr;
}

QList<QWidget*> TradingPanel::unknownBoxes() const
{
    QList<QWidget*> boxes;
    for (const auto& entry : m_unknownBoxes)
        if (entry.second && entry.second->isVisible()) boxes << entry.second.data();
    return boxes;
}

void TradingPanel::slotRtnOrder(const QString& message)
{
    if (inform) inform(t(516), t(464) + QStringLiteral(":   ") + message);
}

void TradingPanel::slotRecPosition(int quantity, double price)
{
    m_maxView->setPositionSign(quantity < 0);
    m_maxView->setPosition(quantity);
    m_storageWidget->setSellData(quantity, price);
}

void TradingPanel::CreateTradeWC(int v)
{
    if (v == 0) {
        for (int i = 2; i <= 26; ++i)
            if (!s_tradeWidgets[i]) {
                v = i;
                break;
            }
        if (v == 0) {
            if (notify) notify(t(858));
            return;
        }
    } else if (v >= 0 && v < kRegistrySize && s_tradeWidgets[v]) {
        raiseAndFocus(s_tradeWidgets[v]);
        return;
    }
    QString title = t(612) + QString::number(v);
    if (v <= 9) title += QStringLiteral("(Ctrl+%1)").arg(v);
    auto* window = new MoreTradePanel(v, title, QString(), nullptr);
    window->confirm = confirm;
    window->notify = notify;
    window->inform = inform;
    window->steadyMs = steadyMs;
    window->stockInfoSource = stockInfoSource;
    window->savedNumSource = savedNumSource;
    window->positionSource = positionSource;
    window->positionReady = positionReady;
    QWidget* top = this->window();
    const QPoint c = top->contentsRect().center();
    const QPoint local(c.x() + 20 * v - 20 - window->width() / 2, c.y() + 25 * v - 25 - window->height() / 2);
    window->move(top->mapToGlobal(local));
    if (!m_stock.code.isEmpty()) window->loadStock(m_stock);
    window->setTypeText(m_typeCombox->currentText());
    window->setQuantityText(m_numWidget->getLText());
    window->show();
    raiseAndFocus(window);
    connectWindow(window);
}

bool TradingPanel::isOnScreen(const QPoint& point)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(point)) return true;
    return false;
}

void TradingPanel::restoreWindows(const QVector<TradePanelState>& windows)
{
    for (const TradePanelState& state : windows) {
        const int n = state.number;
        if (n < 2 || n > 26 || s_tradeWidgets[n]) continue;
        QString title = t(612) + QString::number(n);
        if (n <= 9) title += QStringLiteral("(Ctrl+%1)").arg(n);
        auto* window = new MoreTradePanel(n, title, state.form.isEmpty() ? QString() : QStringLiteral("simple"),
                                          state.top ? nullptr : this);
        window->confirm = confirm;
        window->notify = notify;
        window->steadyMs = steadyMs;
        if (isOnScreen(state.pos)) {
            window->move(state.pos);
        } else {
            QWidget* top = this->window();
            const QPoint c = top->contentsRect().center();
            QPoint g = top->mapToGlobal(QPoint(int(c.x() - 1.5 * window->width() + 20 * n - 20),
                                               c.y() + 25 * n - window->height() - 25));
            if (g.y() < 0) g.setY(0);
            window->move(g);
        }
        StockSearch found = StockSearchCache::getInstance()->quickGet(state.code, state.exchange);
        if (found.kind == StockSearch::KindNone) found = m_stock;
        window->setStock(found, true);
        window->show();
        raiseAndFocus(window);
        connectWindow(window);
    }
}

void TradingPanel::connectWindow(MoreTradePanel* window)
{
    connect(window, &TradeWidget::sigLogin, this, &TradeWidget::sigLogin);
    connect(window, &TradeWidget::sigShowStockLoan, this, &TradingPanel::sigMoreShowLoan);
    connect(window, &MoreTradePanel::SigParent, this, [this](int n) {
        if (n < 0 || n >= kRegistrySize || !s_tradeWidgets[n]) return;
        TradeWidget* w = s_tradeWidgets[n];
        const Qt::WindowFlags flags = w->windowFlags();
        w->setParent(this);
        w->setWindowFlags(flags);
    });
}

void TradingPanel::resetFont()
{
    const int f = ScreensDpi::getInstance().getFontsize();
    const double r = ScreensDpi::getInstance().getRealRate();
    m_titleLabel->setStyleSheet(QStringLiteral("font-size:%0px;color:#dbe2e8").arg(f + 2));
    m_titleLabel->adjustSize();
    applyFontSize(QStringLiteral("font-size:%1px;").arg(f), f, r);
    m_lockButton->setFixedSize(12, 12);
    m_lineButton->setFixedSize(int(12 * r), int(12 * r));
    int w = 0, h = 0;
    computeSize(r, f + 18, &w, &h);
    resize(w, h);
}

void TradingPanel::reloadDpi()
{
    const int index = ScreensDpi::getInstance().getCurrentIndex();
    m_stockEdit->reLoaddpi(index);
    m_priceLine->resetFont(index);
    m_numWidget->resetFont(index);
    m_maxView->setFontIndex(index);
    m_ladder->setFontIndex(index);
    resetFont();
}

void TradingPanel::resizeEvent(QResizeEvent* event)
{
    const int f = ScreensDpi::getInstance().getFontsize();
    m_ladder->setFixedHeight(qMax(0, height() - f - 33));
    layoutFields(f + 18, ScreensDpi::getInstance().getRealRate());
    TradingBaseWidget::resizeEvent(event);
}

void TradingPanel::paintEvent(QPaintEvent* event)
{
    TradingBaseWidget::paintEvent(event);
    QPainter painter(this);
    paintFields(&painter, true);
}
