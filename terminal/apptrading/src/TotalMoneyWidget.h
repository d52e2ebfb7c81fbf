#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The ticket's estimated-amount label: one white text centred on a transparent background.
// GUI thread.
class TotalMoneyWidget : public QWidget {
    Q_OBJECT
public:
    explicit TotalMoneyWidget(QWidget* parent = nullptr);
    void setFontPixelSize(int size) { m_font.setPixelSize(qMax(1, size)); }
    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QString m_text;
};
