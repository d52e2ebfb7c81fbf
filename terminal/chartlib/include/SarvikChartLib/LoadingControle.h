#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QWidget>

class QPushButton;
class QTimer;

// Busy overlay: a white rounded box with a turning orange ring, an optional line of text
// above it and a cancel button below, hidden at first. GUI thread.
class SARVIKCHARTLIB_API LoadingControle : public QWidget {
    Q_OBJECT
public:
    explicit LoadingControle(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setRadio(int radius);
    void HideQbtn();
    double angle() const { return m_angle; }
    // One step of the ring, as the timer takes it.
    void tick();

signals:
    void SigCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_angle = 88.0;
    QTimer* m_timer;
    QString m_text;
    QPushButton* m_cancelBtn;
    int m_radius = 30;
};
