#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>

// The pop-up legend of the margin risk levels, shown by the assets panel while the mouse rests
// on its risk icon. GUI thread.
class RiskWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit RiskWidget(QWidget* parent = nullptr);
    void reSetSize();
    const QFont& legendFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};
