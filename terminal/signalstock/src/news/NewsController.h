#pragma once

#include <SarvikBLL/NewsChannel.h>
#include <SarvikBLL/StockRelateInfo.h>

#include <QObject>
#include <QString>

#include <functional>

// The news list's requests on its worker thread: a stock's news into the news cache, and the
// related instrument of an option contract, whose news the list shows instead.
class NewsController : public QObject {
    Q_OBJECT
public:
    using StatusFetch = std::function<void(const QString& code, const QString& webExchange, StockRelateInfo* out)>;

    // Defaults: the hot-topic news service and the stock status request.
    explicit NewsController(NewsChannel::Fetch news = {}, StatusFetch status = {});

    // The worker thread.
    void getNews(const QString& code, int exchange);
    void getStatus(quint64 ticket, const QString& code, const QString& webExchange);

signals:
    void statusReady(quint64 ticket, const QString& code, int exchange);

private:
    NewsChannel channel;
    StatusFetch status;
};
