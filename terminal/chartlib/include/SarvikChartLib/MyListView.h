#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QColor>
#include <QListView>

// The completer's list: only Return and Enter act (while it is visible and focused), and it
// reports losing the focus. The skin may name the colours of a row's name and code
// ("qproperty-nameColor", "qproperty-codeColor"); without them the rows keep the dark skin's.
// GUI thread.
class SARVIKCHARTLIB_API MyListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(QColor nameColor READ nameColor WRITE setNameColor)
    Q_PROPERTY(QColor codeColor READ codeColor WRITE setCodeColor)
public:
    explicit MyListView(QWidget* parent = nullptr) : QListView(parent) {}
    QColor nameColor() const { return m_nameColor; }
    void setNameColor(const QColor& color) { m_nameColor = color; }
    QColor codeColor() const { return m_codeColor; }
    void setCodeColor(const QColor& color) { m_codeColor = color; }
    // The ordinary item-view key handling (moving the current row).
    void viewKeyPress(QKeyEvent* event) { QListView::keyPressEvent(event); }

signals:
    void sigInderEnter(const QModelIndex& index);
    void sigListLeaved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_nameColor;
    QColor m_codeColor;
};
