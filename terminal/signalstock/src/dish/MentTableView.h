#pragma once

#include <QTableView>

class MentModel;
class MentDelagate;

// The constituent table: title clicks sort locally or ask for a server window; hovering
// marks the row. GUI thread.
class MentTableView : public QTableView {
    Q_OBJECT
public:
    explicit MentTableView(QWidget* parent = nullptr);

    void initView();
    void slotSectionClicked(int section);
    void reLoaddpi();

    void setMentModel(MentModel* model);
    void setMentDelegate(MentDelagate* delegate);
    int sortColumn() const { return sortedColumn; }
    void resetSort();

signals:
    void sigSortSub();
    void sigUnSub();
    void sigSort(const QString& field);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void repaintRow(int row);

    MentModel* mentModel = nullptr;
    MentDelagate* mentDelegate = nullptr;
    int hoverRow = 0;
    int sortedColumn = -1;
};
