#pragma once

#include <QFrame>

class QLabel;
class QMovie;

// The small animated indicator that covers a table while its query runs. GUI thread.
class WaitWidget : public QFrame {
    Q_OBJECT
public:
    explicit WaitWidget(QWidget* parent = nullptr);
    ~WaitWidget() override;

    bool isRunning() const { return m_running; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void centreLabel();

    bool m_running = false;
    QLabel* m_label = nullptr;
    QMovie* m_movie = nullptr;
};
