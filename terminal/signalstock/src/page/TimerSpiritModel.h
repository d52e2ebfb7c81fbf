#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QAbstractListModel>
#include <QList>

// The rows of the overlay picker: display role the whole record, 256 code, 257 name, 258 the
// exchange as shown. GUI thread.
class TimerSpiritModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole, NameRole = Qt::UserRole + 1, ExchangeRole = Qt::UserRole + 2 };

    explicit TimerSpiritModel(QObject* parent = nullptr);

    void setStockList(const QList<StockSearch>& list);
    const QList<StockSearch>& stockList() const { return rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A press marks the row for repainting only; nothing is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<StockSearch> rows;
};
