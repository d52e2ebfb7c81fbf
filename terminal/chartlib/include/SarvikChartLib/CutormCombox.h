#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QComboBox>

// A combo box that reports Return and Enter on the closed box (sigEnter) and inside its open
// list (SigViewEnter), and tells whether its list is open. GUI thread.
class SARVIKCHARTLIB_API CutormCombox : public QComboBox {
    Q_OBJECT
public:
    explicit CutormCombox(QWidget* parent = nullptr);
    bool GetShowHide() const { return m_popupShown; }
    void showPopup() override;
    void hidePopup() override;

signals:
    void sigEnter();
    void SigViewEnter();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    bool m_popupShown = false;
};
