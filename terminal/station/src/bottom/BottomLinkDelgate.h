#pragma once

#include <QStyledItemDelegate>

// Paints a quote line: a dark band with the mark of the line in use, the line name on the
// left and its state on the right. GUI thread.
class BottomLinkDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BottomLinkDelgate(QObject* parent = nullptr);

    int markedRow() const { return m_markedRow; }
    void setMarkedRow(int row) { m_markedRow = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_markedRow = 0;
};
