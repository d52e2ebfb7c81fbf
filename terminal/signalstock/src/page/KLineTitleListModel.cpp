#include <SarvikSignalStock/KLineTitleListModel.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QColor>

KLineTitleListModel::KLineTitleListModel(QObject* parent) : QAbstractListModel(parent)
{
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

KLineTitleListModel::~KLineTitleListModel() = default;

void KLineTitleListModel::updata(const QList<KLineType>& list)
{
    beginResetModel();
    types = list;
    endResetModel();
}

int KLineTitleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : types.size();
}

int KLineTitleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KLineTitleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= types.size()) return QVariant();
    const KLineType& t = types.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return t.name;
    case Qt::FontRole:
        return font;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QColor(Qt::transparent);
    case Qt::UserRole:
        return QVariant::fromValue(t);
    default:
        return QVariant();
    }
}
