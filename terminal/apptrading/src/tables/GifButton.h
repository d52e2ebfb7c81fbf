#pragma once

#include <QPushButton>
#include <QTimer>

class QMovie;

// The table host's refresh button: after start() it plays an animated GIF for a set time,
// during which the host refuses further refreshes (isActive()). GUI thread.
class GifButton : public QPushButton {
    Q_OBJECT
public:
    GifButton(QWidget* parent, const QString& gifFile);
    ~GifButton() override;

    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    int interval() const { return m_timer.interval(); }
    void start();
    bool isActive() const { return m_timer.isActive(); }
    QMovie* movie() const { return m_movie; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void stop();

    QTimer m_timer;
    QMovie* m_movie;
};
