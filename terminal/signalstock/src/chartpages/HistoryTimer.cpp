#include "HistoryTimer.h"

#include "TargetTitle.h"

#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikBLL/HistoryTimerChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>
#include <KLineViewKit/TimerThumb.h>

#include <QLoggingCategory>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace {
// Off unless the log rules ask for it, so a normal run prints nothing.
Q_LOGGING_CATEGORY(historyTimerLog, "sarvik.historytimer", QtInfoMsg)
}  // namespace

struct HistoryTimer::StatusGuard {
    std::mutex mutex;
    HistoryTimer* owner = nullptr;
};

HistoryTimer::HistoryTimer(QWidget* parent) : QWidget(parent)
{
    static const int registered = qRegisterMetaType<TimerKLineSendData>("TimerKLineSendData");
    (void)registered;
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    channel = new HistoryTimerChannel(nullptr);
    thread = new QThread(this);
    auto* grid = new QGridLayout();
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setRowStretch(1, 1);
    thumb = new TimerThumb(this, false);
    title = new TargetTitle(this);
    title->hideSettingButton();
    title->hideCloseButton();
    pannal = new TimerPannal(this);
    pannal->setObjectName(QStringLiteral("HistoryTimer"));
    pannal->setRedIsUp(Utility::getRedisUp());
    targetPannal = new TimerTargetPannal(this);
    targetPannal->setFixedHeight(200);
    grid->addWidget(title, 0, 0);
    grid->addWidget(pannal, 1, 0);
    grid->addWidget(targetPannal, 2, 0);
    grid->addWidget(thumb, 3, 0, Qt::AlignBottom);
    setLayout(grid);
    connect(thumb, &TimerThumb::sendTimerArg, this, &HistoryTimer::thumbCommplate);
    connect(channel, &HistoryTimerChannel::sendAllTimeComplate, this, &HistoryTimer::getAllTimeComplate);
    connect(channel, &HistoryTimerChannel::sendTimerDataChanged, this, &HistoryTimer::getTimerDataChanged);
    connect(this, &HistoryTimer::stockChanged, channel, &HistoryTimerChannel::asynGetAllTime);

    // Raised on loader and quote-client threads: only post to the window, never after it began to go.
    statusGuard = std::make_shared<StatusGuard>();
    statusGuard->owner = this;
    std::weak_ptr<StatusGuard> weak = statusGuard;
    statusConnection = StockDataCenter::getInstance()->sigLoadMessage.connect([weak](int kind, int state, QString) {
        if (kind != 0 || state != 0) return;
        const auto guard = weak.lock();
        if (!guard) return;
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->owner) QMetaObject::invokeMethod(guard->owner, "tcpReloaded", Qt::QueuedConnection);
    });

    channel->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

HistoryTimer::~HistoryTimer()
{
    // The status notice first, so nothing is queued to a window being destroyed.
    {
        std::lock_guard<std::mutex> lock(statusGuard->mutex);
        statusGuard->owner = nullptr;
    }
    statusConnection.disconnect();
    channel->disconnect();
    thread->quit();
    thread->wait();
    delete channel;
    channel = nullptr;
    disconnect();
}

void HistoryTimer::setSendData(TimerKLineSendData data)
{
    sendData = data;
    emit stockChanged(sendData);
}

void HistoryTimer::getAllTime()
{
    emit stockChanged(sendData);
}

void HistoryTimer::tcpReloaded()
{
    getAllTime();
}

void HistoryTimer::getAllTimeComplate(TimerKLineSendData hd)
{
    if (!isShown(hd)) return;
    std::vector<QDateTime> axisTimes;
    channel->getAllTime(hd, axisTimes);
    thumb->setAllTime(axisTimes);
}

void HistoryTimer::thumbCommplate(const TimerThumbArg& arg)
{
    qCDebug(historyTimerLog) << "HistoryTimer::thumbCommplate()";
    QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
    QList<MapTargetData> targets;
    channel->getTimerInfo(sendData, series, targets);
    pannal->setData(arg, series);
    targetPannal->setData(arg, targets);
    QList<TargetDataTooltip> legend;
    for (auto it = series.cbegin(); it != series.cend(); ++it) legend.append({it.key().name, it.key().color});
    for (const MapTargetData& t : targets) legend.append({t.getTargetDataName(), t.getColor()});
    title->nameLabel()->setText(sendData.day.toString(QStringLiteral("yyyy/MM/dd")).toUpper());
    title->relayout();
    title->valuesModel()->updata(legend);
}

void HistoryTimer::getTimerDataChanged(TimerKLineSendData hd)
{
    if (isShown(hd)) getTarget();
}

void HistoryTimer::getTarget()
{
    qCDebug(historyTimerLog) << "HistoryTimer::getTarget()";
    QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
    QList<MapTargetData> targets;
    channel->getTimerInfo(sendData, series, targets);
    double centre = 0;
    if (!series.isEmpty()) centre = series.firstKey().preClose;
    pannal->setCenterPrice(centre);
    pannal->setTarget(series);
    targetPannal->setTargetData(targets);
}

void HistoryTimer::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setFocus();
    thumb->mouseMove();
}

void HistoryTimer::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    setFocus();
    pannal->setPaintCross(true);
    targetPannal->setPaintCross(true);
}

void HistoryTimer::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pannal->setPaintCross(false);
    targetPannal->setPaintCross(false);
}

void HistoryTimer::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return;
    crossOnFlag = true;
    thumb->setIsCross(true);
    thumb->setKeyLeftOrRight(event->key() == Qt::Key_Left ? -1 : 1);
}

void HistoryTimer::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    crossOnFlag = !crossOnFlag;
    thumb->setIsCross(crossOnFlag);
    pannal->setPaintCross(!pannal->getIspaintCross());
    targetPannal->setPaintCross(!targetPannal->getIspaintCross());
}
