#pragma once

#include <SarvikBLL/NewsChannel.h>
#include <SarvikBLL/StockRelateInfo.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// The news list's requests on its worker thread: a stock's news into the news cache, and the
// related instrument of an option contract, whose news the list shows instead.
class NewsController : public QObject {
    Q_OBJECT
public:
    using StatusFetch = std::function<void(const QString& code, const QString& webExchange, StockRelateInfo* out)>;

    // Defaults: the hot-topic news service and the stock status request.
    explicit NewsController(NewsChannel::Fetch news = {}, StatusFetch status = {});

    // Any thread. A closing list stops the controller: requests still queued are not sent.
    void stop() { stopped.store(true); }

    // The worker thread.
    void getNews(const QString& code, int exchange);
    void getStatus(quint64 ticket, const QString& code, const QString& webExchange);

signals:
    void statusReady(quint64 ticket, const QString& code, int exchange);

private:
    NewsChannel channel;
    StatusFetch status;
    std::atomic<bool> stopped{false};
};
