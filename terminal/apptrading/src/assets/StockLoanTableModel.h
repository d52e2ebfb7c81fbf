#pragma once

#include <SarvikBLL/LoanStockOrder.h>
#include <SarvikCommon/ReceiveLoanStockInfo.h>

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of the lending dialog's two lists: kind 1 lendable stocks, kind 2 loan orders.
// Every column answers the same roles from Qt::UserRole up; the delegate picks per column.
// GUI thread.
class StockLoanTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RecordRole = Qt::UserRole, // the whole row
        NameRole,                  // 257
        CodeOrTimeRole,            // 258: code (kind 1), insert time (kind 2)
        RateOrVolumeRole,          // 259: impawn rate (kind 1), quantity (kind 2)
        PriceOrTradedRole,         // 260: last price (kind 1), traded quantity (kind 2)
        TrendOrStateRole,          // 261: 1 rise, 2 fall, 0 neither (kind 1); state text (kind 2)
        ChangeOrOperationRole,     // 262: change rate text (kind 1); operation text (kind 2)
    };

    explicit StockLoanTableModel(QObject* parent = nullptr);

    void setKind(int kind) { m_kind = kind; }
    int kind() const { return m_kind; }
    void setColumnCountValue(int count) { m_columnCount = count; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setCanLoanList(const QList<ReceiveLoanStockInfo>& rows);
    void appendCanLoanList(const QList<ReceiveLoanStockInfo>& rows);
    void setLoanOrders(const QList<LoanStockOrder>& rows);
    void setSearchHeader(const QStringList& texts) { m_searchHeader = texts; }
    void setOrderHeader(const QStringList& texts) { m_orderHeader = texts; }

private:
    int m_kind = 1;
    int m_columnCount = 0;
    QStringList m_searchHeader;
    QStringList m_orderHeader;
    QList<ReceiveLoanStockInfo> m_canLoan;
    QList<LoanStockOrder> m_orders;
};
