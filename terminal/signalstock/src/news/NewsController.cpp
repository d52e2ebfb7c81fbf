#include "NewsController.h"

#include <SarvikBLL/StockService.h>

NewsController::NewsController(NewsChannel::Fetch news, StatusFetch statusFetch)
    : channel(news ? NewsChannel(std::move(news)) : NewsChannel()),
      status(statusFetch ? std::move(statusFetch) : StatusFetch([](const QString& c, const QString& e, StockRelateInfo* out) {
          StockService::getStockStatus(c, e, out);
      }))
{
}

void NewsController::getNews(const QString& code, int exchange)
{
    if (!stopped.load()) channel.getNews(code, exchange);
}

void NewsController::getStatus(quint64 ticket, const QString& code, const QString& webExchange)
{
    if (stopped.load()) return;
    StockRelateInfo info;
    status(code, webExchange, &info);
    emit statusReady(ticket, info.relateCode, info.relateExchange);
}
