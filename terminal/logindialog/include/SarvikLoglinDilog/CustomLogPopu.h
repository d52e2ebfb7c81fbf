#pragma once

#include <SarvikLoglinDilog/CustomLogPopuModel.h>

#include <QWidget>

class CustomListView;
class CustomLogPopuDelgate;

// The drop-down of the account box: a frameless popup with a list of areas or of saved
// accounts. A release in the list picks (or deletes) a row and closes it. GUI thread.
class SARVIKLOGLINDILOG_API CustomLogPopu : public QWidget {
    Q_OBJECT
public:
    explicit CustomLogPopu(CustomLogPopuModel::Kind kind, QWidget* parent = nullptr);
    CustomLogPopuModel* model() const { return m_model; }
    CustomListView* view() const { return m_view; }

signals:
    void sigSelectedAreaInfo(ReceiveAreaInfoData& area, bool show);
    void sigUserData(LoginUserData user);
    void sigDelData(QString number);
    // The popup closed, however (a pick, a click elsewhere): its box turns its arrow down.
    void sigHidden();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onReleased(const QPoint& pos, const QRect& geometry);

    CustomLogPopuModel::Kind m_kind;
    CustomListView* m_view;
    CustomLogPopuModel* m_model;
    CustomLogPopuDelgate* m_delegate;
};
