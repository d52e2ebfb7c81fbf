#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QAbstractListModel>
#include <QList>

// The stock search popup's results: one column of StockSearch records. A search can match
// thousands of instruments, so the view is handed a screenful at a time and fetches the next
// screenful as it scrolls to the end. GUI thread.
class SpiritModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { CodeRole = Qt::UserRole, NameRole = Qt::UserRole + 1, ExchangeRole = Qt::UserRole + 2 };

    explicit SpiritModel(QObject* parent = nullptr);

    // Replaces every result (a model reset); the first screenful becomes rows.
    void setStockList(QList<StockSearch> list);
    const QList<StockSearch>& stockList() const { return m_list; }
    // Rows handed to the view per screenful (at least 1).
    void setBatchSize(int rows);
    int batchSize() const { return m_batch; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<StockSearch> m_list;
    int m_shown = 0;
    int m_batch = 12;
};
