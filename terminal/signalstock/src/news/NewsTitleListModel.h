#pragma once

#include "NewsModel.h"

#include <SarvikSignalStock/Export.h>

#include <QAbstractListModel>
#include <QFont>
#include <QList>

// The tabs of the news tab bar. GUI thread.
class SARVIKSIGNALSTOCK_API NewsTitleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ModelRole = 256;

    explicit NewsTitleListModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void updata(const QList<NewsModel>& list);
    QList<NewsModel> getList() const { return tabs; }
    // The width each tab takes (the bar's room shared out when it is short).
    void setTabWidth(int width);

private:
    QList<NewsModel> tabs;
    QFont font;
    int tabWidth = 108;
};
