#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// A painted fixed-width header row of equal sections with right-aligned titles; the section
// under the mouse is lit at the next repaint. No click or drag handling. GUI thread.
class TableHeader : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QRect rect;
        QRect grip;
        int index = 0;
        QString title;
        int sortState = 0;  // 0 none, 1 upward arrow, 2 downward arrow
    };

    TableHeader();
    ~TableHeader() override;

    void setSections(const QStringList& titles);

    // Read by the tests.
    const QList<Section*>& getSections() const { return sections; }
    void setSortState(int index, int state);

signals:
    void sectionSorted(int index, Qt::SortOrder order);
    void sectionSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintSection(QPainter& painter, const Section& section, const QPoint& cursor);
    void clearSections();

    QList<Section*> sections;
    bool pressed = false;
    bool hovered = false;
    int sectionWidth = 88;
    int pressedIndex = -1;
    int xOffset = 0;
    int nextX = 0;
    QFont font;
};
