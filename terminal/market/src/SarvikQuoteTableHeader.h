#pragma once

#include "HeaderSection.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

// Painted column header of the quote table: sort marks and width grips. GUI thread.
class SarvikQuoteTableHeader : public QWidget {
    Q_OBJECT
public:
    explicit SarvikQuoteTableHeader(QWidget* parent);
    ~SarvikQuoteTableHeader() override;

    void setSections(const QList<QString>& titles);
    void setOffset(int x);
    void clearSort(bool notify);
    int sectionCount() const { return sections.size(); }
    int sectionWidth(int i) const;
    int getTotalWidth() const { return totalWidth; }
    int horizontalOffset() const { return offset; }
    void refreshFont();
    // The section under a header x (after the offset), or -1.
    int sectionAt(int x) const;
    const HeaderSection& section(int i) const { return sections[i]; }

signals:
    void sectionSorted(int section, Qt::SortOrder order);
    void sectionSizeChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect shifted(const QRect& r) const { return r.translated(offset, 0); }

    QVector<HeaderSection> sections;
    bool resizing = false;
    bool hovered = false;
    int resizeIndex = -1;
    int offset = 0;
    int totalWidth = 0;
    QFont headerFont;
};
