#pragma once

#include <QWidget>

class QLabel;

// The contact window's content: the two service telephone numbers with their captions.
// GUI thread.
class ContactWindow : public QWidget {
    Q_OBJECT
public:
    ContactWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_firstIcon;
    QLabel* m_firstCaption;
    QLabel* m_firstNumber;
    QLabel* m_secondIcon;
    QLabel* m_secondCaption;
    QLabel* m_secondNumber;
};
