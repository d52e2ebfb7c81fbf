#include "RelatedModel.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QColor>
#include <QTimer>

namespace {

// Header text number and RTdata text of each column.
constexpr int kRelatedHeaders[RelatedModel::ColumnCount] = {371, 372, 373, 374, 375, 380, 381, 907, 120, 121, 123, 127, 906,
                                                     921, 131, 128, 958, 376, 377, 378, 379, 487, 122, 125, 959, 126};
constexpr int kRelatedFields[RelatedModel::ColumnCount] = {1,  2,  0,  6,  7,  5,  22, 15, 14, 11, 21, 18, 9,
                                                    10, 20, 8,  19, 23, 24, 25, 26, 16, 13, 3,  4,  17};

bool relatedLeftAligned(int column) { return column == 0 || column == 1 || column == 24; }
bool relatedPriceColumn(int column) { return column >= 2 && column <= 4; }

} // namespace

RelatedModel::RelatedModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (int n : kRelatedHeaders) headers << LTranslater::getTranstext(n);
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

int RelatedModel::fieldOfColumn(int column)
{
    return column >= 0 && column < ColumnCount ? kRelatedFields[column] : -1;
}

int RelatedModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows.size(); }

int RelatedModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RelatedModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= ColumnCount) return {};
    const RTdata& row = rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return relatedPriceColumn(column) ? QString() : row.texts[kRelatedFields[column]];
    case Qt::FontRole:
        return font;
    case Qt::TextAlignmentRole:
        return int((relatedLeftAligned(column) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (relatedPriceColumn(column) && row.numbers[2] == 1) return QColor(255, 55, 55, 80);
        if (relatedPriceColumn(column) && row.numbers[2] == 2) return QColor(40, 248, 136, 80);
        if (index.row() == hoverRow) return QColor(37, 58, 84);
        return {};
    case RowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

bool RelatedModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows.size()) return false;
    RTdata& row = rows[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        static constexpr int writable[] = {2, 3, 4, 5, 6, 7, 8, 13, 14, 17, 18, 19, 20};
        if (std::find(std::begin(writable), std::end(writable), column) == std::end(writable)) return false;
        row.texts[kRelatedFields[column]] = value.toString();
        break;
    }
    case Qt::BackgroundRole:
        if (!relatedPriceColumn(column)) return false;
        row.numbers[2] = value.toInt();
        break;
    case Qt::ForegroundRole:
        if (!relatedPriceColumn(column)) return false;
        row.numbers[1] = value.toInt();
        break;
    case RowRole:
        row = value.value<RTdata>();
        return true;
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QVariant RelatedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole && section >= 0 && section < headers.size()) return headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return int((relatedLeftAligned(section) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RelatedModel::updata(const QList<RTdata>& list)
{
    beginResetModel();
    rows = list;
    flashes.clear();
    hoverRow = qMin(hoverRow, rows.size() - 1);
    endResetModel();
}

void RelatedModel::updateRows(int first, int end, const QList<RTdata>& pushed)
{
    if (rows.isEmpty() || first < 0 || first >= rows.size()) return;
    const int last = qMin(end, rows.size());
    static constexpr int textColumns[] = {2, 3, 4, 5, 6, 7, 8, 13, 14, 17, 18, 19, 20};
    for (const RTdata& p : pushed) {
        int at = -1;
        for (int r = first; r < last; ++r)
            if (rows.at(r).texts[1] == p.texts[1]) {
                at = r;
                break;
            }
        if (at < 0) continue;
        const QString code = p.texts[1];
        // A push without a change of price leaves a running flash to its own end.
        const bool keepFlash = p.numbers[2] == 0 && flashes.contains(code);
        const int flash = keepFlash ? rows.at(at).numbers[2] : p.numbers[2];
        for (int c : textColumns) setData(index(at, c), p.texts[kRelatedFields[c]], Qt::DisplayRole);
        for (int c = 2; c <= 4; ++c) setData(index(at, c), p.numbers[1], Qt::ForegroundRole);
        if (!keepFlash)
            for (int c = 2; c <= 4; ++c) setData(index(at, c), p.numbers[2], Qt::BackgroundRole);
        setData(index(at, 0), QVariant::fromValue(p), RowRole);
        rows[at].numbers[2] = flash;
        if (p.numbers[2] == 0) continue;
        const quint64 mark = ++flashCounter;
        flashes.insert(code, mark);
        auto done = [this, code, mark] {
            if (flashes.value(code) != mark) return;
            flashes.remove(code);
            for (int r = 0; r < rows.size(); ++r)
                if (rows.at(r).texts[1] == code) {
                    for (int c = 2; c <= 4; ++c) setData(index(r, c), 0, Qt::BackgroundRole);
                    break;
                }
        };
        if (scheduler)
            scheduler(flashMs, done);
        else
            QTimer::singleShot(flashMs, this, done);
    }
}
