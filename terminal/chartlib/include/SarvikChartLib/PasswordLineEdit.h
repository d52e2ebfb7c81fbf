#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QLineEdit>

// The login password field: echo mode password, a key icon, at most 20 characters, and no
// way to copy, cut or paste. Its text never leaves through accessibility, tool tips or logs.
// GUI thread.
class SARVIKCHARTLIB_API PasswordLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordLineEdit(QWidget* parent = nullptr);
    void setIconEnable(bool enable) { m_iconShown = enable; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_iconShown = true;
};
