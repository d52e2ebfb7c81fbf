#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

// A painted radio-style option, text only or text with radio images. The owner manages the
// group: it answers SigClicked with SetClicked(true) here and ClearState on the others.
// GUI thread.
class SARVIKCHARTLIB_API PRadioButton : public QWidget {
    Q_OBJECT
    // The label colour of the icon mode; a skin may set it ("qproperty-iconTextColor").
    Q_PROPERTY(QColor iconTextColor MEMBER m_iconTextColor)
public:
    PRadioButton(QColor color, const QString& text, QWidget* parent, int fontSize, bool iconMode);

    void SetClicked(bool clicked);
    void ClearState();
    bool IsClicked() const { return m_checked; }
    void ReSetSize(int fontSize);
    void ReSetFixedSize(int fontSize);
    void cacleSize(int& fontSize, int& width, int& height);

    QColor textColor() const { return m_textColor; }

signals:
    void SigClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Look { Normal, Hovered, Checked };
    void setLook(Look look);

    QFont m_font;
    QString m_text;
    QPixmap m_mark;
    QColor m_textColor;
    bool m_iconMode;
    bool m_checked = false;
    bool m_hovered = false;
    QColor m_iconTextColor{0xD8, 0xDF, 0xEB};
};
