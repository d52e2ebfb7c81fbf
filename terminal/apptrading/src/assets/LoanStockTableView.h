#pragma once

#include <QModelIndex>
#include <QTableView>

// The table of the lending dialog's lists: reports Enter and the loss of focus, and tells its
// ArrowDelegate the row under the mouse. GUI thread.
class LoanStockTableView : public QTableView {
    Q_OBJECT
public:
    explicit LoanStockTableView(QWidget* parent = nullptr);

    int hoveredRow() const { return m_hoverRow; }

signals:
    void sigInderEnter(QModelIndex index);
    void sigListLeaved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_hoverRow = -1;
};
