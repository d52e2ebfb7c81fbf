#include "MentStockChannel.h"

#include <SarvikBLL/StockService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

MentStockChannel::MentStockChannel(StockDataCenter* dataCentre, SortCall sortCall)
    : centre(dataCentre), sort(sortCall ? std::move(sortCall) : SortCall(&MentStockChannel::stockServiceSort))
{
    qRegisterMetaType<MentRows>("MentRows");
    qRegisterMetaType<MentChanges>("MentChanges");
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    if (centre)
        pushes = centre->sigIndexMentList.connect(
            [this, g = gate](std::vector<Market::QuoteDef::NewSmallBasic>& push) {
                GatePass pass(*g);
                if (pass) receiveIndexMent(push);
            });
}

MentStockChannel::~MentStockChannel()
{
    // A push already under way on the quote thread finishes before the channel goes.
    gate->close();
    pushes.disconnect();
    // A channel its closing panel stopped goes on its own thread as that ends, and ends its
    // subscription itself.
    if (stopped.load()) endSubscription();
}

void MentStockChannel::endSubscription()
{
    if (!rows.isEmpty() && centre) centre->unSubMentStockList();
}

QStringList MentStockChannel::stockServiceSort(const QVector<QString>& values)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>> answer;
    StockService::getMentStockSort(values, answer);
    QStringList codes;
    for (const ReceiveStockSort& s : answer.getData()) codes.append(s.code);
    return codes;
}

void MentStockChannel::receiveIndexMent(std::vector<Market::QuoteDef::NewSmallBasic>& push)
{
    if (!holdsRows()) return;
    std::vector<Market::QuoteDef::NewSmallBasic> copy = push;
    QMetaObject::invokeMethod(this, [this, copy = std::move(copy)] { slotIndexMent(copy); }, Qt::QueuedConnection);
}

void MentStockChannel::clearRows()
{
    rows.clear();
    rowCount.store(0);
}

void MentStockChannel::slotStartSub(const MentRows& visible)
{
    rows = visible;
    rowCount.store(rows.size());
    subMentStock();
}

void MentStockChannel::subMentStock()
{
    std::vector<Market::Quote::InstrumentKey> keys;
    keys.reserve(rows.size());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        keys.push_back(Utility::convertKey(it.value().second.code, it.value().second.exchange));
    if (!keys.empty() && centre) centre->subMentStockList(keys);
}

void MentStockChannel::slotSort(const QVector<QString>& values, quint64 ticket)
{
    if (stopped.load()) return;
    QStringList codes;
    if (values.size() == 6) codes = sort(values);
    if (codes.isEmpty()) {
        // The panel ended the subscription before asking; the old rows go live again.
        subMentStock();
        return;
    }
    emit sigRtnsort(values.at(4).toInt(), codes, ticket);
}

void MentStockChannel::slotIndexMent(const std::vector<Market::QuoteDef::NewSmallBasic>& push)
{
    if (rows.isEmpty()) return;
    MentChanges changes;
    for (const Market::QuoteDef::NewSmallBasic& e : push) {
        const auto it = rows.find(QString::fromLatin1(e.key.code));
        if (it == rows.end()) continue;
        MentStock& s = it.value().second;
        if (e.time == s.number4) continue;
        const QString price = Utility::doubleToQString(e.last, s.precision);
        const double old = s.text3.toDouble();
        if (price == s.text3) continue;
        s.text3 = price;
        s.text4 = Utility::getUdRate(e.last - e.preClose, e.preClose);
        s.number4 = e.time;
        s.number1 = Utility::PriceToColor(e.last, e.preClose, s.precision);
        s.number2 = Utility::isEqualnumber(old, e.last) ? 0 : (Utility::lessNumber(old, e.last) ? 1 : 2);
        changes.append(it.value());
    }
    if (!changes.isEmpty()) emit sigUpdate(changes);
}
