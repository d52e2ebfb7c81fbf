#pragma once

#include "bottom/StockIndex.h"

#include <QAbstractListModel>

// The ticker's list: the group on show. GUI thread.
class BottomIndexModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BottomIndexModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::UserRole the record, Qt::UserRole + 1 its name.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Records without a code are left out.
    void setIndexList(const QList<StockIndex>& list);

private:
    QList<StockIndex> m_list;
};
