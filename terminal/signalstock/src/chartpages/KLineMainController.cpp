#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/StockKLineChannel.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace {
constexpr int kDefaultLoad = 500;

void registerTypes()
{
    static const bool once = [] {
        qRegisterMetaType<KLineSendData>("KLineSendData");
        qRegisterMetaType<QList<QDateTime>>("QList<QDateTime>");
        qRegisterMetaType<std::map<QDateTime, int>>("std::map<QDateTime,int>");
        qRegisterMetaType<QMap<QDateTime, QList<InformationNewsData>>>("QMap<QDateTime,QList<InformationNewsData>>");
        qRegisterMetaType<KLineType>("KLineType");
        return true;
    }();
    (void)once;
}
}  // namespace

// The station-state signal is raised on loader and quote-client threads. The handler only
// posts to the controller, and never once the controller has begun to go.
struct KLineMainController::StatusGuard {
    std::mutex mutex;
    KLineMainController* owner = nullptr;
};

KLineMainController::KLineMainController(QObject* parent) : QObject(parent)
{
    registerTypes();
    channel = new StockKLineChannel(nullptr);
    channelThread = new QThread(this);
    connect(this, &KLineMainController::sendStockChanged, channel, &StockKLineChannel::getStockChanged);
    connect(this, &KLineMainController::sendDyLoadData, channel, &StockKLineChannel::getDyLoadData);
    connect(this, &KLineMainController::sendMineNews, channel, &StockKLineChannel::getMineNews);
    connect(channel, &StockKLineChannel::sendMineNews, this, &KLineMainController::getMineNews);
    connect(channel, &StockKLineChannel::sendStockChangedComplate, this, &KLineMainController::stockChangedCallback);
    connect(channel, &StockKLineChannel::sendDyLoadDataComplate, this, &KLineMainController::dyLoadStockData);
    connect(channel, &StockKLineChannel::sendDataCenterDy, this, &KLineMainController::getDataCenterDy);

    statusGuard = std::make_shared<StatusGuard>();
    statusGuard->owner = this;
    std::weak_ptr<StatusGuard> weak = statusGuard;
    statusConnection = StockDataCenter::getInstance()->sigLoadMessage.connect([weak](int kind, int state, QString) {
        if (kind != 0 || state != 0) return;
        const auto guard = weak.lock();
        if (!guard) return;
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->owner)
            QMetaObject::invokeMethod(guard->owner, "reloadAfterStatus", Qt::QueuedConnection);
    });

    channel->moveToThread(channelThread);
    channelThread->start(QThread::InheritPriority);
}

KLineMainController::~KLineMainController()
{
    {
        std::lock_guard<std::mutex> lock(statusGuard->mutex);
        statusGuard->owner = nullptr;
    }
    statusConnection.disconnect();
    channelThread->quit();
    channelThread->wait();
    // The thread has stopped: the channel gives back whatever subscription it still holds.
    delete channel;
    channel = nullptr;
}

KLineSendData KLineMainController::baseRequest() const
{
    KLineSendData r;
    r.code = currentStock.code;
    r.exchange = currentStock.exchange;
    r.webType = kLineType.code;
    r.type = kLineType.sendType;
    r.stockRight = stockRight;
    return r;
}

bool KLineMainController::matches(const KLineSendData& answer, bool withRight) const
{
    return answer.code == currentStock.code && answer.exchange == currentStock.exchange &&
           answer.type == kLineType.sendType && (!withRight || answer.stockRight == stockRight);
}

void KLineMainController::setCurrentStock(StockSearch stock)
{
    if (subscribed && stock.code == currentStock.code && stock.exchange == currentStock.exchange) return;
    currentStock = stock;
    newsLoaded = false;
    emit sendClearUI();
    getAllTime();
}

void KLineMainController::setStockType(KLineType type)
{
    kLineType = type;
    channel->stockKLineTypeChanged(KLineSendDataType(type.sendType));
    newsLoaded = false;
    emit sendClearUI();
    getAllTime();
}

void KLineMainController::setStockRight(int right)
{
    stockRight = right;
    emit sendClearUI();
    getAllTime();
}

void KLineMainController::getAllTime()
{
    if (!hasCode()) return;
    KLineSendData r = baseRequest();
    r.count = kLineCount == 0 ? kDefaultLoad : kLineCount;
    r.latest = true;
    subscribed = true;
    emit sendStockChanged(r);
}

void KLineMainController::unSubCurrentStock()
{
    subscribed = false;
    // Behind any load still queued for the channel, so that load cannot subscribe again after.
    StockKLineChannel* ch = channel;
    QMetaObject::invokeMethod(ch, [ch] { ch->unSubKLineData(); }, Qt::QueuedConnection);
}

void KLineMainController::getCurrentMap(const QDateTime& start, int count, QMap<QDateTime, KLineData>& bars)
{
    if (!hasCode()) return;
    requestTime = start;
    KLineSendData r = baseRequest();
    r.startTime = start;
    r.count = count;
    channel->getCurrentMap(r, bars);
}

void KLineMainController::getTarget(TargetTypeEnum type, const QDateTime& start, int count, QList<MapTargetData>& out)
{
    if (!hasCode() || int(type) == 0) return;
    KLineSendData r = baseRequest();
    r.startTime = start;
    r.count = count;
    channel->getTarget(r, type, out);
}

void KLineMainController::uiGetMinInformation(const std::map<QDateTime, int>& times)
{
    if (!hasCode()) return;
    if (newsLoaded && times.size() == lastNewsTimes.size() && !times.empty() &&
        times.begin()->first == lastNewsTimes.begin()->first)
        return;
    lastNewsTimes = times;
    emit sendMineNews(baseRequest(), times);
}

void KLineMainController::dyLoadData(const QDateTime& oldest, int count)
{
    kLineCount = count;
    if (!hasCode()) return;
    KLineSendData r = baseRequest();
    r.startTime = oldest;
    r.count = count == 0 ? kDefaultLoad : 2 * count;
    emit sendDyLoadData(r);
}

void KLineMainController::stockChangedCallback(KLineSendData request, QList<QDateTime> times)
{
    if (matches(request, true)) emit sendInitTimeList(times);
}

void KLineMainController::dyLoadStockData(KLineSendData request, QList<QDateTime> times)
{
    if (matches(request, true)) emit sendDyTimeList(times);
}

void KLineMainController::getMineNews(KLineSendData request, QMap<QDateTime, QList<InformationNewsData>> news)
{
    if (!matches(request, false)) return;
    newsLoaded = !news.isEmpty();
    emit sendToUIMineNews(news);
}

bool KLineMainController::newsChanged(const QString& key) const
{
    return key == currentStock.getStock();
}

void KLineMainController::getDataCenterDy(KLineSendData request, int count)
{
    count = channel->takeDataCenterDy(request, count);
    if (!hasCode() || request.code != currentStock.code || request.exchange != currentStock.exchange) return;
    KLineSendData r = baseRequest();
    r.startTime = requestTime;
    QList<QDateTime> times;
    channel->getRpcDyTimeChanged(r, count, times);
    emit sendDyTimeList(times);
}

void KLineMainController::reloadAfterStatus()
{
    // A hidden page or chart holds no subscription and takes none here: showing it loads anew.
    if (!subscribed) return;
    getAllTime();
}
