#include "AppTablePanel.h"

#include "ModifyWindows.h"
#include "MoreTradePanel.h"
#include "TradingInstanceMessage.h"

#include "AppConditionWidget.h"
#include "AppEntrustWidget.h"
#include "AppHistoryWidget.h"
#include "AppPositionsWidget.h"
#include "AppTableBaseWidget.h"
#include "GifButton.h"

#include <SarvikCore/WebBasisAPI.h>
#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/ChannelThreadClose.h>
#include <SarvikBLL/QueuedGate.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace {

int hostTabFontSize()
{
    // An application font given in points has no pixel size; the screen's font size stands in.
    int pixels = QApplication::font().pixelSize();
    if (pixels <= 0) pixels = ScreensDpi::getInstance().getFontsize();
    return static_cast<int>((pixels + 2) * ScreensDpi::getInstance().getRealRate());
}

} // namespace

// A history request may return after the panel has gone (closing does not wait for it past its
// limit): its answer is posted under this lock, and only while the panel is still there.
struct AppTablePanel::Answers : QueuedGate<AppTablePanel> {};

AppTablePanel::AppTablePanel(QWidget* parent)
    : TradingBaseWidget(parent), m_answers(std::make_shared<Answers>())
{
    m_answers->target = this;
    moveFilter()->setMoveshr(true, true);
    installModifyWindows();
    m_postStock = [](const StockSearch& stock, bool active) { TradingInstanceMessage::sendStock(stock, active); };
    m_account = [] { return SystemSingleton::getInstance()->getFoundsAccount(); };
    m_loginStatus = [] { return LocalMemoryCache::getInstance()->getAccountLoginStatus(); };
    qRegisterMetaType<QString>("QString&");
    setAttribute(Qt::WA_StyledBackground, true);

    m_pKeyFilter = new ShieldSpritKeyFilter(this);

    m_pOrderWindowBtn = new QPushButton(LTranslater::getTranstext(519), this);
    m_pOrderWindowBtn->setObjectName(QStringLiteral("sellButton"));
    m_pOrderWindowBtn->setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize() + 2));
    fitOrderWindowButton(ScreensDpi::getInstance().getFontsize() + 2);
    connect(m_pOrderWindowBtn, &QPushButton::clicked, this, &AppTablePanel::openOrderWindow);
    m_pOrderWindowBtn->hide();

    m_pRefreshBtn = new GifButton(this, QStringLiteral(":/Images/trade/loading.gif"));
    m_pRefreshBtn->setInterval(2000);
    m_pRefreshBtn->setToolTip(LTranslater::getTranstext(520));
    connect(m_pRefreshBtn, &QPushButton::clicked, this, &AppTablePanel::refresh);

    const QColor tabColor(55, 62, 71, 255);
    const int size = hostTabFontSize();
    m_pPositionsTab = new PRadioButton(tabColor, LTranslater::getTranstext(517) + QStringLiteral("(F1)"), this, size, false);
    m_pEntrustTab = new PRadioButton(tabColor, LTranslater::getTranstext(503) + QStringLiteral("(F2)"), this, size, false);
    m_pHistoryTab = new PRadioButton(tabColor, LTranslater::getTranstext(518) + QStringLiteral("(F3)"), this, size, false);
    m_pConditionTab = new PRadioButton(tabColor, LTranslater::getTranstext(984) + QStringLiteral("(F4)"), this, size, false);
    for (PRadioButton* tab : {m_pPositionsTab, m_pEntrustTab, m_pHistoryTab, m_pConditionTab}) {
        tab->ReSetFixedSize(size); // sized to its caption, which the strip's layout keeps
        connect(tab, &PRadioButton::SigClicked, this, [this, tab] { onTabClicked(tab); });
    }

    m_pTradingChannel = new AppTradingChannel;
    m_pChannelThread = new QThread(this);
    m_pTradingChannel->moveToThread(m_pChannelThread);

    m_pEntrustPage = new AppEntrustWidget(this);
    m_pEntrustPage->hide();
    connect(m_pEntrustPage, &AppEntrustWidget::sigEntrustClick, this, &AppTablePanel::rowStock);
    connect(m_pEntrustPage, &AppTableBaseWidget::sigUnLockTrade, this, &AppTablePanel::sigUnLockTrade);
    connect(m_pEntrustPage, &AppEntrustWidget::sigLogin, this, &AppTablePanel::sigUnLockTrade);
    connect(m_pEntrustPage, QOverload<StockSearch, bool>::of(&AppEntrustWidget::sigShowStockLoan), this,
            QOverload<StockSearch, bool>::of(&AppTablePanel::sigShowStockLoan));

    m_pPositionsPage = new AppPositionsWidget(this);
    m_pPositionsPage->hide();
    connect(m_pPositionsPage, &AppPositionsWidget::sigPositionDoubleClick, this, &AppTablePanel::rowStock);

    // The hidden history controls stay with the host; they reach the history page once it exists.
    m_pHistoryEntrustRadio = new QRadioButton(LTranslater::getTranstext(503), this);
    m_pHistoryOverRadio = new QRadioButton(LTranslater::getTranstext(283), this);
    m_pHistoryEntrustRadio->setObjectName(QStringLiteral("trade"));
    m_pHistoryOverRadio->setObjectName(QStringLiteral("trade"));
    m_pHistoryEntrustRadio->setChecked(true);
    m_pHistoryTypeGroup = new QButtonGroup(this);
    m_pHistoryTypeGroup->addButton(m_pHistoryEntrustRadio, 0);
    m_pHistoryTypeGroup->addButton(m_pHistoryOverRadio, 1);
    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setPlaceholderText(LTranslater::getTranstext(479));
    m_pSearchEdit->installEventFilter(m_pKeyFilter);
    m_pSearchBtn = new QPushButton(LTranslater::getTranstext(522), this);
    connect(m_pHistoryTypeGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (m_pHistoryPage) m_pHistoryPage->slotHistoryTypeToggled(id, on);
    });
    connect(m_pSearchBtn, &QPushButton::clicked, this, [this] { historyPage()->setSearchText(m_pSearchEdit->text()); });
    for (QWidget* w : std::initializer_list<QWidget*>{m_pHistoryEntrustRadio, m_pHistoryOverRadio, m_pSearchEdit, m_pSearchBtn})
        w->hide();

    m_pCurrentTab = m_pPositionsTab;
    m_pPositionsTab->SetClicked(true);
    switchPage(m_pPositionsPage);
    updateHeaderButtons();

    connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnConTable, this, &AppTablePanel::conditionNotice,
            Qt::QueuedConnection);
    connect(m_pPositionsPage, &AppPositionsWidget::sigSendPosiTotalAsset, this, &AppTablePanel::sigSendPosiTAsset);
    connect(this, &AppTablePanel::sigRefreshAssets, this, [] {
        QtConcurrent::run(QThreadPool::globalInstance(), [] { OMSTradeChannel::getInstance()->reqAssets(); });
    });

    m_pChannelThread->start(QThread::InheritPriority);

    auto* layout = new QHBoxLayout(titleBar());
    layout->setContentsMargins(3, 2, 6, 2);
    layout->addSpacing(5);
    layout->addWidget(m_pPositionsTab);
    layout->addSpacing(5);
    layout->addWidget(m_pEntrustTab);
    layout->addSpacing(5);
    layout->addWidget(m_pHistoryTab);
    layout->addSpacing(5);
    layout->addWidget(m_pConditionTab);
    layout->addStretch();
    layout->addWidget(m_pRefreshBtn);
    layout->addSpacing(5);
    layout->addWidget(m_pOrderWindowBtn);

    // The pages share the frame's content cell below the title strip; only the shown one counts.
    for (QWidget* page : std::initializer_list<QWidget*>{m_pPositionsPage, m_pEntrustPage})
        gridLayout()->addWidget(page, 1, 0);
    gridLayout()->setRowStretch(1, 1);
}

AppHistoryWidget* AppTablePanel::historyPage()
{
    if (!m_pHistoryPage) buildHistoryPage();
    return m_pHistoryPage;
}

AppConditionWidget* AppTablePanel::conditionPage()
{
    if (!m_pConditionPage) buildConditionPage();
    return m_pConditionPage;
}

// Most sessions never open the history: its page (two tables, two calendars) is built when it
// is first wanted, with the login state the host has kept for it.
void AppTablePanel::buildHistoryPage()
{
    m_pHistoryPage = new AppHistoryWidget(this);
    m_pHistoryPage->hide();
    m_pHistoryPage->queryEnabled = m_bHistoryQueryEnabled;
    connect(m_pHistoryPage, &AppHistoryWidget::sigHistoryClick, this, &AppTablePanel::rowStock);
    connect(m_pHistoryPage, &AppTableBaseWidget::sigUnLockTrade, this, &AppTablePanel::sigUnLockTrade);

    // History queries run on the channel's thread. Each call carries the number of the query
    // it answers, and a failed request reports back too, so the page can drop an answer that
    // was overtaken and end its wait at once when nothing came.
    connect(m_pHistoryPage, &AppHistoryWidget::sigGetHistoryEntrust, this, [this](AppEntrustRequestData& r) {
        const int id = m_pHistoryPage->latestQuery();
        AppTradingChannel* channel = m_pTradingChannel;
        QMetaObject::invokeMethod(channel, [answers = m_answers, channel, id, request = r]() mutable {
            if (channel->stopped()) return;
            EntrustAnswer answer;
            bool got = false;
            const auto c = connect(channel, &AppTradingChannel::sigRespHistoryEntrust, channel,
                                   [&](EntrustAnswer& a) { answer = a; got = true; }, Qt::DirectConnection);
            channel->SlotGetHistoryEntrust(request);
            disconnect(c);
            // Read on the thread that posted: why the request failed, for the hint.
            const int why = got ? 0 : WebBasisAPI::lastPostError();
            answers->post([answers, id, answer, got, why]() mutable {
                AppHistoryWidget* page = answers->target->m_pHistoryPage;
                got ? page->takeEntrustAnswer(id, answer) : page->queryFailed(id, why);
            });
        }, Qt::QueuedConnection);
    });
    connect(m_pHistoryPage, &AppHistoryWidget::sigGetHistoryOver, this, [this](AppHistoryOverRequestData& r) {
        const int id = m_pHistoryPage->latestQuery();
        AppTradingChannel* channel = m_pTradingChannel;
        QMetaObject::invokeMethod(channel, [answers = m_answers, channel, id, request = r]() mutable {
            if (channel->stopped()) return;
            HistoryOverAnswer answer;
            bool got = false;
            const auto c = connect(channel, &AppTradingChannel::sigRespHistoryOver, channel,
                                   [&](HistoryOverAnswer& a) { answer = a; got = true; }, Qt::DirectConnection);
            channel->SlotGetHistoryOver(request);
            disconnect(c);
            // Read on the thread that posted: why the request failed, for the hint.
            const int why = got ? 0 : WebBasisAPI::lastPostError();
            answers->post([answers, id, answer, got, why]() mutable {
                AppHistoryWidget* page = answers->target->m_pHistoryPage;
                got ? page->takeOverAnswer(id, answer) : page->queryFailed(id, why);
            });
        }, Qt::QueuedConnection);
    });
    gridLayout()->addWidget(m_pHistoryPage, 1, 0);
}

// Built on first use like the history; it takes the channel's current list, which it would
// otherwise have followed while hidden.
void AppTablePanel::buildConditionPage()
{
    m_pConditionPage = new AppConditionWidget(this);
    m_pConditionPage->hide();
    connect(m_pConditionPage, &AppConditionWidget::sigConditionClick, this, &AppTablePanel::rowStock);
    connect(m_pConditionPage, &AppConditionWidget::sigLogin, this, &AppTablePanel::sigUnLockTrade);
    connect(m_pConditionPage, &AppTableBaseWidget::sigUnLockTrade, this, &AppTablePanel::sigUnLockTrade);
    connect(m_pConditionPage, QOverload<StockSearch, bool>::of(&AppConditionWidget::sigShowStockLoan), this,
            QOverload<StockSearch, bool>::of(&AppTablePanel::sigShowStockLoan));
    if (m_bTradeLogin) {
        m_pConditionPage->setTradeLogin(true);
        m_pConditionPage->slotReload();
    }
    gridLayout()->addWidget(m_pConditionPage, 1, 0);
}

AppTablePanel::~AppTablePanel()
{
    m_answers->close();
    // A history request in flight may take the service's whole time-out, with more queued
    // behind it: the stopped channel drops the queued ones and closing waits only so long.
    m_pTradingChannel->stop();
    closeChannelThread(m_pChannelThread, m_pTradingChannel, m_closeWaitMs);
    m_pTradingChannel = nullptr;
    m_pChannelThread = nullptr;
}

PRadioButton* AppTablePanel::tab(int number) const
{
    switch (number) {
    case 1:
        return m_pPositionsTab;
    case 2:
        return m_pEntrustTab;
    case 3:
        return m_pHistoryTab;
    case 4:
        return m_pConditionTab;
    default:
        return nullptr;
    }
}

AppTableBaseWidget* AppTablePanel::pageOfTab(PRadioButton* tab)
{
    if (tab == m_pPositionsTab) return m_pPositionsPage;
    if (tab == m_pEntrustTab) return m_pEntrustPage;
    if (tab == m_pHistoryTab) return historyPage();
    if (tab == m_pConditionTab) return conditionPage();
    return nullptr;
}

void AppTablePanel::switchPage(AppTableBaseWidget* page, bool force)
{
    if (m_pCurrentPage) {
        m_pCurrentPage->clearSelectState();
        m_pCurrentPage->hide();
    }
    m_pCurrentPage = page;
    page->show();
    if (page == m_pPositionsPage) {
        m_pPositionsPage->refreshData();
    } else if (page == m_pEntrustPage) {
        m_pEntrustPage->refreshData(force);
    } else if (page == m_pConditionPage) {
        m_pConditionPage->showPage();
    } else if (page == m_pHistoryPage) {
        m_pHistoryPage->focusCurrentTable();
        m_pHistoryPage->activate(QString());
    }
    updateHeaderButtons();
}

void AppTablePanel::markTab(PRadioButton* tab)
{
    if (m_pCurrentTab) m_pCurrentTab->ClearState();
    m_pCurrentTab = tab;
    m_pCurrentTab->SetClicked(true);
}

void AppTablePanel::onTabClicked(PRadioButton* tab)
{
    markTab(tab);
    switchPage(pageOfTab(tab));
}

void AppTablePanel::setCurrentTab(int number)
{
    if (m_pCurrentTab) m_pCurrentTab->ClearState();
    if (PRadioButton* t = tab(number)) {
        m_pCurrentTab = t;
        switchPage(pageOfTab(t));
    }
    if (m_pCurrentTab) m_pCurrentTab->SetClicked(true);
}

void AppTablePanel::cancelAllIfEntrust()
{
    if (m_loginStatus && m_loginStatus() && m_pCurrentPage == m_pEntrustPage) m_pEntrustPage->cancelAllIfAny();
}

void AppTablePanel::updateHeaderButtons()
{
    if (m_pCurrentPage != m_pConditionPage) {
        if (!m_pOrderWindowBtn->isHidden()) m_pOrderWindowBtn->hide();
    } else if (m_bTradeLogin) {
        m_pOrderWindowBtn->show();
    }
    m_pRefreshBtn->setVisible(m_pCurrentPage != m_pHistoryPage && m_bTradeLogin);
}

void AppTablePanel::refresh()
{
    if (m_pRefreshBtn->isActive()) return;
    if (m_pCurrentPage) {
        emit sigRefreshAssets();
        if (m_pCurrentPage != m_pPositionsPage) m_pCurrentPage->reqTableData();
    }
    m_pRefreshBtn->start();
}

void AppTablePanel::reloadAccount()
{
    emit sigRefreshAssets();
    if (m_pCurrentPage && m_pCurrentPage != m_pPositionsPage && m_pCurrentPage != m_pHistoryPage)
        m_pCurrentPage->reqTableData();
}

void AppTablePanel::updatePositions(bool changeState)
{
    m_pPositionsPage->m_bShowClear = changeState;
    refresh();
}

void AppTablePanel::sendWatchListStock(const StockSearch& stock)
{
    if (m_postStock) m_postStock(stock, true);
}

void AppTablePanel::openOrderWindow()
{
    if (!(m_loginStatus && m_loginStatus())) {
        emit sigUnLockTrade();
        return;
    }
    if (m_currentStock.instrumentType == 0x20000) return;
    if (m_openOrderWindow) {
        m_openOrderWindow(m_currentStock);
        return;
    }
    // Ticket slot 1 is the host's own order window; one at a time.
    if (TradeWidget::s_tradeWidgets.size() > 1 && TradeWidget::s_tradeWidgets[1]) return;
    auto* window = new MoreTradePanel(1, LTranslater::getTranstext(519), QString());
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &TradeWidget::sigLogin, this, &AppTablePanel::sigUnLockTrade);
    connect(window, &TradeWidget::sigShowStockLoan, this, QOverload<StockSearch, bool>::of(&AppTablePanel::sigShowStockLoan));
    connect(window, &MoreTradePanel::sigHided, this, [this, window] {
        window->close();
        switchPage(conditionPage(), false);
    });
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    window->move(area.center().x() - window->width() / 2, area.center().y() - window->height() / 2);
    window->loadStock(m_currentStock);
    TradeWidget::raiseAndFocus(window);
    window->show();
}

void AppTablePanel::rowStock(StockSearch& stock)
{
    if (stock.code == m_currentStock.code && stock.exchange == m_currentStock.exchange) return;
    if (m_postStock) m_postStock(stock, true);
}

void AppTablePanel::receiveStock(const StockSearch& stock, bool)
{
    if (stock.kind == 0 && stock.target == 0) m_currentStock = stock;
    if (stock.command == -1 && stock.kind == 0 && stock.target == 1) {
        if (m_pCurrentPage) m_pCurrentPage->clearSelectState();
        return;
    }
    if (stock.command != 4) emit sigSendToSelfStock(stock);
}

void AppTablePanel::dropAccountData()
{
    m_pPositionsPage->setTradeLogin(false);
    m_pPositionsPage->clearTableData();
    m_pPositionsPage->clearData();
    m_bHistoryQueryEnabled = false;
    if (m_pHistoryPage) {
        m_pHistoryPage->queryEnabled = false;
        m_pHistoryPage->clearTableData();
        m_pHistoryPage->clearTables();
    }
    m_pEntrustPage->setTradeLogin(false);
    m_pEntrustPage->clearTableData();
    m_pEntrustPage->clearData();
    if (m_pConditionPage) {
        m_pConditionPage->setTradeLogin(false);
        m_pConditionPage->clearTableData();
        m_pConditionPage->clearData();
    }
    // No totals go to the assets panel here: nine zeros are figures no account has. The panel
    // forgets the totals itself when the session ends (hub state 3, forced logout, new login).
}

void AppTablePanel::receiveMessage(const QVariant& message)
{
    int value = 0;
    if (message.userType() == qMetaTypeId<RwhfInfoData>())
        value = static_cast<int>(message.value<RwhfInfoData>());
    else {
        bool ok = false;
        value = message.toInt(&ok);
        if (!ok) value = 0;
    }
    switch (value) {
    case 3:
        dropAccountData();
        m_loggedAccount.clear();
        m_bTradeLogin = false;
        updateHeaderButtons();
        break;
    case 4: {
        const QString account = m_account ? m_account() : QString();
        // A login to another account without a logout between: nothing of the last one stays.
        if (!m_loggedAccount.isEmpty() && account != m_loggedAccount) dropAccountData();
        m_loggedAccount = account;
        m_pEntrustPage->setTradeLogin(true);
        m_pPositionsPage->setTradeLogin(true);
        m_bHistoryQueryEnabled = true;
        if (m_pHistoryPage) m_pHistoryPage->queryEnabled = true;
        if (m_pConditionPage) m_pConditionPage->setTradeLogin(true);
        m_bTradeLogin = true;
        updateHeaderButtons();
        break;
    }
    case 5:
        if (!m_pConditionPage || m_pCurrentPage != m_pConditionPage) {
            if (m_pCurrentTab != m_pConditionTab) markTab(m_pConditionTab);
            switchPage(conditionPage());
        }
        m_pConditionPage->selectFirstFilter();
        break;
    case 6:
        // The order just sent is shown (selected, scrolled to) once its row is there.
        m_pEntrustPage->expectNewOrder();
        if (m_pCurrentPage != m_pEntrustPage) {
            if (m_pCurrentTab != m_pEntrustTab) markTab(m_pEntrustTab);
            switchPage(m_pEntrustPage, false);
        }
        break;
    default:
        break;
    }
}

void AppTablePanel::conditionNotice(const QString& text)
{
    showInfo(LTranslater::getTranstext(516), LTranslater::getTranstext(464) + QStringLiteral(":   ") + text,
             ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
}

void AppTablePanel::resizeEvent(QResizeEvent* event)
{
    TradingBaseWidget::resizeEvent(event);
    const int h = titleHeight();
    m_pRefreshBtn->setFixedSize(h - 4, h - 4);
}

void AppTablePanel::fitOrderWindowButton(int fontPixels)
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    QFont font = m_pOrderWindowBtn->font();
    font.setPixelSize(fontPixels);
    const int needed = QFontMetrics(font).horizontalAdvance(m_pOrderWindowBtn->text()) + static_cast<int>(16 * rate);
    m_pOrderWindowBtn->setFixedSize(qMax(static_cast<int>(80 * rate), needed), static_cast<int>(22 * rate));
}

void AppTablePanel::reSetSize()
{
    const int s = hostTabFontSize();
    for (PRadioButton* t : {m_pPositionsTab, m_pEntrustTab, m_pHistoryTab, m_pConditionTab}) t->ReSetFixedSize(s);
    m_pPositionsPage->reSetSize();
    m_pEntrustPage->reSetSize();
    if (m_pHistoryPage) m_pHistoryPage->reSetSize();
    m_pOrderWindowBtn->setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize()));
    fitOrderWindowButton(ScreensDpi::getInstance().getFontsize());
    if (m_pConditionPage) m_pConditionPage->reSetSize();
}
