#pragma once

#include <QFrame>
#include <QImage>

class QPushButton;

// The QR code of the purchase panel with its two lines, and in the pop-up a close button.
// GUI thread.
class PaintQrCode : public QFrame {
    Q_OBJECT
public:
    explicit PaintQrCode(bool withClose);
    QPushButton* closeButton() const { return close; }

signals:
    void sigClose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
    int imageTop = 40;
    QPushButton* close = nullptr;
};
