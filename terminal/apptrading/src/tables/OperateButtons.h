#pragma once

#include <QWidget>

class QPushButton;

// The modify and cancel icon buttons of an order row's operation cell. GUI thread.
class OperateButtons : public QWidget {
    Q_OBJECT
public:
    OperateButtons(QWidget* parent, int row);

    void setChangeEnabled(bool enabled);
    void setButtonsEnabled(bool enabled);
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    QPushButton* changeButton() const { return m_changeBtn; }
    QPushButton* revokeButton() const { return m_revokeBtn; }

signals:
    void sigChangeClicked();
    void sigRevokeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_changeBtn;
    QPushButton* m_revokeBtn;
    int m_row;
};
