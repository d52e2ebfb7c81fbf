#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikChartLib/BaseDialog.h>

class QStatement;

// The simple agreement dialog: accepted on OK, rejected on Cancel. GUI thread.
class SARVIKLOGLINDILOG_API QDutyStatement : public BaseDialog {
    Q_OBJECT
public:
    QDutyStatement(bool okOnly, QWidget* parent = nullptr);
    QStatement* content() const { return m_content; }

private:
    bool m_okOnly;
    QStatement* m_content;
};
