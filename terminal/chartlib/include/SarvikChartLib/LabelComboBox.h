#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QComboBox>
#include <QFont>

// A combo box that paints a label inside its left edge; the combo needs its object name
// before setLabelText. GUI thread.
class SARVIKCHARTLIB_API LabelComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LabelComboBox(QWidget* parent = nullptr);
    void setLabelText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_labelText;
    QFont m_labelFont;
    int m_labelWidth = 0;
};
