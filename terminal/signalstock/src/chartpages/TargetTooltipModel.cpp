#include <SarvikSignalStock/TargetTooltipModel.h>

#include <QColor>

TargetTooltipModel::TargetTooltipModel(QObject* parent) : QAbstractListModel(parent)
{
    font.setPixelSize(12);
}

void TargetTooltipModel::updata(const QList<TargetDataTooltip>& replacement)
{
    beginResetModel();
    bool same = replacement.size() == lines.size();
    for (int i = 0; same && i < lines.size(); ++i)
        same = lines[i].text == replacement[i].text && lines[i].color == replacement[i].color;
    if (!same) lines = replacement;
    endResetModel();
}

int TargetTooltipModel::rowCount(const QModelIndex&) const
{
    return lines.size();
}

QVariant TargetTooltipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= lines.size()) return QVariant();
    const TargetDataTooltip& line = lines[index.row()];
    switch (role) {
    case Qt::DisplayRole: return line.text.toUpper();
    case Qt::FontRole: return font;
    case Qt::BackgroundRole: return QColor(Qt::transparent);
    case Qt::ForegroundRole: return line.color;
    default: return QVariant();
    }
}
