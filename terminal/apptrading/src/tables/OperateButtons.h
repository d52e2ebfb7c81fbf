#pragma once

#include <QWidget>

class QPushButton;

// The modify and cancel icon buttons of an order row's operation cell. GUI thread.
class OperateButtons : public QWidget {
    Q_OBJECT
public:
    OperateButtons(QWidget* parent, int row);

    void setChangeEnabled(bool enabled);
    // Why this order can never be changed (empty: it can be). The disabled button's tool tip
    // says it, and a press on it asks for it (sigChangeRefusedClicked) instead of doing nothing.
    void setChangeRefusal(const QString& why);
    void setButtonsEnabled(bool enabled);
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    QPushButton* changeButton() const { return m_changeBtn; }
    QPushButton* revokeButton() const { return m_revokeBtn; }

signals:
    void sigChangeClicked();
    void sigRevokeClicked();
    void sigChangeRefusedClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_changeBtn;
    QPushButton* m_revokeBtn;
    int m_row;
    bool m_changeRefused = false;
};
