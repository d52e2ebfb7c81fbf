#pragma once

#include <SarvikBLL/TradeEntrustNodeData.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// The notice of working orders the order system no longer lists (a restarted server): one
// notice naming every order, the trader's own (sent from this terminal) first, then the
// others, the latest first. GUI thread.
class GoneOrdersNotice {
public:
    // The notice's text; `name` names one order.
    static QString text(QList<TradeEntrustNodeData> gone, const QSet<QString>& ownIds,
                        const std::function<QString(const TradeEntrustNodeData&)>& name);
    // Opens the notice: not modal, so that it holds up nothing behind it, and its text scrolls,
    // so that every order of a long list can be read. It deletes itself when closed.
    static QWidget* open(const QString& title, const QString& text);
};
