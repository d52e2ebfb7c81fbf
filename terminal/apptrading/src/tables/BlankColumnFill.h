#pragma once

#include <QObject>

class QTableView;
class QWidget;

// Gives a table's blank filler column the room its other columns leave in the view, and none
// when they fill it (or leave less than the header's minimum section, a strip its background fills). A stretched last section never goes below the header's minimum section
// size (over 100 px under the skin's padding), so columns that just fit would scroll sideways
// to blank space; this filler never makes the table scroll, and when the real columns overflow
// the scroll ends at the last of them. The real columns keep their widths, the user's own too.
// GUI thread; lives as long as the table it is installed on.
class BlankColumnFill : public QObject {
    Q_OBJECT
public:
    // `column`: the filler's logical column (wherever the user moved it). Takes over from the
    // header's stretched last section, and scrolls the table sideways by pixels, so that its
    // end is the last real column's right edge rather than a whole column's step beyond it.
    static void install(QTableView* table, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BlankColumnFill(QTableView* table, int column);
    void fit();

    QTableView* m_table;
    QWidget* m_viewport; // compared only: the table may be on its way out when it is told of
    int m_column;
    bool m_fitting = false;
};
