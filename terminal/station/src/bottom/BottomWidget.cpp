#include "bottom/BottomWidget.h"

#include "bottom/BottomControl.h"
#include "bottom/BottomIndexDelgate.h"
#include "bottom/BottomIndexModel.h"
#include "window/MoviePixmap.h"
#include "bottom/BottomLinkSeletWidget.h"
#include "bottom/BottomListView.h"
#include "bottom/BottomStockState.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <SarvikChartLib/DateTimeClass.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

static void initBottomResources()
{
    Q_INIT_RESOURCE(bottom);
}

namespace {

const char* const kLogger = "";

double rate()
{
    return ScreensDpi::getInstance().getNewRate();
}

} // namespace

BottomWidget::BottomWidget(QWidget* parent, std::shared_ptr<BottomFeed> feed, const BottomTimings& timings)
    : FrameBaseWidget(parent, false),
      m_feed(feed ? std::move(feed) : BottomFeed::centre()),
      m_timings(timings),
      retryTimer(new QTimer(this))
{
    initBottomResources();
    qRegisterMetaType<StockIndex>("StockIndex");
    qRegisterMetaType<QList<StockIndex>>("QList<StockIndex>");
    qRegisterMetaType<QHash<int, QString>>("QHash<int,QString>");
    qRegisterMetaType<MsgServiceStatus>("MsgServiceStatus");
    m_pool.setMaxThreadCount(2);
    retryTimer->setInterval(m_timings.retryMs);

    const double r = rate();
    setFixedHeight(static_cast<int>(r * 30));

    model = new BottomIndexModel(this);
    listView = new BottomListView(this);
    listView->setFlow(QListView::LeftToRight);
    listView->setSpacing(static_cast<int>(r * 5));
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setMouseTracking(true);
    listView->setObjectName(QStringLiteral("bottomLsv"));
    listView->setModel(model);
    controller = new BottomControl(m_feed, m_timings.tickMs);
    delegate = new BottomIndexDelgate(this);
    delegate->setRedIsUp(Utility::getRedisUp());
    listView->setItemDelegate(delegate);

    linkIcon = new MoviePixmap(this);
    linkIcon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    linkIcon->setMaximumSize(120, 29);

    lockButton = new QPushButton(this);
    lockButton->setCheckable(true);
    lockButton->setChecked(false);
    lockButton->setIcon(QIcon(QStringLiteral(":/Images/lineunlock.png")));
    lockButton->setFlat(true);

    marketCombo = new QComboBox(this);
    marketCombo->setObjectName(QStringLiteral("bottomCbx"));
    marketCombo->setView(new QListView(marketCombo));
    marketCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text colour comes from the skin (white on the dark bar, dark on the light one).
    const QString px = QString::number(static_cast<int>(r * 13));
    marketCombo->setStyleSheet(
        QStringLiteral("QComboBox#bottomCbx{border:none;background-color:rgba(255,255,255,0);font-size: %1px;}"
                       "QComboBox#bottomCbx::drop-down{border:none;background-color:rgba(255,255,255,0);}"
                       "QComboBox#bottomCbx::down-arrow{image:url(:/Images/listdown.png);}"
                       "QComboBox#bottomCbx::down-arrow:hover{image:url(:/Images/listup.png);}"
                       "QComboBox#bottomCbx QAbstractItemView{border:1px solid rgba(67, 76, 88, 1);border-radius:4px;"
                       "background:#434C58;font-size: %1px;}"
                       "QComboBox#bottomCbx QAbstractItemView::item{color: #FFFFFF;border:none;}"
                       "QComboBox#bottomCbx QAbstractItemView::item:selected{background-color:#525c69;}")
            .arg(px));
    marketCombo->addItem(QIcon(QStringLiteral(":/Images/ch.png")), QString());
    marketCombo->addItem(QIcon(QStringLiteral(":/Images/hk.png")), QString());
    marketCombo->addItem(QIcon(QStringLiteral(":/Images/us.png")), QString());
    marketCombo->setCurrentIndex(-1);

    stateFlags = new BottomStockState(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 5, 0);
    layout->setSpacing(0);
    layout->addSpacing(3);
    layout->addWidget(lockButton);
    layout->addWidget(marketCombo);
    layout->addWidget(listView);
    layout->addWidget(stateFlags);
    layout->addSpacing(3);
    layout->addWidget(linkIcon, 138);

    connect(listView, &CustomListView::sendCurrentChanged, this, &BottomWidget::onIndexClicked, Qt::DirectConnection);
    connect(controller, &BottomControl::dataChanged, this, &BottomWidget::onDataChanged, Qt::QueuedConnection);
    controller->setRotation(marketCombo->currentIndex(), true);
    connect(linkIcon, &MoviePixmap::sigClicked, this, &BottomWidget::onLinkBtnClicked);
    connect(lockButton, &QPushButton::clicked, this, &BottomWidget::onLineLockClicked);
    connect(marketCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(slotExchangeIndexChange(int)));
    std::shared_ptr<Gate> gate = m_gate;
    m_rightsSubscription = m_feed->onRightsChanged([gate, this](int cmd) {
        std::lock_guard<std::mutex> guard(gate->mutex);
        if (gate->open) changeUserPower(cmd);
    });
    connect(this, &BottomWidget::sigSendTradeState, this, &BottomWidget::onTradeStatesArrived, Qt::QueuedConnection);

    currentTime = DateTimeClass::getInstance().getDateTime();
    if (m_timings.followServerClock)
        connect(&DateTimeClass::getInstance(), &DateTimeClass::sigMinutesChange, this, &BottomWidget::onMinuteChanged);

    m_feed->exchangeStates(tradeStates);

    connect(retryTimer, &QTimer::timeout, this, &BottomWidget::onRetryTimeout);
    retriesLeft = 3;
    if (tradeStates.isEmpty()) retryTimer->start();
}

BottomWidget::~BottomWidget()
{
    {
        std::lock_guard<std::mutex> guard(m_gate->mutex);
        m_gate->open = false;
    }
    m_rightsSubscription.reset();
    m_pool.waitForDone();
    delete controller;
    delete linkPopup;
}

QWidget* BottomWidget::linkWidget() const
{
    return linkIcon;
}

QString BottomWidget::linkStateText() const
{
    return linkIcon->linkText();
}

QDateTime BottomWidget::serverTime()
{
    QMutexLocker guard(&timeMutex);
    return currentTime;
}

bool BottomWidget::retrying() const
{
    return retryTimer->isActive();
}

void BottomWidget::waitIdle()
{
    m_pool.waitForDone();
    controller->waitIdle();
}

void BottomWidget::startTask(std::function<void()> task)
{
    m_pool.start(std::move(task));
}

void BottomWidget::CustomEvent(StockSearch) {}

void BottomWidget::ReceiveSimpleMessage(const QVariant&) {}

void BottomWidget::resizeEvent(QResizeEvent* event)
{
    FrameBaseWidget::resizeEvent(event);
}

void BottomWidget::showEvent(QShowEvent* event)
{
    FrameBaseWidget::showEvent(event);
    slotExchangeIndexChange(0);
    // Showing always ends unlocked, so the ticker rotates again whatever was locked before.
    lockButton->setChecked(false);
    onLineLockClicked();
    applyTradeStates();
}

void BottomWidget::onDataChanged(QList<StockIndex> list)
{
    if (list.isEmpty() || !listView->updatesEnabled) return;
    const int g = list.first().group - 1;
    if (g != marketCombo->currentIndex() && g >= 0 && g <= 2) {
        acceptIndexChange = false;
        marketCombo->setCurrentIndex(g);
    }
    model->setIndexList(list);
}

void BottomWidget::slotExchangeIndexChange(int _index)
{
    if (!acceptIndexChange) {
        acceptIndexChange = true;
        return;
    }
    if (!listView->updatesEnabled) return;
    lockButton->setChecked(true);
    onLineLockClicked();
    onDataChanged(controller->groupAt(_index));
}

void BottomWidget::onLineLockClicked()
{
    if (lockButton->isChecked()) {
        lockButton->setIcon(QIcon(QStringLiteral(":/Images/linelock.png")));
        lockButton->setToolTip(LTranslater::getTranstext(194));
        listView->lineLocked = true;
        controller->setRotation(marketCombo->currentIndex(), false);
        lockedMarket = marketCombo->currentIndex();
    } else {
        lockButton->setIcon(QIcon(QStringLiteral(":/Images/lineunlock.png")));
        lockButton->setToolTip(LTranslater::getTranstext(195));
        listView->lineLocked = false;
        controller->setRotation(marketCombo->currentIndex(), true);
        lockedMarket = -1;
    }
}

void BottomWidget::onIndexClicked(const QModelIndex& current, const QModelIndex&)
{
    // A current index that went away (model reset) is no click.
    if (!current.isValid()) return;
    const StockIndex record = current.data(Qt::UserRole).value<StockIndex>();
    StockSearch search = StockSearchCache::getInstance()->quickGet(record.code, record.exchange);
    search.command = 1008;
    baseSendMessage(search);
    listView->viewport()->update();
}

void BottomWidget::fetchTradeStates()
{
    std::shared_ptr<BottomFeed> feed = m_feed;
    startTask([this, feed] {
        QHash<int, QString> states;
        feed->exchangeStates(states);
        emit sigSendTradeState(states);
    });
}

void BottomWidget::fetchTradeStatesAgain()
{
    ++retryFetchesPending;
    fetchTradeStates();
}

void BottomWidget::onTradeStatesArrived(QHash<int, QString> cacheData)
{
    // An empty answer to a retry does not start another round: a failing service is asked
    // three more times, not every second for as long as it fails.
    const bool fromRetry = retryFetchesPending > 0;
    if (fromRetry) --retryFetchesPending;
    if (!cacheData.isEmpty()) {
        tradeStates = cacheData;
        applyTradeStates();
    } else if (!fromRetry && !retryTimer->isActive()) {
        retriesLeft = 3;
        retryTimer->start();
    }
}

void BottomWidget::onRetryTimeout()
{
    if (retriesLeft > 1) {
        --retriesLeft;
    } else {
        retryTimer->stop();
        retriesLeft = 0;
    }
    fetchTradeStatesAgain();
}

void BottomWidget::changeUserPower(int cmdType)
{
    QV_LOG_INFO(kLogger, "BottomWidget::changeUserPower cmdType = %d", cmdType);
    if (cmdType == 2 || cmdType == 4) fetchTradeStates();
}

void BottomWidget::applyTradeStates()
{
    stateFlags->setStates(tradeStates);
    setComboBoxData();
}

void BottomWidget::setComboBoxData()
{
    const QString old = marketCombo->itemText(2);
    for (auto it = tradeStates.cbegin(); it != tradeStates.cend(); ++it) {
        if (it.key() >= 0 && it.key() < marketCombo->count()) marketCombo->setItemText(it.key(), it.value());
    }
    const QString now = tradeStates[2];
    if (old != now) {
        QV_LOG_INFO(kLogger, "Us trade state change,oldState: %s, newState: %s", old.toUtf8().constData(),
                    now.toUtf8().constData());
        emit sigUsTradeStateChange();
    }
    fitMarketComboWidth();
}

void BottomWidget::fitMarketComboWidth()
{
    QString longest = tradeStates[0];
    if (tradeStates[1].size() >= longest.size()) longest = tradeStates[1];
    if (tradeStates[2].size() >= longest.size()) longest = tradeStates[2];
    const int width = QFontMetrics(marketCombo->font()).horizontalAdvance(longest) + 60;
    if (width != marketCombo->width()) marketCombo->setFixedWidth(width);
}

void BottomWidget::onMinuteChanged(QDateTime& time)
{
    {
        QMutexLocker guard(&timeMutex);
        currentTime = time;
        SystemSingleton::getInstance()->setCurrentDateTime(currentTime);
    }
    if (--resyncCountdown <= 0) {
        resyncCountdown = 30;
        updateCurrentDateTime();
    }
    fetchTradeStates();
}

void BottomWidget::updateCurrentDateTime()
{
    std::shared_ptr<BottomFeed> feed = m_feed;
    startTask([this, feed] {
        qint64 ms = 0;
        feed->serverTime(ms);
        // The shared clock runs on the GUI thread's timer, so it is set there.
        QMetaObject::invokeMethod(this, "onServerTime", Qt::QueuedConnection, Q_ARG(qint64, ms));
    });
}

void BottomWidget::onServerTime(qint64 ms)
{
    // The web services' header carries seconds where this read expects milliseconds; a value
    // before 1973 in milliseconds can only be seconds.
    if (ms > 0 && ms < 100000000000LL) ms *= 1000;
    QMutexLocker guard(&timeMutex);
    if (ms != 0) {
        currentTime = DateTimeClass::getInstance().setDateTimeMSecs(ms);
        SystemSingleton::getInstance()->setCurrentDateTime(currentTime);
    }
    QV_LOG_INFO(kLogger, "BottomWidget::checkDateTime reLoad Time %lld,%s", static_cast<long long>(ms),
                currentTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().constData());
}

void BottomWidget::setLinkState(const QString& text)
{
    linkIcon->setLinkState(text);
}

void BottomWidget::setQuoteStale(bool stale)
{
    if (stale == m_quoteStale) return;
    m_quoteStale = stale;
    emit sigQuoteStale(stale);
}

void BottomWidget::slotStatesChanged(MsgServiceStatus status)
{
    const QString down = LTranslater::getTranstext(191);
    const QString up = LTranslater::getTranstext(192);
    if (status.type == 1 && status.state == 1) {
        QTimer::singleShot(m_timings.linkCheckMs, Qt::CoarseTimer, this, [this] { checkQuoteConnection(); });
        setLinkState(down);
        setQuoteStale(true);
    } else if ((status.type == 1 || status.type == 2) && status.state == 2) {
        setLinkState(up);
        if (status.type == 1) setQuoteStale(false);
    } else if (status.type == 2 && (status.state == 1 || status.state == 3)) {
        // 3: the trade link is open but its server has left an answer overdue.
        setLinkState(down);
    }
}

void BottomWidget::checkQuoteConnection()
{
    if (m_feed->isConnection()) {
        setLinkState(LTranslater::getTranstext(192));
        setQuoteStale(false);
        return;
    }
    setLinkState(LTranslater::getTranstext(191));
    setQuoteStale(true);
    emit sigQuoteLinkDown();
    const bool reconnect = !linkPopup || linkPopup->switchIdle;
    // Down past the check is a failure of the link; during a user's switch it is the switch's.
    if (reconnect) QV_LOG_WARN(kLogger, "quote link still down after its drop report: reconnecting");
    else QV_LOG_INFO(kLogger, "quote link down while a line switch awaits its outcome");
    if (reconnect) {
        std::shared_ptr<BottomFeed> feed = m_feed;
        startTask([feed] { feed->reConnection(); });
    }
}

void BottomWidget::slotTcpChange(int t)
{
    if (t == -1) {
        setLinkState(LTranslater::getTranstext(191));
        setQuoteStale(true);
        emit sigQuoteLinkDown();
    } else if (t == 0) {
        setLinkState(LTranslater::getTranstext(192));
        setQuoteStale(false);
    }
}

void BottomWidget::onLinkBtnClicked()
{
    if (!linkPopup) {
        linkPopup = new BottomLinkSeletWidget(m_feed, m_timings.switchLimitMs);
        connect(linkPopup, &BottomLinkSeletWidget::sigShow, this, &BottomWidget::onshowLinkwidget);
        connect(linkPopup, &BottomLinkSeletWidget::sigTcpClose, this, &BottomWidget::slotTcpChange,
                Qt::QueuedConnection);
    }
    onshowLinkwidget();
    linkPopup->reloadLinks();
}

QRect BottomWidget::linkListPlace(const QSize& size) const
{
    const QPoint topRight = mapToGlobal(rect().topRight());
    const QPoint bottomRight = mapToGlobal(rect().bottomRight());
    QScreen* screen = QGuiApplication::screenAt(topRight);
    if (!screen && window()->windowHandle()) screen = window()->windowHandle()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    const int w = size.width();
    const int h = size.height();
    // Right-aligned with the bar, standing on its top edge; below the bar where there is no
    // room above, and kept wholly on the screen either way.
    int x = topRight.x() - w;
    int y = topRight.y() - h - 1;
    if (avail.isValid()) {
        if (y < avail.top()) y = bottomRight.y() + 2;
        x = qBound(avail.left(), x, qMax(avail.left(), avail.right() + 1 - w));
        y = qBound(avail.top(), y, qMax(avail.top(), avail.bottom() + 1 - h));
    }
    return QRect(QPoint(x, y), size);
}

void BottomWidget::onshowLinkwidget()
{
    if (!linkPopup) return;
    // A never-shown top-level takes its size hint on show(); size it first so its place
    // is worked out with the height it will have.
    if (!linkPopup->testAttribute(Qt::WA_Resized)) linkPopup->adjustSize();
    linkPopup->move(linkListPlace(linkPopup->size()).topLeft());
    linkPopup->show();
}
