#pragma once

#include <SarvikBLL/NewsCache.h>
#include <SarvikSignalStock/Export.h>

#include <QAbstractListModel>
#include <QList>

// The news items of a list: bullet, title, short and long date and the page address by role.
// GUI thread.
class SARVIKSIGNALSTOCK_API NewsListViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { BulletRole = 256, TitleRole, ShortDateRole, UrlRole, LongDateRole };

    explicit NewsListViewModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void updata(const QList<UINewsModel>& list);
    const QList<UINewsModel>& getListModel() const { return items; }

private:
    QList<UINewsModel> items;
};
