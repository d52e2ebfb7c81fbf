#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QFont>
#include <QPainterPath>
#include <QWidget>

class QProgressBar;

// The download bar: a thin bar at the bottom with a marker and the whole percentage above
// it. Values and maximum are 64-bit, so files above 2 GiB count right. GUI thread.
class SARVIKCHARTLIB_API MyProgressBar : public QWidget {
    Q_OBJECT
    // The percentage's colour, white by default; a skin may set it ("qproperty-textColor").
    Q_PROPERTY(QColor textColor MEMBER m_textColor)
public:
    explicit MyProgressBar(QWidget* parent = nullptr);

    void setMaximum(int maximum) { setMaximum(static_cast<qint64>(maximum)); }
    void setMaximum(qint64 maximum);
    void setValue(int value) { setValue(static_cast<qint64>(value)); }
    void setValue(qint64 value);
    void reset();
    void setBarFixedHeight(int height);
    QPainterPath checkInfoPath();

    int wholePercent() const { return m_percent; }
    QProgressBar* innerBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setInnerValue();

    QProgressBar* m_bar;
    int m_barHeight = 5;
    qint64 m_maximum = 100;
    qint64 m_value = 0;
    double m_fraction = 0.0;
    int m_percent = 0;
    int m_markX = 0;
    int m_markY = 0;
    QFont m_textFont;
    QColor m_textColor{Qt::white};
};
