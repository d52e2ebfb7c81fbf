#pragma once

#include "TargetListModel.h"

#include <QWidget>

class CustomListView;

// The indicator selector strip: at most one selected entry per group; every change is
// reported as one record. GUI thread.
class TargetWidget : public QWidget {
    Q_OBJECT
public:
    explicit TargetWidget(QWidget* parent = nullptr);
    ~TargetWidget() override;

    void setKLineTargets();
    void setTimeShareTargets();
    void selectFirstTarget();
    void selectTarget(const targetModel& target);
    void clearMainSelection();
    void clearSubSelection();

    CustomListView* listView() const { return view; }
    TargetListModel* listModel() const { return model; }
    // The selected records (tests and the page's own checks).
    QList<targetModel> selectedTargets() const;

signals:
    void sendCurrentTargetType(targetModel model);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void onTargetClicked(const QModelIndex& index);

private:
    void clearGroup(int group);

    CustomListView* view;
    TargetListModel* model;
};
