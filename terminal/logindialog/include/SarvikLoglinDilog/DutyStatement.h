#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikChartLib/BaseDialog.h>

class Statement;

// The user agreement of beta builds: the terms in a scroll area, closable only after the
// countdown; accepting stores "Statement"/"isStatement" and sets `accepted`. GUI thread.
class SARVIKLOGLINDILOG_API DutyStatement : public BaseDialog {
    Q_OBJECT
public:
    explicit DutyStatement(QWidget* parent = nullptr);
    ~DutyStatement() override;

    bool accepted = false;
    Statement* statement() const { return m_statement; }
    QPushButton* closeButton() const { return m_closeBtn; }

private:
    Statement* m_statement;
};
