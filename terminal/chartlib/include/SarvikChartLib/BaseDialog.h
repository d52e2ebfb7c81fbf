#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QDialog>

class Border;
class FramelessHelper;
class QGridLayout;
class QLabel;
class QPushButton;

// Frameless dialog with a slim title bar (optional icon, title, close button) and one content
// widget. GUI thread.
class SARVIKCHARTLIB_API BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

    void setContentWidget(QWidget* widget);
    void setTitle(const QString& title, Qt::Alignment alignment);
    void setTitleIcon(const QString& path);
    void SetTitleFontSize(const QString& styleSheet);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape runs the ×'s action; Enter the default button (QDialog's own handling).
    void keyPressEvent(QKeyEvent* event) override;
    // A modal dialog takes the keyboard as it opens.
    void showEvent(QShowEvent* event) override;

protected slots:
    virtual void onClose();

protected:
    static int titltHigh;

    QGridLayout* m_mainLayout = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QPushButton* m_closeBtn = nullptr;
    FramelessHelper* m_helper = nullptr;
    Border* m_titleBorder = nullptr;
    QWidget* m_contentWidget = nullptr;
};
