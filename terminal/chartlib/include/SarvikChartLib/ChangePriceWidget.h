#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>
#include <SarvikChartLib/LineEntryAccess.h>

#include <QLineEdit>

class QPushButton;
class ShieldSpritKeyFilter;

// Frame of a numeric entry with a minus button on its left and a plus button on its right;
// subclasses add the stepping and validation. GUI thread.
class SARVIKCHARTLIB_API ChangePriceWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit ChangePriceWidget(QWidget* parent = nullptr);
    SARVIK_LINE_ENTRY_ACCESS(m_lineEdit)

protected:
    void resizeEvent(QResizeEvent* event) override;
    void setWidgetState(bool hideButtons, bool hideBox);

    QPushButton* m_addBtn;
    QPushButton* m_subBtn;
    QLineEdit* m_lineEdit;
    ShieldSpritKeyFilter* m_keyFilter;
};
