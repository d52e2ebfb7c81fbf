#pragma once

#include <SarvikBLL/RTdata.h>

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

// The related-warrant rows of the warrant panel: 26 columns over RTdata fields, the price
// cells with a short flash after a change, and the hovered row painted. GUI thread.
class RelatedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 26;
    static constexpr int RowRole = 256;

    explicit RelatedModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void updata(const QList<RTdata>& rows);
    // Writes the pushed rows into the rows first..end (exclusive) that carry the same code.
    void updateRows(int first, int end, const QList<RTdata>& pushed);
    void setHoverRow(int row) { hoverRow = row; }
    int getHoverRow() const { return hoverRow; }
    void setFont(const QFont& f) { font = f; }
    const QFont& getFont() const { return font; }
    // How long a flash lasts, and what runs the end of a flash after that long (a single-shot
    // timer of the model; tests run them by hand).
    using Scheduler = std::function<void(int ms, std::function<void()> done)>;
    void setFlashMs(int ms) { flashMs = ms; }
    void setFlashScheduler(Scheduler s) { scheduler = std::move(s); }
    const QList<RTdata>& getRows() const { return rows; }

    // The RTdata text shown in a column, or -1 for none.
    static int fieldOfColumn(int column);

private:
    QList<RTdata> rows;
    QStringList headers;
    QFont font;
    int hoverRow = -1;
    int flashMs = 500;
    // Per code, the number of the flash last set: a timer clears only its own flash, on the
    // row that still carries its code.
    QHash<QString, quint64> flashes;
    quint64 flashCounter = 0;
    Scheduler scheduler;
};
