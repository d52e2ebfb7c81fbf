#pragma once

#include <SarvikSignalStock/Export.h>

#include <SarvikBLL/MiniTickModel.h>

#include <QFont>
#include <QList>
#include <QPen>
#include <QWidget>

// The trading page's one-line quote strip: the left entries from the left edge (the first
// large and bold, no labels), the right entries as label and value towards the right edge.
// It only paints. GUI thread.
class SARVIKSIGNALSTOCK_API MiniTradingTickWidget : public QWidget {
    Q_OBJECT
public:
    explicit MiniTradingTickWidget(QWidget* parent = nullptr);
    ~MiniTradingTickWidget() override;

    void reLoaddpi(int fontSize);
    void updateData(const QList<MiniTickModel>& left, const QList<MiniTickModel>& right);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPen();
    void LoadData(int fontSize);

    QList<MiniTickModel> m_leftList;
    QList<MiniTickModel> m_rightList;
    QPen m_greenPen;
    QPen m_textPen;
    QPen m_redPen;
    QFont m_bigFont;
    QFont m_smallFont;

    static const int m_leftMargin = 5;
    static const int m_rightMargin = 10;
};
