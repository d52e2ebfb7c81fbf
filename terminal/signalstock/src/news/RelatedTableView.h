#pragma once

#include <QTableView>

// The warrant table: code, name and last price stay in place in a second view laid over the
// left part while the other columns scroll sideways; both views share the model, the delegate
// and one selection, scroll vertically together, and track the row under the mouse. GUI thread.
class RelatedTableView : public QTableView {
    Q_OBJECT
public:
    explicit RelatedTableView(QWidget* parent = nullptr);

    void initView();
    void reLoaddpi();
    void updateFrozenTableGeometry();

    QTableView* frozenView() const { return frozen; }
    int hoveredRow() const { return hoverRow; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void initFrozenView();
    void applySizes();
    void repaintRow(int row);
    void setHover(int row);

    int hoverRow = -1;
    int frozenColumns = 3;
    QTableView* frozen = nullptr;
};
