#pragma once

#include "NewsModel.h"

#include <SarvikBLL/StockSearch.h>

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class CustomListView;
class NewsController;
class NewsListDelgate;
class NewsListViewModel;
class QLabel;
class QThread;

// The news of the chosen stock on one of the three news tabs, read from the news cache; a
// stock without cached news is fetched on the list's own worker thread. A double click opens
// the item's web page. GUI thread.
class NewsListView : public QWidget {
    Q_OBJECT
public:
    // The controller (created here when none is given) is moved to the list's worker thread,
    // which then owns it.
    explicit NewsListView(QWidget* parent = nullptr, NewsController* controller = nullptr);
    ~NewsListView() override;

    void setStock(const StockSearch& stock);
    void setNewsModel(const QVariant& model);
    void refreshNews();

    CustomListView* list() const { return listView; }
    NewsListViewModel* model() const { return newsModel; }
    QLabel* captionLabel() const { return caption; }
    const StockSearch& stock() const { return current; }
    // How long closing waits for the worker thread (default 2 s); past it the thread and
    // controller end on their own once the request in flight returns.
    void setCloseWait(int milliseconds) { closeWaitMs = milliseconds; }
    // Whether the address is one the list hands to the desktop (web pages only).
    static bool isOpenable(const QUrl& url);
    // What opens an item's page (the desktop's browser unless set); false: none started, and
    // the list shows a notice with the address.
    void setUrlOpener(std::function<bool(const QUrl&)> open) { urlOpener = std::move(open); }

signals:
    void getNews(const QString& code, int exchange);
    void getStatus(quint64 ticket, const QString& code, const QString& webExchange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNewsChanged(const QString& key);
    void onStatusReady(quint64 ticket, const QString& code, int exchange);
    void onDoubleClicked(const QModelIndex& index);
    void updateCaption();

    QString title;
    QString channel;
    int kind = 0;
    StockSearch current;
    QLabel* caption = nullptr;
    CustomListView* listView = nullptr;
    NewsListViewModel* newsModel = nullptr;
    NewsListDelgate* delegate = nullptr;
    QThread* thread = nullptr;
    NewsController* controller = nullptr;
    // The status request the list waits for; an answer to an earlier stock is dropped.
    quint64 statusTicket = 0;
    int closeWaitMs = 2000;
    bool awaitingStatus = false;
    std::function<bool(const QUrl&)> urlOpener;
};
