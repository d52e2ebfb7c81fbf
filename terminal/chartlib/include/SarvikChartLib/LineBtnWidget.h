#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>
#include <SarvikChartLib/LineEntryAccess.h>

#include <QLineEdit>

class QComboBox;
class QPushButton;
class ShieldSpritKeyFilter;

// A number entry with "-" and "+" step buttons and an optional unit drop-down, all sized from
// the widget's height. Subclasses wire the buttons. GUI thread.
class SARVIKCHARTLIB_API LineBtnWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit LineBtnWidget(QWidget* parent = nullptr);
    SARVIK_LINE_ENTRY_ACCESS(m_lineEdit)

protected:
    void setWidgetState(bool hideButtons, bool hideBox);
    void resizeEvent(QResizeEvent* event) override;

    QPushButton* m_addBtn;
    QPushButton* m_subBtn;
    QLineEdit* m_lineEdit;
    QComboBox* m_unitBox;
    ShieldSpritKeyFilter* m_keyFilter;
    bool m_hideBtn = false;
    bool m_hideBox = true;
};
