#pragma once

#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QAbstractListModel>
#include <QList>

// The matches of the completer's last search. Roles: display the whole record, UserRole its
// display text, then code, exchange text, name, exchange short name and badge colour.
class SARVIKCHARTLIB_API MyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DisplayTextRole = Qt::UserRole, CodeRole, ExchangeTextRole, NameRole, ShortNameRole, ColorRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setStocks(const QList<CompleterStock>& stocks);

    // Code alone for an option contract, otherwise "code.SHORT" (empty for an empty code).
    static QString displayText(const CompleterStock& stock);

private:
    QList<CompleterStock> m_stocks;
};
