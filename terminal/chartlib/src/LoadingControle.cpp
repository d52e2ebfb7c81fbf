#include <SarvikChartLib/LoadingControle.h>

#include <SharedGlobals/LTranslater.h>

#include <QConicalGradient>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

LoadingControle::LoadingControle(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::WindowStaysOnTopHint);
    m_text = LTranslater::getTranstext(11);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &LoadingControle::tick);
    m_timer->start(3);
    m_cancelBtn = new QPushButton(LTranslater::getTranstext(7), this);
    m_cancelBtn->setObjectName(QStringLiteral("redFlatteningBtn"));
    connect(m_cancelBtn, &QPushButton::clicked, this, &LoadingControle::SigCancel);
    m_cancelBtn->hide();
}

void LoadingControle::tick()
{
    m_angle += 1;
    if (m_angle > 360) m_angle = 0;
    update();
}

void LoadingControle::setText(const QString& text)
{
    m_text = text;
    update();
}

void LoadingControle::setRadio(int radius)
{
    m_radius = radius;
    update();
}

void LoadingControle::HideQbtn() { m_cancelBtn->hide(); }

void LoadingControle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cancelBtn->setFixedWidth(120);
    m_cancelBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_cancelBtn->move((width() - m_cancelBtn->width()) / 2, height() - m_cancelBtn->height() - 20);
}

void LoadingControle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    const int r = m_radius;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRect(0, 0, w - 1, h - 1), 5, 5);

    if (!m_text.trimmed().isEmpty()) {
        QFont font;
        font.setFixedPitch(true);
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, h / 2 - r - 20, w, QFontMetrics(font).height()), Qt::AlignCenter, m_text);
    }

    const QPointF centre(w / 2.0, h / 2.0);
    p.translate(centre);
    p.rotate(m_angle);
    p.translate(-centre);
    QConicalGradient gradient(centre, 90);
    gradient.setColorAt(0, QColor(253, 178, 23, 255));
    gradient.setColorAt(0.2, QColor(228, 120, 19, 255));
    gradient.setColorAt(0.4, QColor(188, 89, 23, 255));
    gradient.setColorAt(0.6, QColor(147, 79, 34, 255));
    gradient.setColorAt(0.8, QColor(56, 54, 56, 100));
    gradient.setColorAt(1, QColor(47, 51, 59, 0));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(gradient), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawEllipse(centre, r, r);
}
