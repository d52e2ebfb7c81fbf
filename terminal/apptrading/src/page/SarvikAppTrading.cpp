#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "MessageWindow.h"
#include "StockLoanWidget.h"
#include "TradeWidget.h"
#include "TradingInstanceMessage.h"
#include "TradingPanel.h"

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/QueuedGate.h>
#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/MoveShrMag.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <mutex>
#include <thread>

int SarvikAppTrading::m_assetwidth = 250;
int SarvikAppTrading::m_selfwidth = 230;

namespace {

constexpr int kModule = 10;

QRect primaryScreenRect(const QWidget* page)
{
    const QWidget* top = page ? page->window() : nullptr;
    QScreen* screen = top && top->windowHandle() ? top->windowHandle()->screen() : nullptr;
    if (!screen && top) screen = QGuiApplication::screenAt(top->geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
}

} // namespace

// The page's start-up checks run on workers of their own; their results reach the page only
// through this guard, which the page closes before it goes, so a late answer finds nothing.
struct SarvikAppTrading::Checks : QueuedGate<SarvikAppTrading> {
    QThreadPool pool;
};

SarvikAppTrading::Services SarvikAppTrading::defaultServices()
{
    Services s;
    s.screenRect = primaryScreenRect;
    s.bindCheck = [](QVector<QString>& answer) { AccountService::GetIsBind(answer); };
    s.loadQuantities = [] {
        if (StockNumberBLL* numbers = LocalMemoryCache::getInstance()->GetStockNumberBLL()) numbers->GetAllData();
    };
    s.inform = [](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
    };
    s.exit = [](int code) { QCoreApplication::exit(code); };
    return s;
}

SarvikAppTrading::Services& SarvikAppTrading::services()
{
    static Services s = defaultServices();
    return s;
}

NavigationStruct SarvikAppTrading::navigationModel()
{
    const bool large = ScreensDpi::getInstance().getRealRate() >= 1.5;
    NavigationStruct model;
    model.moduleId = kModule;
    model.title = LTranslater::getTranstext(170);
    model.icon = large ? QStringLiteral(":/Images/trade/trade_c21.png") : QStringLiteral(":/Images/trade/trade_c11.png");
    model.secondIcon = large ? QStringLiteral(":/Images/trade/trade_c22.png") : QStringLiteral(":/Images/trade/trade_c12.png");
    model.thirdIcon = model.secondIcon;
    return model;
}

SarvikAppTrading::SarvikAppTrading(QWidget* parent, bool active)
    : FrameContainerBase(parent, active), m_services(services()), m_checks(std::make_shared<Checks>())
{
    m_checks->target = this;
    m_checks->pool.setMaxThreadCount(3);

    // The stored order quantities and the two account checks, each on a worker of the page.
    runCheck([load = m_services.loadQuantities] {
        if (load) load();
    });
    startChecks();

    m_model = navigationModel();
    m_screenRect = readScreenRect();
    if (m_screenRect.width() >= 1500) {
        m_assetwidth = 300;
        m_selfwidth = 280;
    } else {
        m_assetwidth = 250;
        m_selfwidth = 230;
    }

    m_reloginTimer = new QTimer(this);
    connect(m_reloginTimer, &QTimer::timeout, this, [this] {
        m_reloginTimer->stop();
        if (m_services.inform) m_services.inform(LTranslater::getTranstext(394), LTranslater::getTranstext(523));
    });
    m_passwordWait = new QTimer(this);
    m_passwordWait->setSingleShot(true);
    connect(m_passwordWait, &QTimer::timeout, this, &SarvikAppTrading::endPasswordWait);

    m_content = new QWidget;
    QPalette palette(Qt::black);
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
    m_content->setObjectName(QStringLiteral("tradingContent"));
    // Built inside the page: the whole panel tree moved into it afterwards would be styled anew.
    m_mainScroll = new QScrollArea(this);
    m_mainScroll->setFrameShape(QFrame::NoFrame);
    m_mainScroll->setWidgetResizable(true);
    m_mainScroll->setWidget(m_content);
    m_mainScroll->verticalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    m_mainScroll->horizontalScrollBar()->setObjectName(QStringLiteral("MentBar"));
    m_mainScroll->setFocusPolicy(Qt::StrongFocus);
    m_mainScroll->setAttribute(Qt::WA_InputMethodEnabled);
    // A wheel that a panel's list passes on at its end stays with the list: the page itself
    // moves only under a wheel over its own ground or its scroll bars.
    m_mainScroll->viewport()->installEventFilter(this);

    m_tradingPanel = new TradingPanel(m_content);

    m_assetPanel = new AppAssetPanel(nullptr);
    m_assetArea = new QScrollArea(m_content);
    m_assetArea->setObjectName(QStringLiteral("tradeAssetArea"));
    m_assetArea->installEventFilter(this);
    m_assetMover = new MoveShrMag(m_assetArea);
    m_assetMover->setMoveshr(true, true);
    m_assetArea->setFrameShape(QFrame::NoFrame);
    m_assetArea->setWidgetResizable(true);
    m_assetArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_assetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_assetArea->setWidget(m_assetPanel);

    m_selfList = new SelfStockList(m_content);
    m_selfList->setObjectName(QStringLiteral("TradeSelf"));
    m_selfList->setMoveshr(true, true);
    m_tablePanel = new AppTablePanel(m_content);
    m_stockPanel = new AppStockPanel(m_content);

    m_channel = new AppTradingChannel(nullptr);
    m_channelThread = new QThread(this);
    m_channelThread->setObjectName(QStringLiteral("AppTradingChannel"));
    m_channel->moveToThread(m_channelThread);
    loadslotThread();
    m_channelThread->start(QThread::InheritPriority);

    m_messageWindow = new MessageWindow(this);
    m_messageWindow->hide();

    m_raiseOrder.clear();
    loadPosize();

    m_expandMergeBtn = new QPushButton;
    m_expandMergeBtn->setFixedSize(60, 15);
    m_expandMergeBtn->setObjectName(QStringLiteral("expandmergeBtn"));
    if (m_assetArea->height() == m_topHeight) {
        m_expandMergeBtn->setProperty("emProperty", QStringLiteral("expand"));
    } else {
        m_expanded = true;
        m_expandMergeBtn->setProperty("emProperty", QStringLiteral("merge"));
    }
    connect(m_expandMergeBtn, &QPushButton::clicked, this, &SarvikAppTrading::btnClicked);
    auto* areaLayout = new QVBoxLayout(m_assetArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(m_expandMergeBtn, 0, Qt::AlignBottom | Qt::AlignHCenter);

    setMaxMinsize();
    applyFrame();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_mainScroll, 0, 0);


    connect(m_tradingPanel, &TradeWidget::sigLogin, this, &SarvikAppTrading::slotLogin);
    // Runs after the ticket's own handler has logged the account out.
    connect(m_tradingPanel->lockButton(), &QPushButton::clicked, this, &SarvikAppTrading::onTradeLoggedOut);
    connect(m_assetPanel, &AppAssetPanel::sigT0Count, this, [](QString text) { TradeWidget::s_dayTradeText = text; });
    connect(m_assetPanel, &TradingBaseWidget::sigBRect, this, [this](QRect r) { m_assetMover->setBorderRect(r); });
    connect(m_tablePanel, &AppTablePanel::sigUnLockTrade, this, &SarvikAppTrading::slotLogin);
    connect(m_tablePanel, &AppTablePanel::sigSendPosiTAsset, m_assetPanel, &AppAssetPanel::slotPosAssets);
    connect(m_tradingPanel, &TradeWidget::sigShowStockLoan, this, &SarvikAppTrading::showStockLoan);
    connect(m_tradingPanel, &TradingPanel::sigMoreShowLoan, this, &SarvikAppTrading::showStockLoan);
    connect(m_tablePanel, qOverload<StockSearch, bool>(&AppTablePanel::sigShowStockLoan), this,
            &SarvikAppTrading::showStockLoan);
    connect(m_tablePanel, qOverload<StockSearch>(&AppTablePanel::sigShowStockLoan), this,
            [this](StockSearch s) { showStockLoan(s, false); });
    connect(this, &SarvikAppTrading::sigUpdatePosition, m_tablePanel, &AppTablePanel::updatePositions);
    connect(m_selfList, &SelfStockList::sigSendStockData, this,
            [](StockSearch s) { TradingInstanceMessage::sendStock(s, true); });
    connect(m_selfList, &SelfStockList::sigListDoubleClickedStock, this, &SarvikAppTrading::slotSelfListDoubleClicked);
    connect(m_tablePanel, &AppTablePanel::sigSendToSelfStock, m_selfList, &SelfStockList::slotReceiveStockData);
    connect(m_tradingPanel, &TradingBaseWidget::sigRaise, this, &SarvikAppTrading::getRaiseWidget);
    connect(m_stockPanel, &TradingBaseWidget::sigRaise, this, &SarvikAppTrading::getRaiseWidget);
    connect(m_tablePanel, &TradingBaseWidget::sigRaise, this, &SarvikAppTrading::getRaiseWidget);
    connect(m_selfList, &SelfStockList::sigRaise, this, &SarvikAppTrading::getRaiseWidget);
    connect(m_assetMover, &MoveShrMag::sigRaise, this, &SarvikAppTrading::getRaiseWidget);
    connect(m_tradingPanel, &TradingPanel::sigMiniTick, m_stockPanel, &AppStockPanel::slotMiniTick,
            Qt::QueuedConnection);
    // A page built in front (the stored start page) acts on its flag as on an activation.
    if (active) SetActivate(true);
}

SarvikAppTrading::~SarvikAppTrading()
{
    m_checks->close();
    // Nothing of a check reaches the page any more. Checks not yet started never start; one
    // still asking the web services is waited for only so long. Its pool cannot end on its
    // own workers, so past the wait the last hold on it goes to a thread that waits it out.
    m_checks->pool.clear();
    if (!m_checks->pool.waitForDone(m_closeWaitMs))
        std::thread([checks = std::move(m_checks)] { checks->pool.waitForDone(); }).detach();
    closeChannel();
    if (m_waitNotice) delete m_waitNotice.data();
}

void SarvikAppTrading::closeChannel()
{
    if (!m_channel) return;
    // A web request in flight may take the service's whole time-out, with more queued behind
    // it: the stopped channel drops the queued ones, and stopping waits only so long. The
    // channel goes on its own thread as that thread ends.
    m_channel->stop();
    if (!closeChannelThread(m_channelThread, m_channel, m_closeWaitMs)) m_channelThread = nullptr;
    m_channel = nullptr;
}

void SarvikAppTrading::setCloseWait(int milliseconds)
{
    m_closeWaitMs = milliseconds;
    m_tablePanel->setCloseWait(milliseconds);
}

void SarvikAppTrading::runCheck(std::function<void()> job)
{
    m_checks->pool.start([job = std::move(job)] { job(); });
}

bool SarvikAppTrading::waitForChecks(int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_checks->pool.activeThreadCount() > 0) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

void SarvikAppTrading::loadslotThread()
{
    connect(this, &SarvikAppTrading::sigLoadOms, m_channel, &AppTradingChannel::slotLoadOms, Qt::QueuedConnection);
    connect(this, &SarvikAppTrading::sigSetPed, m_channel, &AppTradingChannel::firstSetPwd, Qt::QueuedConnection);
    connect(m_channel, &AppTradingChannel::sigTransPwd, this, &SarvikAppTrading::onTransPwd, Qt::QueuedConnection);
    connect(m_stockPanel, &AppStockPanel::sigGetServerTime, m_channel, &AppTradingChannel::SlotGetServerTimeR,
            Qt::QueuedConnection);
    connect(m_channel, &AppTradingChannel::SigGetServerTimeR, m_stockPanel, &AppStockPanel::slotGetServerTime,
            Qt::QueuedConnection);
}

void SarvikAppTrading::SetSetting() { emit m_tradingPanel->SigSet(); }

void SarvikAppTrading::slotUsTradeStateChange()
{
    m_selfList->usTradeStateChange(SystemSingleton::getInstance()->getUstradeState());
}

QString SarvikAppTrading::panelName(QWidget* w) const
{
    if (w == m_tradingPanel) return QStringLiteral("TradingPanel");
    if (w == m_selfList) return QStringLiteral("TradingSelfStockPanel");
    if (w == m_stockPanel) return QStringLiteral("AppStockPanel");
    if (w == m_tablePanel) return QStringLiteral("AppTablePanel");
    if (w == m_assetArea) return QStringLiteral("QScrollArea");
    return QString();
}

QWidget* SarvikAppTrading::panelOfName(const QString& name) const
{
    if (name == QLatin1String("TradingPanel")) return m_tradingPanel;
    if (name == QLatin1String("TradingSelfStockPanel")) return m_selfList;
    if (name == QLatin1String("AppStockPanel")) return m_stockPanel;
    if (name == QLatin1String("AppTablePanel")) return m_tablePanel;
    if (name == QLatin1String("QScrollArea")) return m_assetArea;
    return nullptr;
}

void SarvikAppTrading::setWidgetTop(QWidget* w, bool on)
{
    if (w == m_selfList) m_selfList->setTopState(on);
    else if (w == m_assetArea) m_assetPanel->setTop(on);
    else if (auto* panel = qobject_cast<TradingBaseWidget*>(w)) panel->setTop(on);
}

QList<QWidget*> SarvikAppTrading::quoteFedPanels() const
{
    QList<QWidget*> panels;
    if (m_selfList) panels << m_selfList;
    if (m_stockPanel) panels << m_stockPanel;
    return panels;
}

void SarvikAppTrading::getRaiseWidget(QWidget* w)
{
    // The assets panel asks for itself; it is stacked as the area that holds it.
    if (w == m_assetPanel) w = m_assetArea;
    if (m_raiseOrder.size() < 2 || !m_raiseOrder.contains(w)) return;
    m_raiseOrder.removeAll(w);
    setWidgetTop(m_raiseOrder.first(), false);
    m_raiseOrder.insert(0, w);
    w->raise();
    setWidgetTop(w, true);
}

void SarvikAppTrading::btnClicked()
{
    m_expanded = !m_expanded;
    int height = m_topHeight;
    if (!m_expanded) {
        m_expandMergeBtn->setProperty("emProperty", QStringLiteral("expand"));
    } else {
        m_expandMergeBtn->setProperty("emProperty", QStringLiteral("merge"));
        // Room for the whole panel and, below its last (mainland) box, the button itself.
        height = m_assetUserHeight ? qMax(m_assetPanel->countHeight() + m_expandMergeBtn->height(), m_assetUserHeight)
                                   : m_contentHeight;
    }
    m_assetArea->resize(m_assetArea->width(), height);
    m_expandMergeBtn->style()->unpolish(m_expandMergeBtn);
    m_expandMergeBtn->style()->polish(m_expandMergeBtn);
    m_expandMergeBtn->update();
    getRaiseWidget(m_assetArea);
}

bool SarvikAppTrading::eventFilter(QObject* watched, QEvent* event)
{
    if (m_mainScroll && watched == m_mainScroll->viewport() && event->type() == QEvent::Wheel) {
        const QPoint at = m_content->mapFrom(m_mainScroll->viewport(), static_cast<QWheelEvent*>(event)->position().toPoint());
        for (QWidget* w = m_content->childAt(at); w && w != m_content; w = w->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(w)) {
                event->accept();
                return true;
            }
    }
    if (watched == m_assetArea) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && m_assetArea->rect().contains(mouse->pos())) {
                getRaiseWidget(m_assetArea);
                return true;
            }
            break;
        }
        case QEvent::Resize: {
            const int h = static_cast<QResizeEvent*>(event)->size().height();
            if (h != m_topHeight) m_assetUserHeight = h;
            break;
        }
        default:
            break;
        }
    }
    return FrameContainerBase::eventFilter(watched, event);
}

void SarvikAppTrading::SetActivate(bool active)
{
    FrameContainerBase::SetActivate(active);
    if (active) StockDataCenter::getInstance()->setCurrentModel(kModule);
    m_stockPanel->resendStock(active);
    QTimer::singleShot(10, this, [this, active] {
        if (!m_inStockEvent) m_tradingPanel->setSnapshotActive(active);
    });
}

void SarvikAppTrading::CustomEvent(StockSearch e)
{
    if (!getActivate()) return;
    if (e.kind == StockSearch::KindCommand) {
        if (e.target != 0) return;
        switch (e.command) {
        case 1:
        case 2:
        case 3:
        case 4:
            m_tablePanel->setCurrentTab(e.command);
            break;
        case 6:
            m_selfList->setOptionTopCheck();
            break;
        case 100:
            m_tablePanel->cancelAllIfEntrust();
            break;
        default:
            m_tradingPanel->handleCommand(e);
            break;
        }
        return;
    }
    if (e.kind != StockSearch::KindInstrument) return;
    switch (e.target) {
    case 1:
        m_tradingPanel->receiveStock(e, true);
        break;
    case 10:
    case 11:
        m_inStockEvent = true;
        if (e.target == 11) showStockLoan(e, false);
        m_tradingPanel->receiveStock(e, true);
        m_inStockEvent = false;
        break;
    default:
        break;
    }
}

void SarvikAppTrading::ReceiveSimpleMessage(const QVariant& v)
{
    if (v.userType() != qMetaTypeId<RwhfInfoData>()) return;
    const int value = int(v.value<RwhfInfoData>());
    if (value == 7) resetSize();
    else if (value == 8) {
        const bool wasLoggedIn = LocalMemoryCache::getInstance()->getAccountLoginStatus();
        m_tradingPanel->logoutTrade();
        if (wasLoggedIn) onTradeLoggedOut();
    }
}

void SarvikAppTrading::slotSelfListDoubleClicked(const QString& code, int exchange)
{
    StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
    if (s.kind == StockSearch::KindNone) return;
    s.target = 3;
    baseSendMessage(s);
}

void SarvikAppTrading::onStockLoanStock(const StockSearch& stock)
{
    getRaiseWidget(m_tradingPanel);
    if (getActivate()) {
        CustomEvent(stock);
        return;
    }
    StockSearch copy = stock;
    copy.target = 11;
    FrameManager::getInstance()->FrameManagerSendMessage(copy);
}

// The lending dialog is built when first asked for: its build is a large part of the page's
// and would lengthen the main window's start for a dialog most sessions never open.
StockLoanWidget* SarvikAppTrading::ensureStockLoan()
{
    if (m_stockLoan) return m_stockLoan;
    m_stockLoan = new StockLoanWidget(this);
    m_stockLoan->setFixedSize(700, 400);
    m_stockLoan->hide();
    connect(m_stockLoan, &StockLoanWidget::sigLogin, this, &SarvikAppTrading::slotLogin);
    connect(m_stockLoan, &StockLoanWidget::sigSendStock, this, &SarvikAppTrading::onStockLoanStock);
    return m_stockLoan;
}

void SarvikAppTrading::showStockLoan(StockSearch stock, bool)
{
    ensureStockLoan();
    if (m_stockLoan->isHidden()) m_stockLoan->show();
    m_stockLoan->raise();
    m_stockLoan->clearInput();
    m_stockLoan->updateLoginState();
    // The dialog runs the data work on its own workers and shows the result on this thread.
    m_stockLoan->loadStock(stock);
}

void SarvikAppTrading::showMessage()
{
    if (!LocalMemoryCache::getInstance()->getAccountLoginStatus()) {
        slotLogin();
        return;
    }
    m_messageWindow->show();
    m_messageWindow->raise();
    m_messageWindow->refresh();
}
