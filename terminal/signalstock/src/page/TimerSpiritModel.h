#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <vector>

// The rows of the overlay picker: display role the whole record, 256 code, 257 name, 258 the
// exchange as shown. GUI thread.
class TimerSpiritModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole, NameRole = Qt::UserRole + 1, ExchangeRole = Qt::UserRole + 2 };

    explicit TimerSpiritModel(QObject* parent = nullptr);

    void setStockList(const QList<StockSearch>& list);
    // Rows as positions into a catalogue the picker shares: a keystroke over thousands of
    // matches resets the model without copying a record; only rows on view are read.
    void setRows(std::shared_ptr<const QList<StockSearch>> catalogue, std::vector<int> positions);
    StockSearch stockAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A press marks the row for repainting only; nothing is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    const StockSearch* at(const QModelIndex& index) const;

    std::shared_ptr<const QList<StockSearch>> source;
    std::vector<int> rows;
};
