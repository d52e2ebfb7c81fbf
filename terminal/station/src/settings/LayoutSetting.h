#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QPushButton;

// Layout page of the settings window: one button that asks for the default panel layout.
// GUI thread.
class LayoutSetting : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
public:
    explicit LayoutSetting(QWidget* parent = nullptr);

    QPushButton* restoreButton() const { return m_restore; }

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& colour);

signals:
    void sigRestore();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QPushButton* m_restore;
    QColor m_titleColor = QColor(0xFF, 0xFF, 0xFF);
};
