#include "AppStockPanel.h"

#include "AppStockPanelRules.h"
#include "ServerTimeSchedule.h"

#include <QV/Base/Common/LogMacros.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikCommon/HandlerGate.h>
#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/MiniStockWidget.h>
#include <SarvikSignalStock/MiniTradingTickWidget.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

namespace {

const char* const kStockPanelLog = "";
constexpr int kStockPanelDealWidth = 170;

} // namespace

AppStockPanel::AppStockPanel(QWidget* parent)
    : TradingBaseWidget(parent), m_schedule(std::make_shared<ServerTimeSchedule>()),
      m_gate(std::make_shared<HandlerGate>())
{
    m_rights = [](int exchange, bool option) { return SystemSingleton::getInstance()->getStockPower(exchange, option); };
    m_status = [](const QString& code, int exchange, int& status) {
        const boost::shared_ptr<StockInformation> info = StockDataCenter::getInstance()->getStock(code, exchange);
        if (!info) return false;
        status = info->getInstrumentInfo().tradeState();
        return true;
    };
    m_watchList.contains = [](const QString& code, int exchange) {
        OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
        return cache && cache->isOptionStockExist(code, exchange);
    };
    m_watchList.change = [](const QString& code, int exchange, bool add) {
        OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
        if (!cache) return;
        // The web call belongs on the cache's thread, never on the GUI thread.
        QMetaObject::invokeMethod(
            cache,
            [cache, code, exchange, add] {
                const bool ok = add ? cache->addOptionStock(code, exchange) : cache->removeOptionStock(code, exchange);
                if (!ok) QV_LOG_WARN(kStockPanelLog, "watch list %s of %s.%d failed", add ? "add" : "remove",
                                     code.toStdString().c_str(), exchange);
            },
            Qt::QueuedConnection);
    };
    m_refreshJob = [] { StockDataCenter::getInstance()->downFile(false); };

    m_rate = ScreensDpi::getInstance().getRealRate();
    moveFilter()->setMoveshr(true, true);
    const int s = ScreensDpi::getInstance().getFontsize();

    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size:%1px;color:#dbe2e8").arg(s + 2));
    m_mark = new QLabel(this);
    m_mark->setFixedSize(30, 16);
    m_mark->setScaledContents(true);
    m_mark->setPixmap(QPixmap(AppStockPanelRules::markImage(AppStockPanelRules::Mark::Halted)));
    m_mark->hide();

    m_stockWidget = new MiniStockWidget(nullptr);
    m_tick = new MiniTradingTickWidget(nullptr);

    m_addAction = new QAction(QIcon(QStringLiteral(":/Images/optionAdd.png")), LTranslater::getTranstext(318), this);
    m_removeAction = new QAction(QIcon(QStringLiteral(":/Images/optionDel.png")), LTranslater::getTranstext(317), this);
    m_openAction = new QAction(LTranslater::getTranstext(437), this);
    m_openAction->setCheckable(false);
    connect(m_addAction, &QAction::triggered, this, [this] { changeWatchList(true); }, Qt::DirectConnection);
    connect(m_removeAction, &QAction::triggered, this, [this] { changeWatchList(false); }, Qt::DirectConnection);
    connect(m_openAction, &QAction::triggered, this, &AppStockPanel::openStockPage, Qt::DirectConnection);

    m_deal = new DealTableWidget(1, nullptr);
    m_deal->setObjectName(QStringLiteral("trade_dealWidget"));
    // Lets the skin draw the table's background and its edge towards the charts.
    m_deal->setAttribute(Qt::WA_StyledBackground);
    m_deal->setMaximumWidth(dealNormalWidth());

    // Raised wherever the rights were read; widgets are touched only on the GUI thread.
    const std::shared_ptr<HandlerGate> gate = m_gate;
    m_powerConnection = StockDataCenter::getInstance()->sigPowerChange.connect([this, gate](int code) {
        GatePass pass(*gate);
        if (!pass) return;
        if (QThread::currentThread() == thread())
            onPowerChange(code);
        else
            QMetaObject::invokeMethod(this, [this, code] { onPowerChange(code); }, Qt::QueuedConnection);
    });

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &AppStockPanel::sigGetServerTime);
    m_timer->start(ServerTimeSchedule::kFastMs);

    auto* bar = new QHBoxLayout(titleBar());
    bar->setContentsMargins(10, 0, 10, 0);
    bar->setSpacing(0);
    bar->addWidget(m_title, 0, Qt::AlignVCenter);
    bar->addSpacing(10);
    bar->addWidget(m_mark, 0, Qt::AlignVCenter);
    bar->addStretch();

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_tick);
    body->addWidget(m_stockWidget);
    body->addStretch();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 3, 1);
    row->setSpacing(1);
    row->addLayout(body);
    row->addWidget(m_deal);
    row->addStretch();
    gridLayout()->addLayout(row, 1, 0);
}

AppStockPanel::~AppStockPanel()
{
    // The rights handler first: once the gate is closed none is inside and none enters.
    m_gate->close();
    m_powerConnection.disconnect();
    m_timer->stop();
}

int AppStockPanel::dealNormalWidth() const { return static_cast<int>(kStockPanelDealWidth * m_rate); }

double AppStockPanel::dealThreshold() const { return kStockPanelDealWidth * m_rate + minimumWidth(); }

void AppStockPanel::receiveStock(const StockSearch& stock, bool active)
{
    m_quoteRight = m_rights(stock.exchange, stock.code.contains(QLatin1Char('@'))) ? 1 : 0;
    m_stock = stock;
    if (stock.kind != 0 || stock.target != 0) return;
    m_title->setText(AppStockPanelRules::title(stock));
    m_title->adjustSize();
    showMark(stock);
    // The strip's figures belong to the stock shown so far; the new one's follow with its first tick.
    if (stock != m_stockWidget->getStock()) m_tick->updateData({}, {});
    m_stockWidget->setStockSearch(stock, active);
    updateDealTable();
}

void AppStockPanel::showMark(const StockSearch& stock)
{
    int status = 0;
    const bool known = m_status(stock.code, stock.exchange, status);
    const AppStockPanelRules::Mark mark = AppStockPanelRules::mark(known, status);
    if (mark == AppStockPanelRules::Mark::Unchanged) return;
    if (mark == AppStockPanelRules::Mark::None) {
        if (!m_mark->isHidden()) m_mark->hide();
        return;
    }
    const int w = AppStockPanelRules::markWidth(mark);
    if (m_mark->width() != w) {
        m_mark->setFixedSize(w, 16);
        m_mark->setPixmap(QPixmap(AppStockPanelRules::markImage(mark)));
        m_mark->setScaledContents(true);
    }
    m_mark->show();
}

void AppStockPanel::resendStock(bool active) { receiveStock(m_stock, active); }

void AppStockPanel::updateDealTable()
{
    using AppStockPanelRules::DealTable;
    switch (AppStockPanelRules::dealTable(m_quoteRight, m_stock.instrumentType, m_stock.exchange)) {
    case DealTable::Hide:
        hideDealTable();
        break;
    case DealTable::ShowWithoutTotal:
        m_deal->setTotalItem(false);
        showDealTable();
        break;
    case DealTable::ShowWithTotal:
        m_deal->setTotalItem(true);
        showDealTable();
        break;
    }
    // No stock chosen yet: nothing to subscribe.
    if (m_deal->width() != 0 && !m_stock.code.isEmpty()) m_deal->subStock(m_stock);
}

void AppStockPanel::showDealTable()
{
    m_tableHiddenLayout = false;
    m_deal->SetUs(false);
    if (m_deal->width() != 0) return;
    if (width() < dealThreshold()) return;
    const int normal = dealNormalWidth();
    const int w = m_dealWidth != 0 ? m_dealWidth : normal;
    m_deal->setMaximumWidth(normal);
    m_deal->setFixedSize(w, qMax(0, height() - titleHeight()));
    m_deal->show();
    m_tick->setFixedWidth(width() - w);
    m_stockWidget->setFixedWidth(width() - w);
}

void AppStockPanel::hideDealTable()
{
    m_tableHiddenLayout = true;
    m_deal->SetUs(true);
    if (m_deal->isHidden()) return;
    m_deal->setFixedWidth(0);
    m_deal->hide();
    m_tick->setFixedWidth(width());
    m_stockWidget->setFixedWidth(width());
}

void AppStockPanel::resizeEvent(QResizeEvent* event)
{
    TradingBaseWidget::resizeEvent(event);
    const double rate = ScreensDpi::getInstance().getRealRate();
    if (!Utility::isEqualnumber(m_rate, rate)) m_rate = rate;
    const int W = width();
    // A panel not yet laid out can be lower than its title strip.
    const int H = qMax(0, height() - titleHeight());
    const int minW = minimumWidth();
    const int normal = dealNormalWidth();
    if (!m_dealAllowed && W > dealThreshold()) {
        m_dealAllowed = true;
        updateDealTable();
    }
    if (m_layoutRestored) {
        m_layoutRestored = false;
        if (m_dealAllowed) {
            // A fixed size would override the cap: the table takes what the saved strip leaves,
            // at most its normal width, and the strip (with the charts under it) the rest.
            m_deal->setMaximumWidth(normal);
            m_deal->setFixedSize(qBound(0, W - m_tick->width(), normal), H);
            m_tick->setFixedWidth(W - m_deal->width());
        } else {
            m_deal->setFixedWidth(0);
            m_deal->hide();
        }
    } else if (!m_dealAllowed || m_tableHiddenLayout) {
        m_tick->setFixedWidth(W);
        if (!m_deal->isHidden()) m_deal->setFixedSize(0, H);
    } else if (W <= dealThreshold()) {
        const int oldW = event->oldSize().width();
        if ((oldW >= 0 && oldW < W) || m_deal->isHidden()) {
            m_tick->setFixedWidth(W);
        } else if (W - minW >= kStockPanelDealWidth * m_rate) {
            m_tick->setFixedWidth(minW);
            m_deal->setMaximumWidth(normal);
            m_deal->setFixedSize(W - minW, H);
        } else {
            m_tick->setFixedWidth(W);
            m_deal->setFixedWidth(0);
            m_deal->hide();
        }
        m_dealWidth = m_deal->width();
    } else {
        if (m_deal->isHidden()) m_deal->show();
        m_deal->setMaximumWidth(normal);
        m_deal->setFixedSize(normal, H);
        m_tick->setFixedWidth(W - normal);
        m_dealWidth = m_deal->width();
    }
    m_stockWidget->setFixedSize(qMax(0, m_tick->width() - 2), qMax(0, H - m_tick->height() - 4));
}

void AppStockPanel::setSizePos(const QPoint& pos, const QSize& size, const QSize& innerSize)
{
    if (innerSize.width() < size.width()) m_dealAllowed = true;
    m_tick->setFixedSize(innerSize);
    move(pos);
    resize(size);
    m_layoutRestored = true;
    updateDealTable();
}

QSize AppStockPanel::panelSize() const { return m_tick->size(); }

void AppStockPanel::setMiniWidth(const QSize& size, bool allowed)
{
    m_dealAllowed = allowed;
    setMinimumWidth(size.width());
}

void AppStockPanel::reSetSize()
{
    m_rate = ScreensDpi::getInstance().getRealRate();
    m_deal->setMaximumWidth(dealNormalWidth());
    const int s = ScreensDpi::getInstance().getFontsize();
    m_title->setStyleSheet(QStringLiteral("font-size:%1px;color:#d8dfeb").arg(s + 2));
    m_title->adjustSize();
    m_deal->reLoaddpi();
    m_stockWidget->reSetSize();
    m_tick->reLoaddpi(s);
}

void AppStockPanel::contextMenuEvent(QContextMenuEvent* event)
{
    const StockSearch& shown = m_stockWidget->getStock();
    QMenu* menu = new QMenu(this);
    m_menu = menu;
    menu->addAction(m_watchList.contains(shown.code, shown.exchange) ? m_removeAction : m_addAction);
    menu->addSeparator();
    menu->addAction(m_openAction);
    QPointer<AppStockPanel> self(this);
    QPointer<QMenu> guard(menu);
    menu->exec(event->globalPos());
    // The panel (and the menu with it) may have gone while the menu ran.
    if (!self) return;
    m_menu = nullptr;
    delete guard.data();
}

void AppStockPanel::changeWatchList(bool add)
{
    const StockSearch& shown = m_stockWidget->getStock();
    if (shown.code.isEmpty()) return;
    m_watchList.change(shown.code, shown.exchange, add);
}

void AppStockPanel::openStockPage()
{
    StockSearch copy = m_stock;
    copy.kind = 0;
    copy.target = 3;
    FrameManager::getInstance()->FrameManagerSendMessage(copy);
}

void AppStockPanel::onPowerChange(int code)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (code == 2 || code == 4) receiveStock(m_stock, true);
}

void AppStockPanel::slotGetServerTime(double serverTime)
{
    // An answer without a time of its own carries 0, which would read as a night-time refresh.
    if (!(serverTime > 0)) return;
    const ServerTimeSchedule::Step step = m_schedule->onServerTime(serverTime);
    if (step.refresh) refreshInstrumentFile();
    if (step.intervalMs != 0) m_timer->start(step.intervalMs);
}

void AppStockPanel::refreshInstrumentFile()
{
    // The job holds the schedule and its own copy of the work, never the panel.
    std::shared_ptr<ServerTimeSchedule> schedule = m_schedule;
    std::function<void()> job = m_refreshJob;
    QtConcurrent::run([schedule, job] {
        try {
            if (job) job();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kStockPanelLog, "instrument-file refresh failed: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR(kStockPanelLog, "instrument-file refresh failed");
        }
        schedule->refreshFinished();
    });
}

void AppStockPanel::slotMiniTick(QList<MiniTickModel> prices, QList<MiniTickModel> summary)
{
    m_tick->updateData(prices, summary);
}
