#include "NewsListViewModel.h"

NewsListViewModel::NewsListViewModel(QObject* parent) : QAbstractListModel(parent) {}

int NewsListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : items.size(); }

int NewsListViewModel::columnCount(const QModelIndex&) const { return 1; }

QVariant NewsListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= items.size()) return {};
    const UINewsModel& item = items.at(index.row());
    switch (role) {
    case BulletRole:
        return QStringLiteral("\u25A0");
    case TitleRole:
        return item.title;
    case ShortDateRole:
        return item.newsTime.toString(QStringLiteral("MM/dd"));
    case UrlRole:
        return item.link;
    case LongDateRole:
        return item.newsTime.toString(QStringLiteral("yyyy/MM/dd"));
    default:
        return {};
    }
}

void NewsListViewModel::updata(const QList<UINewsModel>& list)
{
    beginResetModel();
    items = list;
    endResetModel();
}
