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
    // A text that may be wider than the cell: shown cut at its end ("…") to the cell's width, so
    // its beginning (the order's own state) stays, and whole in the tool tip (before `tip`, the
    // cell's own tip, which shows alone otherwise).
    void setElidedText(const QString& full, const QString& tip);
    QString fullText() const { return m_elided ? m_full : text(); }
    QString ownTip() const { return m_elided ? m_tip : toolTip(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMark();
    void applyElision();

    QString m_colorName;
    QLabel* m_mark;
    bool m_showTip = false;
    int m_styledSize = 0;
    bool m_elided = false;
    QString m_full;
    QString m_tip;
};
