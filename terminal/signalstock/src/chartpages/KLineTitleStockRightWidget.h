#pragma once

#include "TargetTitle.h"

class QComboBox;

// The K-line chart's title line with the ex-rights chooser at its right end. GUI thread.
class KLineTitleStockRightWidget : public TargetTitle {
    Q_OBJECT
public:
    explicit KLineTitleStockRightWidget(QWidget* parent = nullptr);
    ~KLineTitleStockRightWidget() override;

    QComboBox* rightCombo() const { return combo; }

public slots:
    void slotStockRightChanged(int stockRight);

signals:
    void sigStockRightChanged(int stockRight);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* combo;
};
