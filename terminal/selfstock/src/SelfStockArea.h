#pragma once

#include <QScrollArea>

// The watch list's scroll area; restores the arrow cursor that a row's drag may have changed.
// GUI thread.
class SelfStockArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SelfStockArea(QWidget* parent = nullptr);

protected:
    void enterEvent(QEvent* event) override;
};
