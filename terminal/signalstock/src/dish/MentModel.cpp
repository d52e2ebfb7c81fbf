#include "MentModel.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QColor>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

const QColor kMentRose(255, 55, 55, 80);
const QColor kMentFell(40, 248, 136, 80);
const QColor kMentHover(37, 58, 84, 255);

double mentWeightOf(const MentStock& s)
{
    QString w = s.weight;
    w.remove(QLatin1Char('%'));
    bool ok = false;
    const double v = w.toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

MentModel::MentModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (int n : {371, 372, 373, 375, 915}) headers.append(LTranslater::getTranstext(n));
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    clock.start();
    now = [this] { return clock.elapsed(); };
    sweep = new QTimer(this);
    sweep->setInterval(50);
    connect(sweep, &QTimer::timeout, this, &MentModel::clearExpiredFlashes);
}

int MentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int MentModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant MentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this || index.row() >= rows.size())
        return QVariant();
    const MentStock& s = rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return s.code;
        case 1: return s.name;
        case 2:
        case 3: return QString();
        case 4: return s.weight;
        default: return QVariant();
        }
    case Qt::FontRole: return font;
    case Qt::BackgroundRole:
        if (column > 4) return QVariant();
        if ((column == 2 || column == 3) && (s.number2 == 1 || s.number2 == 2)) return s.number2 == 1 ? kMentRose : kMentFell;
        if (index.row() == hoverRow) return kMentHover;
        return QVariant();
    case Qt::UserRole: return QVariant::fromValue(s);
    default: return QVariant();
    }
}

bool MentModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size()) return false;
    MentStock& s = rows[index.row()];
    const int column = index.column();
    const bool priceCell = column == 2 || column == 3;
    switch (role) {
    case Qt::DisplayRole:
        if (column == 2) s.text3 = value.toString();
        else if (column == 3) s.text4 = value.toString();
        else return false;
        break;
    case Qt::BackgroundRole:
        if (!priceCell) return false;
        s.number2 = value.toInt();
        break;
    case Qt::ForegroundRole:
        if (!priceCell) return false;
        s.number1 = value.toInt();
        break;
    case Qt::UserRole:
        s = value.value<MentStock>();
        return true;
    default: return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant MentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < headers.size()) return headers.at(section);
        if (role == Qt::TextAlignmentRole)
            return int((section == 0 || section == 1 || section == 4 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        if (role == Qt::InitialSortOrderRole) return int(Qt::DescendingOrder);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MentModel::setList(const QList<MentStock>& list)
{
    beginResetModel();
    rows = list;
    flashedAt = QList<qint64>();
    for (int i = 0; i < rows.size(); ++i) flashedAt.append(0);
    endResetModel();
}

void MentModel::updateStock(const QList<QPair<int, MentStock>>& changes)
{
    for (const auto& change : changes) {
        if (rows.isEmpty()) return;
        const int row = change.first;
        const MentStock& s = change.second;
        if (row < 0 || row >= rows.size() || rows.at(row).code != s.code) continue;
        setData(index(row, 2), s.text3, Qt::DisplayRole);
        setData(index(row, 3), s.text4, Qt::DisplayRole);
        setData(index(row, 2), s.number1, Qt::ForegroundRole);
        setData(index(row, 3), s.number1, Qt::ForegroundRole);
        setData(index(row, 2), s.number2, Qt::BackgroundRole);
        setData(index(row, 3), s.number2, Qt::BackgroundRole);
        setData(index(row, 0), QVariant::fromValue(s), Qt::UserRole);
        if (s.number2 != 0) {
            // Each flash lives its own half second: a later move restarts the row's clock.
            flashedAt[row] = now();
            if (!sweep->isActive()) sweep->start();
        }
    }
}

void MentModel::clearFlash(int row)
{
    setData(index(row, 2), 0, Qt::BackgroundRole);
    setData(index(row, 3), 0, Qt::BackgroundRole);
}

void MentModel::clearExpiredFlashes()
{
    const qint64 t = now();
    bool pending = false;
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).number2 == 0) continue;
        if (t - flashedAt.value(row) >= kFlashMs) clearFlash(row);
        else pending = true;
    }
    if (!pending) sweep->stop();
}

void MentModel::slotRtnSort(int start, const QVector<QString>& codes)
{
    int position = start - 1;
    const int count = rows.size();
    for (const QString& code : codes) {
        if (position < 0 || position >= count) continue;
        for (int i = 0; i < count; ++i) {
            if (rows.at(i).code != code) continue;
            rows.swapItemsAt(i, position);
            flashedAt.swapItemsAt(i, position);
            ++position;
            break;
        }
    }
    emit sigReSub();
}

void MentModel::sort(int column, Qt::SortOrder order)
{
    if (column != 0 && column != 1 && column != 4) return;
    // Keys are made once per row, not once per comparison.
    struct Keyed {
        QByteArray code;
        double weight = 0;
        int row = 0;
    };
    std::vector<Keyed> keyed(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        keyed[i].code = rows.at(i).code.toUtf8();
        keyed[i].weight = column == 4 ? mentWeightOf(rows.at(i)) : 0;
        keyed[i].row = i;
    }
    const bool descending = order == Qt::DescendingOrder;
    auto before = [&](const Keyed& a, const Keyed& b) {
        int c = 0;
        if (column == 1) c = rows.at(a.row).name.compare(rows.at(b.row).name, Qt::CaseSensitive);
        else if (column == 4 && a.weight != b.weight) c = a.weight < b.weight ? -1 : 1;
        else c = std::strcmp(a.code.constData(), b.code.constData());
        return descending ? c > 0 : c < 0;
    };
    std::sort(keyed.begin(), keyed.end(), before);
    QList<MentStock> sorted;
    sorted.reserve(rows.size());
    for (const Keyed& k : keyed) sorted.append(rows.at(k.row));
    setList(sorted);
}
