#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

#include <functional>

class ReceiveNewsData;
template <typename T> class ResponseListDataTemplate;

// Loads the news lists of one stock (channels "50", "51", "53") from the hot-topic web
// service into the news cache. Blocking: call it from a worker thread, never the GUI's.
class SARVIKBLL_API NewsChannel {
public:
    // The web request of one channel; the default is StockHotService::GetNews.
    using Fetch = std::function<void(const QString& code, const QString& exchange, const QString& channel,
                                     ResponseListDataTemplate<ReceiveNewsData>& news, int amount, int type)>;

    NewsChannel();
    explicit NewsChannel(Fetch fetch);

    void getNews(const QString& code, int exchange);

private:
    QString m_dateFormat;
    Fetch m_fetch;
};
