#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QListView>

// A list that takes no focus, grows to show its rows up to a maximum count, and reports the
// current row and every mouse release. GUI thread.
class SARVIKCHARTLIB_API CustomListView : public QListView {
    Q_OBJECT
public:
    explicit CustomListView(QWidget* parent = nullptr);
    void setMaxRow(int maxRow) { m_maxRow = maxRow; }
    void setModel(QAbstractItemModel* model) override;

signals:
    void sendCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void sigReleased(const QPoint& pos, const QRect& geometry);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void updataSize();
    int m_maxRow = -1;
};
