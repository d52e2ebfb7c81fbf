#pragma once

#include <SarvikSignalStock/Export.h>
#include <SarvikSignalStock/KLineType.h>

#include <QAbstractListModel>
#include <QFont>
#include <QList>

// The chart periods of the single-stock title bar, one per row; the whole period travels in
// Qt::UserRole. GUI thread.
class SARVIKSIGNALSTOCK_API KLineTitleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit KLineTitleListModel(QObject* parent = nullptr);
    ~KLineTitleListModel() override;

    void updata(const QList<KLineType>& list);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<KLineType> types;
    QFont font;
};
