#pragma once

#include <SarvikSignalStock/Export.h>

#include <KLineViewKit/TargetRecords.h>

#include <QAbstractListModel>
#include <QFont>
#include <QList>

// The values of an indicator title line: one row per value text, in its colour. GUI thread.
class SARVIKSIGNALSTOCK_API TargetTooltipModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TargetTooltipModel(QObject* parent = nullptr);

    void updata(const QList<TargetDataTooltip>& lines);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<TargetDataTooltip> lines;
    QFont font;
};
