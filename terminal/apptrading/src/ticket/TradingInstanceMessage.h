#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QObject>
#include <QVariant>

// The trading page's message hub: a stock selection or a state message posted here reaches
// every living trading panel at once, the poster included. GUI thread.
class TradingInstanceMessage : public QObject {
    Q_OBJECT
public:
    static TradingInstanceMessage* getInstance();
    static void sendStock(const StockSearch& stock, bool active);
    static void sendListMessage(const QVariant& message);

signals:
    void SendOrPostMessage(StockSearch e, bool isactive = true);
    void SendOrPostListMessage(QVariant e);

private:
    TradingInstanceMessage() = default;
};
