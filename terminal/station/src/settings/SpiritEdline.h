#pragma once

#include <QLineEdit>

// The stock search popup's input line; the popup hands it keys that reached the popup.
// GUI thread.
class SpiritEdline : public QLineEdit {
    Q_OBJECT
public:
    explicit SpiritEdline(QWidget* parent = nullptr) : QLineEdit(parent) {}

    void forwardKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
};
