#pragma once

#include <QWidget>

class QLabel;

// The quote-link state at the bar's right end: a mark and the state text; a press opens the
// line popup. GUI thread.
class BottomLinkIcon : public QWidget {
    Q_OBJECT
public:
    explicit BottomLinkIcon(QWidget* parent = nullptr);

    void setLinkState(const QString& text);
    QString linkText() const;

signals:
    void sigClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_iconLabel;
    QLabel* m_textLabel;
};
