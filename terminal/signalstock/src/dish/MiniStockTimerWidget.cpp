#include "MiniStockTimerWidget.h"

#include <SarvikBLL/GlobalRegister.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/RefreshPacer.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include <SharedGlobals/LTranslater.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>

MiniStockTimerWidget::MiniStockTimerWidget(QWidget* parent, const QString& title)
    : MiniStockTimerWidget(parent, title, IQuoteDataCenter::instance(), StockDataCenter::getInstance())
{
}

MiniStockTimerWidget::MiniStockTimerWidget(QWidget* parent, const QString& title, IQuoteDataCenter* quotes,
                                           StockDataCenter* dataCentre)
    : QWidget(parent), centre(dataCentre)
{
    GlobalRegister::TypeRegister();
    power = [](int exchange, bool option) { return SystemSingleton::getInstance()->getStockPower(exchange, option); };
    if (SettingSingleton* s = SettingSingleton::getInstance()) versionText = s->getVersions();
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);

    // A read builds the whole day's series: at most four times a second, for the stock shown then.
    pushes = new RefreshPacer([this] { emit sigTump(request(), true); }, this, 250);
    m_channel = new TimerKLineChannel(nullptr, quotes);
    m_channel->setObjectName(QStringLiteral("MinTimerChannl"));
    m_thread = new QThread(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setRowStretch(1, 1);
    m_thumb = new TimerThumb(this, true);
    m_pannal = new TimerPannal(this);
    m_pannal->setRedIsUp(Utility::getRedisUp());
    m_pannal->setMarkEnable(false);
    m_titleBar = new Border(nullptr);
    m_titleBar->setObjectName(QStringLiteral("appTradingTitleBd"));
    m_titleBar->setFixedHeight(30);
    grid->addWidget(m_titleBar, 0, 0);
    grid->addWidget(m_pannal, 1, 0);
    grid->addWidget(m_thumb, 2, 0);
    setLayout(grid);
    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(5, 0, 0, 0);
    auto* titleLabel = new QLabel(title);
    titleLabel->adjustSize();
    bar->addWidget(titleLabel, 128);
    m_infoLabel = new QLabel;
    bar->addWidget(m_infoLabel, 132);

    connect(m_thumb, &TimerThumb::sendTimerArg, this, &MiniStockTimerWidget::onTimerArg);
    connect(m_channel, &TimerKLineChannel::sendAllTimeComplate, this, &MiniStockTimerWidget::onAllTimeComplete);
    connect(m_channel, &TimerKLineChannel::sendTimerDataChanged, this, &MiniStockTimerWidget::onTimerDataChanged);
    connect(m_channel, &TimerKLineChannel::sigTimedata, this, &MiniStockTimerWidget::onTimeData, Qt::QueuedConnection);
    // Every build of this channel's panel series reaches the chart in order (whole through
    // sigTimedata, pushes as their changes), so the chart takes a push's changes only.
    qRegisterMetaType<TimerSeriesPatch>("TimerSeriesPatch");
    connect(m_channel, &TimerKLineChannel::sigPtimedataChanges, m_pannal, &TimerPannal::updateTarget,
            Qt::QueuedConnection);
    connect(m_channel, &TimerKLineChannel::sigSetTime, m_thumb, &TimerThumb::setAllTime, Qt::QueuedConnection);
    connect(this, &MiniStockTimerWidget::stockChanged, m_channel, &TimerKLineChannel::asynGetAllTime);
    connect(this, &MiniStockTimerWidget::sigTump, m_channel, &TimerKLineChannel::slotGetTimerData);
    connect(this, &MiniStockTimerWidget::sigAlltime, m_channel, &TimerKLineChannel::slotGetAlltime);
    connect(this, &MiniStockTimerWidget::sigCalendarChange, this, &MiniStockTimerWidget::onCalendarChange,
            Qt::QueuedConnection);

    if (centre) {
        // Raised on the centre's threads: they only test and hand over to this widget's thread,
        // and only while the widget stands.
        const std::shared_ptr<HandlerGate> g = gate;
        handlers.emplace_back(centre->sigLoadMessage.connect([this, g](int status, int kind, QString text) {
            if (status != 0 || kind != 0) return;
            GatePass pass(*g);
            if (!pass) return;
            QMetaObject::invokeMethod(this, [this, status, kind, text] { onStationStatus(status, kind, text); },
                                      Qt::QueuedConnection);
        }));
        handlers.emplace_back(centre->sigPowerChange.connect([this, g](int code) {
            GatePass pass(*g);
            if (!pass) return;
            QMetaObject::invokeMethod(this, [this, code] { powerChanged(code); }, Qt::QueuedConnection);
        }));
        handlers.emplace_back(centre->sigCalendarLoaded.connect([this, g] {
            GatePass pass(*g);
            if (!pass) return;
            QMetaObject::invokeMethod(this, [this] { onCalendarLoaded(); }, Qt::QueuedConnection);
        }));
    }
    m_channel->moveToThread(m_thread);
    connect(m_thread, &QThread::started, [runs = threadRuns] { runs->enter(); });
    connect(m_thread, &QThread::finished, [runs = threadRuns] { runs->leave(); });
    m_thread->start(QThread::InheritPriority);
}

MiniStockTimerWidget::~MiniStockTimerWidget()
{
    // Centre handlers first (none inside once the gate is closed), then the pushes of the stock,
    // then the thread; the channel goes once its thread has stopped.
    gate->close();
    handlers.clear();
    m_thread->quit();
    m_thread->wait();
    threadRuns->close();
    // The thread has stopped: nothing races with this call.
    if (!m_stock.code.isEmpty() && !m_hiddenUnsubscribed) m_channel->unSubStockData(request(), true, true);
    delete m_channel;
}

TimerKLineSendData MiniStockTimerWidget::request() const
{
    TimerKLineSendData r;
    r.code = m_stock.code;
    r.exchange = m_stock.exchange;
    r.dayCount = m_days;
    return r;
}

void MiniStockTimerWidget::setPrompt(const QString& text)
{
    promptText = text;
    m_pannal->SetPText(text);
    m_pannal->update();
}

void MiniStockTimerWidget::setStock(const StockSearch& s)
{
    if (s.kind != 0) return;
    if (versionText.contains(QStringLiteral("Beta"))) {
        setPrompt(LTranslater::getTranstext(257));
    } else {
        setPrompt(QString());
        if (s.exchange != 5 && s.exchange != 6 && !power(s.exchange, s.code.contains(QLatin1Char('@'))))
            setPrompt(LTranslater::getTranstext(258));
    }
    if (s.code.isEmpty()) return;
    m_stock = s;
    pushes->cancel();  // the new stock's whole day is asked for below
    reloadStock();
    m_hiddenUnsubscribed = false;
}

void MiniStockTimerWidget::reloadStock()
{
    m_pannal->setCenterPrice(m_stock.preClose);
    emit stockChanged(request());
}

void MiniStockTimerWidget::onAllTimeComplete(TimerKLineSendData r)
{
    if (isCurrent(r)) emit sigAlltime(r);
}

void MiniStockTimerWidget::onTimerDataChanged(TimerKLineSendData r)
{
    if (isCurrent(r)) pushes->request();
}

void MiniStockTimerWidget::onTimerArg(const TimerThumbArg& arg)
{
    m_arg = arg;
    emit sigTump(request(), false);
}

void MiniStockTimerWidget::onTimeData(QMap<TimerDataKey, QMap<QDateTime, TimerData>> series, bool, double price)
{
    if (price != 0) m_pannal->setCenterPrice(price);
    m_pannal->setData(m_arg, series);
}

void MiniStockTimerWidget::onStationStatus(int status, int kind, const QString&)
{
    // A hidden chart holds no subscription and takes none here: showing it loads anew.
    if (m_hiddenUnsubscribed) return;
    if (status == 0 && kind == 0 && !m_stock.code.isEmpty()) reloadStock();
}

void MiniStockTimerWidget::powerChanged(int code)
{
    // Hidden, the prompt and the load wait for the chart to be shown (setStock there).
    if (m_hiddenUnsubscribed) return;
    if ((code == 2 || code == 4) && !m_stock.code.isEmpty()) setStock(m_stock);
}

void MiniStockTimerWidget::onCalendarLoaded()
{
    if (centre) {
        boost::shared_ptr<StockInformation> info = centre->getStock(m_stock.code, m_stock.exchange);
        if (info) m_pannal->setCenterPrice(info->getInstrumentInfo().preClose());
    }
    emit sigCalendarChange();
}

void MiniStockTimerWidget::onCalendarChange()
{
    if (!isHidden()) return;
    // The axis is recomputed on the channel's thread and comes back through sigSetTime.
    QMetaObject::invokeMethod(m_channel, [c = m_channel] {
        std::vector<QDateTime> axis;
        c->reGetAllTime(axis);
        emit c->sigSetTime(axis);
    }, Qt::QueuedConnection);
}

void MiniStockTimerWidget::initObjectNames()
{
    m_titleBar->setObjectName(QStringLiteral("tradeDetail"));
    m_pannal->setObjectName(objectName() + QStringLiteral("_MiniStockTimerWidget"));
}

void MiniStockTimerWidget::hideTitle()
{
    m_titleBar->hide();
}

void MiniStockTimerWidget::setTitleText(const QString& text)
{
    m_infoLabel->setText(text);
}

void MiniStockTimerWidget::setThree()
{
    m_thumb->setThree();
}

void MiniStockTimerWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setFocus();
    m_thumb->mouseMove();
}

void MiniStockTimerWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    setFocus();
    m_pannal->setPaintCross(true);
}

void MiniStockTimerWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_pannal->setPaintCross(false);
}

void MiniStockTimerWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return;
    m_isCross = true;
    m_thumb->setIsCross(true);
    m_thumb->setKeyLeftOrRight(event->key() == Qt::Key_Left ? -1 : 1);
}

void MiniStockTimerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    m_isCross = !m_isCross;
    m_thumb->setIsCross(m_isCross);
    m_pannal->setPaintCross(!m_pannal->getIspaintCross());
}

void MiniStockTimerWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_stock.code.isEmpty()) return;
    // Queued on the channel's thread, in order with the loads sent before.
    const TimerKLineSendData r = request();
    QMetaObject::invokeMethod(m_channel, [c = m_channel, r] { c->unSubStockData(r, true, true); }, Qt::QueuedConnection);
    m_hiddenUnsubscribed = true;
}

void MiniStockTimerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_active && m_hiddenUnsubscribed) setStock(m_stock);
}
