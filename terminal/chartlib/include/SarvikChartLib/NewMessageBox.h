#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QFont>
#include <QStringList>

// A simple dialog for a list of paragraphs, cut into lines of FONTNUM characters. GUI thread.
class SARVIKCHARTLIB_API NewMessageBox : public BaseDialog {
    Q_OBJECT
public:
    NewMessageBox(const QString& title, int fontSize, QWidget* parent = nullptr);
    void SetText(const QStringList& paragraphs);

    static const int FONTNUM = 34;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QStringList m_paragraphs;
    int m_left = 15;
    int m_top = 20;
    int m_lineGap = 1;
};
