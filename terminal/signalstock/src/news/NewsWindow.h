#pragma once

#include <SarvikBLL/NewsCache.h>
#include <SarvikChartLib/BaseWindow.h>
#include <SarvikSignalStock/Export.h>

#include <QList>
#include <QModelIndex>
#include <QString>

class CustomListView;
class NewsListDelgate;
class NewsListViewModel;

// A small framed window listing news items (date and whole title), at most six rows high, for
// hosts that want a news pop-up. GUI thread.
class SARVIKSIGNALSTOCK_API NewsWindow : public BaseWindow {
    Q_OBJECT
public:
    explicit NewsWindow(QWidget* parent = nullptr);
    ~NewsWindow() override;

    void loadModelData(const QList<UINewsModel>& items);
    // Makes the item at the index's row and column current; the text is not used.
    void updateUrl(const QString& text, const QModelIndex& index);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    CustomListView* list() const { return listView; }
    NewsListViewModel* model() const { return newsModel; }

signals:
    void urlChanged(const QModelIndex& index);

private:
    QWidget* content = nullptr;
    NewsListViewModel* newsModel = nullptr;
    NewsListDelgate* delegate = nullptr;
    CustomListView* listView = nullptr;
};
