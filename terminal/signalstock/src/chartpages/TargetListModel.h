#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QString>

// One entry of the indicator selector: its text, indicator kind and selection group (1 the
// overlay, 2 the sub-chart).
struct targetModel {
    QString name;
    int type = 0;
    int group = 0;
};

Q_DECLARE_METATYPE(targetModel)

// The entries of the indicator selector. GUI thread.
class TargetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TargetListModel(QObject* parent = nullptr);

    void setTargetList(const QList<targetModel>& list);
    const QList<targetModel>& targetList() const { return rows; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<targetModel> rows;
    QFont font;
};
