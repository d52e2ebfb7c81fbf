#pragma once

#include <QLineEdit>

// The picker's input line; typing into it never opens the terminal's keyboard search, and
// the picker hands it keys typed elsewhere in the popup. GUI thread.
class TimerSpiritEdline : public QLineEdit {
    Q_OBJECT
public:
    explicit TimerSpiritEdline(QWidget* parent = nullptr);
    void handleKey(QKeyEvent* event) { keyPressEvent(event); }
};
