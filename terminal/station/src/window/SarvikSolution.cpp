#include "window/SarvikSolution.h"

#include "bottom/BottomLinkSeletWidget.h"
#include "bottom/BottomWidget.h"
#include "bottom/SuspensionMessageBox.h"
#include "pages/SarvikAppTrading.h"
#include "pages/SarvikMarket.h"
#include "pages/SarvikSignalStock.h"
#include "settings/BargainMessage.h"
#include "settings/ShellNotice.h"
#include "settings/WebPageOpener.h"
#include "window/FrameMessage.h"
#include "window/MainContent.h"
#include "window/MenuToolWidget.h"
#include "window/MenuWidget.h"
#include "window/NavigationMenu.h"
#include "window/TitleWidget.h"
#include "window/WindowGeometry.h"
#include "window/WindowResources.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserKeyValueBLL.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/FramelessHelper.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsColorizeEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

using QV::Base::Common::Log;

constexpr int kLayoutRestoredText = 9590;
constexpr int kLayoutNotRestoredText = 9591;

void logInfo(const char* function, int line, const std::string& message)
{
    if (Log::isInfoEnabled("")) Log::info("", "SarvikSolution", function, line, message);
}

// Scale rate of a screen, from its logical DPI.
double screenRate(QScreen* screen)
{
    ScreensDpi& dpi = ScreensDpi::getInstance();
    if (!screen) return dpi.getRealRate();
    return dpi.getRealRate(ScreensDpi::indexForDpi(screen->logicalDotsPerInch()));
}

} // namespace

// The window's side of the data-layer signals. The slots run on data-layer threads and keep
// this record alive through their shared pointer; the window clears `owner` under the mutex
// before it goes, so a slot already running when the window disconnects either finishes its
// hand-over first or finds no owner.
struct SarvikSolution::DataLayerLink {
    std::mutex mutex;
    SarvikSolution* owner = nullptr;
    boost::signals2::scoped_connection status;
    boost::signals2::scoped_connection power;
};

// A message of the frame hub: a stock or a simple message.
struct SarvikSolution::HeldMessage {
    bool isStock = false;
    StockSearch stock;
    QVariant simple;
};

namespace {

// Hands a page a hub message through the entry points the hub's connections call.
struct HeldMessageDelivery : FrameBaseWidget {
    static void deliver(FrameBaseWidget* page, const StockSearch& stock)
    {
        (page->*(&HeldMessageDelivery::CustomEvent))(stock);
    }
    static void deliver(FrameBaseWidget* page, const QVariant& message)
    {
        (page->*(&HeldMessageDelivery::ReceiveSimpleMessage))(message);
    }
};

// A quote page in grey (stale) or as it paints itself.
void markStale(QWidget* page, bool stale)
{
    if (!page) return;
    if (!stale) {
        page->setGraphicsEffect(nullptr);
        return;
    }
    if (page->graphicsEffect()) return;
    auto* grey = new QGraphicsColorizeEffect(page);
    grey->setColor(QColor(128, 128, 128));
    grey->setStrength(1.0);
    page->setGraphicsEffect(grey);
}

// The trading page's parts fed by quotes (its watch list, the stock's quote panel with its
// chart and deals); its orders and holdings come from the order system and keep their colours.
void markQuotePanelsStale(SarvikAppTrading* trading, bool stale)
{
    if (!trading) return;
    for (QWidget* panel : trading->quoteFedPanels()) markStale(panel, stale);
}

} // namespace

SarvikSolution::Options SarvikSolution::Options::standard()
{
    Options options;
    options.pagesLater = true;
    options.indexMembers = [] { StockDataCenter::getInstance()->downIndexMent(); };
    options.usConditions = [] { AccountService::getUsConditionInfo(); };
    return options;
}

SarvikSolution::SarvikSolution(QWidget* parent, Options options)
    : QMainWindow(nullptr)
    , m_currentUserIni(options.currentUserIni.isEmpty() ? SettingSingleton::getInstance()->getCurrentUserIni()
                                                        : options.currentUserIni)
    , m_positionIni(options.positionIni.isEmpty() ? SettingSingleton::getInstance()->getPositionIni()
                                                  : options.positionIni)
    , m_screenArea(options.screenArea)
{
    (void)parent; // always a top-level window
    // First of the hub's receivers: a page built while the hub hands out a message (the
    // navigation opens it) has missed that message too, and gets it from here.
    if (options.pagesLater) holdFrameMessages();
    initWindowResources();
    ScreensDpi::getInstance().init();
    if (options.indexMembers) m_indexMembersThread = std::thread(options.indexMembers);

    auto* central = new QWidget(this);
    setWindowTitle(SystemSingleton::getInstance()->getStationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/Images/App.ico")));

    if (MessageBll* messages = LocalMemoryCache::getInstance()->getMess()) {
        const QPair<int, int> flags = messages->getBase();
        SystemSingleton::getInstance()->setMessTrade(flags.first != 0);
        SystemSingleton::getInstance()->setSoundTrade(flags.second != 0);
    }
    logInfo(__PRETTY_FUNCTION__, __LINE__, "OS_LINUX");
    WebPageOpener::useServicePages();

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Below this the market tabs run into their flags, filter boxes drop out and columns are
    // cut: no page is usable smaller. The pages may ask for more (the rules below).
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    {
        ScreensDpi& dpi = ScreensDpi::getInstance();
        const QPair<int, int> stored = dpi.getMinsize();
        dpi.setMinwidth(std::max(stored.first, kMinimumWidth));
        dpi.setMinheiht(std::max(stored.second, kMinimumHeight));
    }
    setAttribute(Qt::WA_InputMethodEnabled);

    m_framelessHelper = new FramelessHelper(this);
    logInfo(__PRETTY_FUNCTION__, __LINE__, "new FramelessHelper");
    m_framelessHelper->activateOn(this);
    m_framelessHelper->setTitleHeight(41);
    m_framelessHelper->setRubberBandOnMove(false);
    m_framelessHelper->setRubberBandOnResize(false);
    m_framelessHelper->setWidgetMovable(true);
    m_framelessHelper->setWidgetResizable(true);

    logInfo(__PRETTY_FUNCTION__, __LINE__, "TitleWidget begin");
    m_titleWidget = new TitleWidget(central);
    m_titleWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleWidget->setFixedHeight(41);
    connect(m_titleWidget, &TitleWidget::sendClose, this, &QWidget::close);
    connect(m_titleWidget, &TitleWidget::sendMin, this, &QWidget::showMinimized);
    connect(m_titleWidget, &TitleWidget::sendMax, this, &SarvikSolution::onMaxSize);

    logInfo(__PRETTY_FUNCTION__, __LINE__, "LoadSettings begin");
    LoadSettings();

    logInfo(__PRETTY_FUNCTION__, __LINE__, "MenuWidget begin");
    m_menuWidget = new MenuWidget(central);
    m_menuWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_menuWidget->setFixedWidth(56);
    connect(m_menuWidget, &MenuWidget::sigCurrentMenu, this, &SarvikSolution::onCurrentMenu);
    connect(m_menuWidget, &MenuWidget::sigReboot, this, &SarvikSolution::onReboot);
    connect(m_menuWidget, &MenuWidget::SigMiniHeight, this,
            [this](int height) {
                const int minimum = std::max(height + 31, kMinimumHeight);
                setMinimumHeight(minimum);
                ScreensDpi::getInstance().setMinheiht(minimum);
            },
            Qt::DirectConnection);

    logInfo(__PRETTY_FUNCTION__, __LINE__, "BottomWidget begin");
    m_bottomWidget = new BottomWidget(central, options.bottomFeed, options.bottomTimings);
    m_bottomWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &SarvikSolution::sigStates, m_bottomWidget, &BottomWidget::slotStatesChanged, Qt::QueuedConnection);

    logInfo(__PRETTY_FUNCTION__, __LINE__, "MainContent begin");
    m_mainContent = new MainContent(central);
    m_mainContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_menuWidget, &MenuWidget::sigShowTrading, m_mainContent, &MainContent::showOrHideTrading);
    connect(m_mainContent, &MainContent::SigSet, this, [this] { m_menuToolWidget->openSettings(1); });
    connect(m_mainContent, &MainContent::sigMiniWidth, this,
            [this] {
                ScreensDpi& dpi = ScreensDpi::getInstance();
                const int width = std::max(dpi.getMinsize().first + 58, kMinimumWidth);
                setMinimumWidth(width);
                dpi.setMinwidth(width);
            },
            Qt::DirectConnection);
    connect(m_mainContent, &MainContent::SigDoubleClick, this, [this] {
        if (isMinimized()) showNormal();
    });

    logInfo(__PRETTY_FUNCTION__, __LINE__, "SuspensionMessageBox begin");
    m_suspensionBox = std::make_unique<SuspensionMessageBox>();
    connect(this, &SarvikSolution::sigStates, m_suspensionBox.get(), &SuspensionMessageBox::onServiceStatus,
            Qt::QueuedConnection);
    // What the bar shows of the quote link, the notice says.
    connect(m_bottomWidget, &BottomWidget::sigQuoteLinkDown, m_suspensionBox.get(),
            [this] { m_suspensionBox->onQuoteLinkDown(noticePoint()); });
    connectDataLayer();
    connect(this, &SarvikSolution::sigPowerChange, this, &SarvikSolution::applyPowerChange, Qt::QueuedConnection);

    m_bargainMessage = std::make_unique<BargainMessage>();
    connect(this, &SarvikSolution::sigBargain, m_bargainMessage.get(), &BargainMessage::showNotice);
    connect(this, &SarvikSolution::sigSounds, m_bargainMessage.get(), &BargainMessage::playSound);
    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRespTradeOver, this, &SarvikSolution::onTradeOver,
            Qt::QueuedConnection);

    createPages(options.pagesLater);
    connect(m_bottomWidget, &BottomWidget::sigQuoteStale, this, &SarvikSolution::showQuotesStale);
    // The pages' links go through the window, since a page may not be built yet; one built
    // after a change of the US trading state reads the state as it is built.
    connect(m_bottomWidget, &BottomWidget::sigUsTradeStateChange, this,
            [this] {
                m_usTradeStateChanged = true;
                if (m_singleStockPage) m_singleStockPage->slotUsTradeStateChange();
                if (m_tradingPage) m_tradingPage->slotUsTradeStateChange();
            },
            Qt::QueuedConnection);
    connect(m_menuWidget, &MenuWidget::sigShowMessage, this, [this] {
        if (SarvikAppTrading* trading = tradingPage()) trading->showMessage();
    });
    connect(m_bargainMessage.get(), &BargainMessage::sigShow, this, [this] {
        if (SarvikAppTrading* trading = tradingPage()) trading->showMessage();
    });

    logInfo(__PRETTY_FUNCTION__, __LINE__, "MenuToolWidget begin");
    m_menuToolWidget = new MenuToolWidget(this);
    m_menuToolWidget->hide();
    connect(m_menuToolWidget, &MenuToolWidget::sigReboot, this, &SarvikSolution::onReboot);
    connect(m_menuToolWidget, &MenuToolWidget::SigClose, this, &QWidget::close);
    connect(m_menuToolWidget, &MenuToolWidget::SigSet, this, [this] {
        if (SarvikAppTrading* trading = tradingPage()) trading->SetSetting();
    });
    connect(m_menuToolWidget, &MenuToolWidget::sigRestore, this, &SarvikSolution::restoreTradingLayout);
    connect(m_menuToolWidget, &MenuToolWidget::sigUpdatePosition, this,
            [this](bool changeState) {
                if (SarvikAppTrading* trading = tradingPage()) emit trading->sigUpdatePosition(changeState);
            },
            Qt::QueuedConnection);
    connect(m_menuWidget, &MenuWidget::SigToolTip, this, [this] {
        if (m_menuToolWidget->isHidden()) {
            m_menuToolWidget->show();
            m_menuToolWidget->move(geometry().left() + 20,
                                   geometry().bottom() - m_menuToolWidget->sizeHint().height() - 40);
        } else {
            m_menuToolWidget->hide();
        }
    });

    m_menuWidget->setFocus();

    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        connect(screens[i], &QScreen::logicalDotsPerInchChanged, this,
                [this, i](qreal dpi) { onScreenDpiChanged(dpi, i); });

    connect(m_titleWidget, &TitleWidget::sigRestore, this, &SarvikSolution::restoreTradingLayout);

    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    // A thin rim around the central widget that belongs to the window itself: the frameless
    // helper sees only the window's own mouse events, so without it no edge or corner could
    // be dragged.
    applyRim();
    layout->setSpacing(5);
    layout->addWidget(m_titleWidget, 0, 0, 1, 2);
    layout->addWidget(m_menuWidget, 1, 0, 2, 1);
    layout->addWidget(m_mainContent, 1, 1);
    layout->addWidget(m_bottomWidget, 2, 1);
    setCentralWidget(central);
    setFocus();

    if (options.usConditions) m_usConditionsThread = std::thread(options.usConditions);

    if (Log::isFatalEnabled("")) {
        const QString version = QStringLiteral("(%1_%2)").arg(SettingSingleton::getInstance()->getVersions(),
                                                              SettingSingleton::getInstance()->getSubVersions());
        Log::fatal("", "SarvikSolution", __PRETTY_FUNCTION__, __LINE__,
                   Log::format("PC Version is %s", version.toUtf8().constData()));
    }
}

SarvikSolution::~SarvikSolution()
{
    disconnectDataLayer();
    // The start-up jobs touch no widget, but they must be over before main returns.
    if (m_indexMembersThread.joinable()) m_indexMembersThread.join();
    if (m_usConditionsThread.joinable()) m_usConditionsThread.join();
    // No page is built from here on.
    m_pagesToBuild.clear();
    releaseFrameMessages();
    m_tradingPage = nullptr;
    m_singleStockPage = nullptr;
    // Pages first, then the notices, then the widget tree.
    m_pages.clear();
    m_bargainMessage.reset();
    m_suspensionBox.reset();
}

void SarvikSolution::connectDataLayer()
{
    m_dataLayer = std::make_shared<DataLayerLink>();
    m_dataLayer->owner = this;
    StockDataCenter* centre = StockDataCenter::getInstance();
    std::weak_ptr<DataLayerLink> link = m_dataLayer;
    m_dataLayer->status = centre->sigServiceStatusChanged.connect([link](MsgServiceStatus& status) {
        if (auto held = link.lock()) {
            std::lock_guard<std::mutex> lock(held->mutex);
            if (held->owner) held->owner->relayServiceStatus(status);
        }
    });
    m_dataLayer->power = centre->sigUserPowerChanged.connect([link](int command) {
        if (auto held = link.lock()) {
            std::lock_guard<std::mutex> lock(held->mutex);
            if (held->owner) held->owner->relayPowerChange(command);
        }
    });
}

void SarvikSolution::disconnectDataLayer()
{
    if (!m_dataLayer) return;
    {
        std::lock_guard<std::mutex> lock(m_dataLayer->mutex);
        m_dataLayer->owner = nullptr;
    }
    m_dataLayer->status.disconnect();
    m_dataLayer->power.disconnect();
    m_dataLayer.reset();
}

void SarvikSolution::createPages(bool later)
{
    UserKeyValueBLL* keyValues = LocalMemoryCache::getInstance()->getUserKeyValueBLL();
    const int stored = keyValues ? keyValues->getKey(QStringLiteral("moduleID")).m_value : 0;
    const int start = (stored == 3 || stored == 10) ? stored : 2;
    m_startPage = start;
    StockDataCenter::getInstance()->setCurrentModel(start);

    const std::vector<NavigationStruct> entries{SarvikMarket::navigationModel(), SarvikSignalStock::navigationModel(),
                                                SarvikAppTrading::navigationModel()};
    for (const NavigationStruct& entry : entries) m_pagesToBuild.push_back(entry.moduleId);
    QWidget* startPage = nullptr;
    if (later) {
        // The pages would not have been there for what came before.
        m_heldMessages.clear();
        startPage = buildPage(start);
    } else {
        for (const NavigationStruct& entry : entries) buildPage(entry.moduleId);
        startPage = builtPage(start);
    }

    // The start page's entry is highlighted from the first start on (the stored id may be
    // missing or stale).
    m_menuWidget->setMenus(entries, start);

    m_mainContent->setCurrentPage(startPage);
    if (start == 3) m_singleStockPage->SetActivate(true);
    for (const NavigationStruct& entry : entries)
        if (entry.moduleId == start) m_titleWidget->setTitleText(entry.title);
    // The other pages follow the window's first paint (paintEvent).
}

QWidget* SarvikSolution::buildPage(int moduleId, std::vector<HeldMessage>* missed)
{
    if (QWidget* built = builtPage(moduleId)) return built;
    // What the page's own build sends reaches it through the hub.
    const std::size_t heldBefore = m_heldMessages.size();
    const auto wanted = std::find(m_pagesToBuild.begin(), m_pagesToBuild.end(), moduleId);
    if (wanted == m_pagesToBuild.end()) return nullptr;
    m_pagesToBuild.erase(wanted);

    QWidget* host = m_mainContent->pageHost();
    const bool active = moduleId == m_startPage;
    FrameContainerBase* built = nullptr;
    if (moduleId == 2) {
        built = new SarvikMarket(host, active);
    } else if (moduleId == 3) {
        m_singleStockPage = new SarvikSignalStock(host, active);
        if (m_usTradeStateChanged) m_singleStockPage->slotUsTradeStateChange();
        built = m_singleStockPage;
    } else {
        m_tradingPage = new SarvikAppTrading(host, active);
        if (m_usTradeStateChanged) m_tradingPage->slotUsTradeStateChange();
        built = m_tradingPage;
    }
    m_pages[built->getModel()] = std::shared_ptr<QWidget>(built);
    m_mainContent->addPage(built);
    if (m_bottomWidget->quoteStale()) {
        if (moduleId != 10) markStale(built, true);
        else markQuotePanelsStale(m_tradingPage, true);
    }
    // What the hub sent before the page was there, as the page would have had it: now, or
    // by the caller once the page is where it would have been.
    const std::size_t count = std::min(heldBefore, m_heldMessages.size());
    std::vector<HeldMessage> held(m_heldMessages.begin(), m_heldMessages.begin() + count);
    if (m_pagesToBuild.empty()) releaseFrameMessages();
    if (missed) *missed = std::move(held);
    else deliverHeld(built, held);
    return built;
}

void SarvikSolution::deliverHeld(QWidget* page, const std::vector<HeldMessage>& messages)
{
    QPointer<QWidget> alive(page);
    for (const HeldMessage& message : messages) {
        auto* frame = qobject_cast<FrameBaseWidget*>(alive.data());
        if (!frame) return;
        if (message.isStock) HeldMessageDelivery::deliver(frame, message.stock);
        else HeldMessageDelivery::deliver(frame, message.simple);
    }
}

void SarvikSolution::queueNextPage()
{
    if (m_pagesToBuild.empty() || m_nextPageQueued) return;
    m_nextPageQueued = true;
    // A timer rather than a posted call: what the event loop has waiting (input, other timers)
    // comes first.
    QTimer::singleShot(1, this, &SarvikSolution::buildNextPage);
}

void SarvikSolution::buildNextPage()
{
    m_nextPageQueued = false;
    if (m_pagesToBuild.empty()) return;
    buildPage(m_pagesToBuild.front());
    queueNextPage();
}

void SarvikSolution::holdFrameMessages()
{
    FrameManager* hub = FrameManager::getInstance();
    m_heldStocks = connect(hub, &FrameManager::SendOrPostMessage, this, [this](StockSearch stock) {
        HeldMessage held;
        held.isStock = true;
        held.stock = stock;
        m_heldMessages.push_back(held);
    });
    m_heldSimple = connect(hub, &FrameManager::SigSimpleMessage, this, [this](const QVariant& message) {
        HeldMessage held;
        held.simple = message;
        m_heldMessages.push_back(held);
    });
}

void SarvikSolution::releaseFrameMessages()
{
    disconnect(m_heldStocks);
    disconnect(m_heldSimple);
    m_heldMessages.clear();
}

QWidget* SarvikSolution::builtPage(int moduleId) const
{
    NavigationStruct key;
    key.moduleId = moduleId;
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second.get();
}

QWidget* SarvikSolution::page(int moduleId)
{
    return buildPage(moduleId);
}

SarvikAppTrading* SarvikSolution::tradingPage()
{
    buildPage(10);
    return m_tradingPage;
}

void SarvikSolution::restoreTradingLayout()
{
    // The command comes from the title bar on any page and from the settings window, which
    // closes on it: on another page the trading page is hidden, so the user is told what
    // happened rather than left to guess.
    SarvikAppTrading* trading = tradingPage();
    if (!trading) {
        ShellNotice::show(this, LTranslater::getTranstext(kLayoutNotRestoredText), "layoutRestoreNotice");
        return;
    }
    trading->reStore();
    ShellNotice::show(this, LTranslater::getTranstext(kLayoutRestoredText), "layoutRestoreNotice");
}

SarvikSignalStock* SarvikSolution::singleStockPage()
{
    buildPage(3);
    return m_singleStockPage;
}

void SarvikSolution::onCurrentMenu(NavigationStruct entry)
{
    m_titleWidget->setTitleText(entry.title);
    // A page built for this switch takes what it missed once it is active, as it would have
    // had the message that opened it.
    std::vector<HeldMessage> missed;
    QWidget* target = buildPage(entry.moduleId, &missed);
    if (!target) return;
    if (UserKeyValueBLL* keyValues = LocalMemoryCache::getInstance()->getUserKeyValueBLL()) {
        UserKeyValueStruct row;
        row.m_key = QStringLiteral("moduleID");
        row.m_value = entry.moduleId;
        keyValues->addKey(row);
    }
    m_mainContent->switchPage(target);
    deliverHeld(target, missed);
}

void SarvikSolution::relayServiceStatus(MsgServiceStatus& status)
{
    const MsgServiceStatus copy = status;
    QMetaObject::invokeMethod(this, [this, copy] { emit sigStates(copy, noticePoint()); }, Qt::QueuedConnection);
}

void SarvikSolution::relayPowerChange(int command)
{
    emit sigPowerChange(command);
}

void SarvikSolution::applyPowerChange(int command)
{
    StockDataCenter::getInstance()->sendPowerChange(command);
}

void SarvikSolution::onTradeOver(const TradeOverInfoData& fill)
{
    auto* system = SystemSingleton::getInstance();
    // The lock keeps the order system's session, so fills still come in while the account is
    // hidden: a locked terminal only sounds them; the deals list shows them after the unlock.
    const bool accountShown = LocalMemoryCache::getInstance()->getAccountLoginStatus();
    if (accountShown && system->getMessTrade()) emit sigBargain(fillNoticePoint(), fill);
    else if (system->getSoundTrade()) emit sigSounds();
}

void SarvikSolution::onScreenDpiChanged(qreal dpi, int screenIndex)
{
    emit ScreensDpi::getInstance().dpiChanged(dpi, screenIndex);
    if (screenIndex != m_currentScreen) return;
    // The window's own screen changed its scale: the pages read the new step.
    ScreensDpi::getInstance().setCurrentIndex(ScreensDpi::indexForDpi(dpi));
    m_mainContent->sendScaleChanged();
}

QRect SarvikSolution::availableArea() const
{
    if (m_screenArea) return m_screenArea();
    QScreen* s = screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
}

int SarvikSolution::screenIndex() const
{
    const int index = QGuiApplication::screens().indexOf(screen());
    return index < 0 ? 0 : index;
}

QPoint SarvikSolution::noticePoint() const
{
    const QRect area = availableArea();
    QPoint point = area.bottomRight();
    if (width() >= area.width()) point.ry() -= 35;
    return point;
}

QPoint SarvikSolution::fillNoticePoint() const
{
    // Inside the window, standing just above the bottom bar and left of the column where the
    // bar's line list opens: the list never opens over the notice, and the notice never covers
    // the corner a resize is taken by (a press there would open the messages).
    constexpr int kGap = 8;
    const QRect bar(m_bottomWidget->mapToGlobal(QPoint(0, 0)), m_bottomWidget->size());
    const BottomLinkSeletWidget* lines = m_bottomWidget->linkSelectPopup();
    const QSize list(std::max(lines ? lines->width() : 0, int(BottomLinkSeletWidget::kWidth)), 1);
    const int left = std::min(bar.right() + 1 - list.width(), m_bottomWidget->linkListPlace(list).left());
    return QPoint(left - kGap, bar.top() - kGap);
}

void SarvikSolution::showQuotesStale(bool stale)
{
    for (int moduleId : {2, 3}) markStale(builtPage(moduleId), stale);
    markQuotePanelsStale(m_tradingPage, stale);
}

void SarvikSolution::LoadSettings()
{
    const QString& userIni = m_currentUserIni;
    if (!userIni.isEmpty()) {
        QSettings settings(userIni, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("ColorUpDown"));
        if (settings.contains(QStringLiteral("red"))) Utility::setRedisUp(settings.value(QStringLiteral("red")).toInt() == 1);
        settings.endGroup();
    }

    const QRect area = availableArea();
    const QString& positionIni = m_positionIni;
    logInfo(__PRETTY_FUNCTION__, __LINE__, "setting path: " + positionIni.toStdString());
    bool restored = false;
    if (!positionIni.isEmpty()) {
        QSettings settings(positionIni, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Sarvikmain"));
        WindowGeometry::Saved saved;
        if (settings.contains(QStringLiteral("main")) &&
            WindowGeometry::read(settings.value(QStringLiteral("main")).toByteArray(), saved)) {
            // The geometry as it was saved, on the screen it was on, inside that screen's
            // available area.
            QScreen* screen = WindowGeometry::screenFor(saved);
            setGeometry(WindowGeometry::placed(saved, screen ? screen->availableGeometry() : area));
            restored = true;
        }
        settings.endGroup();
    }
    if (!restored) setGeometry(0, 0, area.width(), area.height());
    logInfo(__PRETTY_FUNCTION__, __LINE__, "sarviksolution width: " + std::to_string(area.width()));

    m_currentScreen = screenIndex();
    ScreensDpi::getInstance().setCurrentScreen(m_currentScreen);
}

void SarvikSolution::onMaxSize()
{
    const QRect area = availableArea();
    logInfo(__PRETTY_FUNCTION__, __LINE__,
            Log::format("SarvikSolution::onMaxSize = %d,%d,%d,%d", area.left(), area.top(), area.width(),
                        area.height()));
    if (m_titleWidget->maxState()) {
        const QPair<int, int> minimum = ScreensDpi::getInstance().getMinsize();
        setGeometry(area.left() + (area.width() - minimum.first) / 2, area.top() + (area.height() - minimum.second) / 2,
                    minimum.first, minimum.second);
    } else {
        setGeometry(area);
    }
    applyMaximizeState();
}

void SarvikSolution::applyMaximizeState()
{
    if (!m_titleWidget) return;
    const QRect area = availableArea();
    const bool maximized = width() >= area.width() && height() >= area.height();
    if (maximized != m_titleWidget->maxState()) m_titleWidget->toggleMaxState();
    applyRim();
}

void SarvikSolution::applyRim()
{
    // A window that covers its screen's area has no edge to drag, and its rim would cost the
    // pages the room they are sized for (the trading page's content then scrolled by a few
    // pixels under every wheel).
    const int rim = geometry() == availableArea() ? 0 : kResizeRim;
    if (contentsMargins() != QMargins(rim, rim, rim, rim)) setContentsMargins(rim, rim, rim, rim);
}

void SarvikSolution::onReboot(int code)
{
    if (m_tradingPage) m_tradingPage->savePsize();
    SettingSingleton::getInstance()->setSwitchUser(true);
    QCoreApplication::exit(code);
}

void SarvikSolution::moveEvent(QMoveEvent* event)
{
    if (m_titleWidget && geometry().topLeft() != availableArea().topLeft() && m_titleWidget->maxState())
        m_titleWidget->toggleMaxState();
    if (m_titleWidget) applyRim();
    const int now = screenIndex();
    if (m_mainContent && now != m_currentScreen) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        const double oldRate = screenRate(screens.value(m_currentScreen));
        m_currentScreen = now;
        ScreensDpi::getInstance().setCurrentScreen(now);
        const double newRate = screenRate(screens.value(now));
        if (!Utility::isEqualnumber(oldRate, newRate)) {
            if (QScreen* s = screens.value(now))
                ScreensDpi::getInstance().setCurrentIndex(ScreensDpi::indexForDpi(s->logicalDotsPerInch()));
            m_mainContent->sendScaleChanged();
        }
    }
    QMainWindow::moveEvent(event);
}

void SarvikSolution::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    applyMaximizeState();
}

void SarvikSolution::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // The window is on screen: the pages not built yet follow, one a turn.
    queueNextPage();
}

void SarvikSolution::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        m_menuWidget->navigationMenu()->goBack();
        event->accept();
    }
}

void SarvikSolution::closeEvent(QCloseEvent* event)
{
    disconnectDataLayer();
    if (m_tradingPage) m_tradingPage->savePsize();
    QMainWindow::closeEvent(event);
}
