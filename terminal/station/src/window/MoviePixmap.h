#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMovie;

// The quote-link icon of the bottom bar with its state text: a still chain while the link is
// up, an animation while it is down. A click asks for the quote-line popup. GUI thread.
class MoviePixmap : public QWidget {
    Q_OBJECT
public:
    explicit MoviePixmap(QWidget* parent = nullptr);
    ~MoviePixmap() override;

    // Text 191 (link down) starts the animation, text 192 (link up) shows the still icon;
    // any other text only replaces the label.
    void setLinkState(const QString& text);

    QString linkText() const;
    bool isAnimating() const;

signals:
    void sigClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showStillIcon();

    QLabel* m_iconLabel;
    QMovie* m_movie;
    QLabel* m_textLabel;
};
