#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QLineEdit>

// The completer's entry: no context menu; reports losing the focus. GUI thread.
class SARVIKCHARTLIB_API MyLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget* parent = nullptr);
    // Hands a key to the ordinary line-edit handling.
    void LineKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

signals:
    void sigLineLeaved();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
