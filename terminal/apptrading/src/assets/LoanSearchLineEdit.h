#pragma once

#include <QLineEdit>

// The lending dialog's search edit: selects its text on focus, reports leaving it, takes Down
// into the result list and ignores Enter. GUI thread.
class LoanSearchLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LoanSearchLineEdit(QWidget* parent = nullptr);

signals:
    void sigLineLeaved();
    void sigSearchtFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
