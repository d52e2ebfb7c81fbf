#pragma once

#include <QLabel>
#include <QString>

// A text label placed into a table cell: the skin colours it through the dynamic property
// "colorProperty", and a warning mark can stand left of its text. Shows its text plain,
// whatever markup the order system's texts carry. GUI thread.
class MyCellWidget : public QLabel {
    Q_OBJECT
public:
    explicit MyCellWidget(QWidget* parent = nullptr);
    MyCellWidget(const QString& text, QWidget* parent);

    // Re-polishes only when the name really changes (a table sets it on every push).
    void setColorProperty(const QString& name);
    QString colorProperty() const { return m_colorName; }
    void setShowTip(bool show);
    bool isTipShown() const { return m_showTip; }
    QLabel* mark() const { return m_mark; }
    void reSetSize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMark();

    QString m_colorName;
    QLabel* m_mark;
    bool m_showTip = false;
};
