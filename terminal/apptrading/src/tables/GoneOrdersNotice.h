#pragma once

#include <SarvikBLL/TradeEntrustNodeData.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The notice of working orders the order system no longer lists (a restarted server). The
// trader's own orders, sent from this terminal, are named first, then the others, the latest
// first; every order is named, at most ten to a box, so that none is cut away.
class GoneOrdersNotice {
public:
    static constexpr int kPerBox = 10;

    // The boxes' texts in the order they are shown; `name` names one order.
    static QStringList texts(QList<TradeEntrustNodeData> gone, const QSet<QString>& ownIds,
                             const std::function<QString(const TradeEntrustNodeData&)>& name);
};
