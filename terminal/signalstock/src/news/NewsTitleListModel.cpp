#include "NewsTitleListModel.h"

#include <QSize>

NewsTitleListModel::NewsTitleListModel(QObject* parent) : QAbstractListModel(parent) { font.setPixelSize(12); }

int NewsTitleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : tabs.size(); }

int NewsTitleListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant NewsTitleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= tabs.size()) return {};
    const NewsModel& tab = tabs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return tab.title;
    case Qt::FontRole:
        return font;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::SizeHintRole:
        return QSize(tabWidth, 26);
    case ModelRole:
        return QVariant::fromValue(tab);
    default:
        return {};
    }
}

void NewsTitleListModel::updata(const QList<NewsModel>& list)
{
    beginResetModel();
    tabs = list;
    endResetModel();
}

void NewsTitleListModel::setTabWidth(int width)
{
    if (width == tabWidth) return;
    tabWidth = width;
    emit layoutChanged();
}
