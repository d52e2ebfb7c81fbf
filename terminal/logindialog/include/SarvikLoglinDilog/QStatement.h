#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QWidget>

class QPushButton;

// The content of the simple agreement dialog: OK (and Cancel unless only OK is shown).
class SARVIKLOGLINDILOG_API QStatement : public QWidget {
    Q_OBJECT
public:
    QStatement(bool okOnly, QWidget* parent = nullptr);
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void ptnOK();
    void ptnCANCLE();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_okOnly;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
