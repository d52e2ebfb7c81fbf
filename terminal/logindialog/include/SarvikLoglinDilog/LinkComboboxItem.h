#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QWidget>

class QLabel;

// One row of the server-line list: display name, address and state, and the line's name
// behind them. A release anywhere on the row reports the line. GUI thread.
class SARVIKLOGLINDILOG_API LinkComboboxItem : public QWidget {
    Q_OBJECT
public:
    LinkComboboxItem();
    void setTexts(const QString& left, const QString& middle, const QString& right, const QString& linkName);
    QString linkName() const { return m_linkName; }

signals:
    void showTest(QString linkName, QString ip);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_left;
    QLabel* m_middle;
    QLabel* m_right;
    QString m_linkName;
};
