#pragma once

#include <QPixmap>
#include <QWidget>

// The user's picture at the top of the menu bar: the photo, or the default user picture while
// there is none (or it does not load), inside a round frame. GUI thread.
class UserImage : public QWidget {
    Q_OBJECT
public:
    explicit UserImage(QWidget* parent = nullptr);
    ~UserImage() override;

    // Loads the photo from the file when the path is not empty (a file that does not load leaves
    // the picture as it was); repaints either way.
    void setPhoto(const QString& path);
    bool hasPhoto() const { return !m_photo.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_frame;
    QPixmap m_default;
    QPixmap m_photo;
};
