#include "TradingInstanceMessage.h"

TradingInstanceMessage* TradingInstanceMessage::getInstance()
{
    // Lives until the process ends; panels connect to it from their first construction on.
    static TradingInstanceMessage* hub = new TradingInstanceMessage;
    return hub;
}

void TradingInstanceMessage::sendStock(const StockSearch& stock, bool active)
{
    const StockSearch copy = stock;
    emit getInstance()->SendOrPostMessage(copy, active);
}

void TradingInstanceMessage::sendListMessage(const QVariant& message)
{
    const QVariant copy = message;
    emit getInstance()->SendOrPostListMessage(copy);
}
