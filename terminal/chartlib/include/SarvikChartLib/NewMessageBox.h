#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QColor>
#include <QFont>
#include <QStringList>

// A simple dialog for a list of paragraphs, cut into lines of FONTNUM characters. Its colours
// come from the skin ("qproperty-messageColor", "qproperty-titleColor"; "#B3B7BE" and "#d8dfeb"
// when the skin names none). GUI thread.
class SARVIKCHARTLIB_API NewMessageBox : public BaseDialog {
    Q_OBJECT
    Q_PROPERTY(QColor messageColor READ messageColor WRITE setMessageColor)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
public:
    NewMessageBox(const QString& title, int fontSize, QWidget* parent = nullptr);
    void SetText(const QStringList& paragraphs);

    QColor messageColor() const { return m_messageColor; }
    void setMessageColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);

    static const int FONTNUM = 34;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QStringList m_paragraphs;
    int m_left = 15;
    int m_top = 20;
    int m_lineGap = 1;
    int m_titlePx;
    QColor m_messageColor{0xB3, 0xB7, 0xBE};
    QColor m_titleColor{0xd8, 0xdf, 0xeb};
};
