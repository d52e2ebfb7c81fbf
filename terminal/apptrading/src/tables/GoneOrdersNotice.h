#pragma once

#include <SarvikBLL/TradeEntrustNodeData.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// The notice of a login again after the trade link came back: that the account was logged in
// again, and the working orders the order system no longer lists (a restarted server), one
// notice for both, whichever comes first; what the lists read then tell of requests of unknown
// outcome (an order not placed, a change answered after all) joins it as further lines. It names every order, the trader's own (sent from
// this terminal) first, then the others, the latest first. GUI thread.
class GoneOrdersNotice {
public:
    // The orders' part of the text; `name` names one order.
    static QString text(QList<TradeEntrustNodeData> gone, const QSet<QString>& ownIds,
                        const std::function<QString(const TradeEntrustNodeData&)>& name);
    // Names the orders in the notice, opening it if it is not shown: not modal, so that it
    // holds up nothing behind it, and its text scrolls, so that every order of a long list can
    // be read. It deletes itself when closed.
    static QWidget* open(const QString& title, const QString& text);
    // Heads the notice with the line that the account was logged in again, opening it if it is
    // not shown; a second login again while it is shown adds nothing.
    static QWidget* tellLoggedInAgain(const QString& title, const QString& line);
    // The notice on screen, or null.
    static QWidget* shown();
};
