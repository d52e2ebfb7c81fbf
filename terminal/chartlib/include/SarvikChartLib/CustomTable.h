#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QList>
#include <QTableWidget>

// The trading pages' data table: whole-row selection, no editing, a hover band, the keys that
// matter turned into signals, and sorting left to the host (a header click records the column
// and emits sigTableSort). GUI thread.
class SARVIKCHARTLIB_API CustomTable : public QTableWidget {
    Q_OBJECT
public:
    explicit CustomTable(QWidget* parent = nullptr);

    void setHeader(const QStringList& labels);
    void ReSetSize();
    void setColumnHeaderAlignment(int column, Qt::Alignment alignment);
    void clearRow();
    int getCurrentRow();
    void removeCurrentRow();
    int getSortCoulunm() const { return m_sortColumn; }
    Qt::SortOrder sortIndicatorOrder() const;
    QTableWidgetItem* getSelectedItem(int column);
    QList<QTableWidgetItem*> getSelectedItems(int column);
    void setSelectedItems(QTableWidgetItem* item);
    void myUpdateGeometry();

signals:
    void SigKeyEnter();
    void SigKeyESC();
    void SigKeyDelete();
    void sigKeyLeft();
    void sigKeyRight();
    void sigTableSort();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void tablteSortColunm(int column);
    void SetRowColor(int row, const QColor& color);
    void onCellEntered(int row, int column);
    void applyHeaderSize();

    int m_sortColumn = -1;
    int m_hoverRow = -1;
};
