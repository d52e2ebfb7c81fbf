#pragma once

#include <QObject>

class QAbstractItemView;
class QHeaderView;
class QModelIndex;

// Keeps a table's cells and header on one line each and shows, over a cell or header section
// whose text the column cuts short, the whole text as a tool tip. A cell with a tip of its own
// keeps it. GUI thread; lives as long as the table it is installed on.
class ElidedCellTips : public QObject {
    Q_OBJECT
public:
    // One-line cells, cut at the right with "…", and the tips, for the view and its header.
    static void install(QAbstractItemView* view, QHeaderView* header);

    // Whether a cell's or a header section's text is wider than the room it is drawn in.
    static bool isCut(const QAbstractItemView* view, const QModelIndex& index);
    static bool isCut(const QHeaderView* header, int section);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ElidedCellTips(QAbstractItemView* view, QHeaderView* header);

    QAbstractItemView* m_view;
    QHeaderView* m_header;
};
