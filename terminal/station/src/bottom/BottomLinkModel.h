#pragma once

#include <SarvikBLL/communication/LinkChannel.h>

#include <QAbstractListModel>
#include <QVector>

// The quote lines of the line popup; Qt::UserRole gives a row's LinkData. GUI thread.
class BottomLinkModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BottomLinkModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setRows(const QVector<LinkData>& rows);

private:
    QVector<LinkData> m_rows;
};
