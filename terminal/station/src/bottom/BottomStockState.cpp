#include "bottom/BottomStockState.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

BottomStockState::BottomStockState(QWidget* parent) : QWidget(parent)
{
    static const char* const pictures[3] = {":/Images/ch.png", ":/Images/hk.png", ":/Images/us.png"};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        m_flags[i] = new QLabel(this);
        const QPixmap picture(QString::fromLatin1(pictures[i]));
        m_flags[i]->setPixmap(picture);
        m_flags[i]->setFixedWidth(picture.width());
        m_flags[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_texts[i] = new QLabel(this);
        m_texts[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(m_flags[i]);
        layout->addWidget(m_texts[i]);
    }
}

void BottomStockState::setStates(const QHash<int, QString>& states)
{
    QFont font = m_texts[0]->font();
    font.setPixelSize(static_cast<int>(ScreensDpi::getInstance().getNewRate() * 14));
    const QFontMetrics metrics(font);
    int total = 0;
    int hidden = 0;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const int market = it.key();
        if (market < 0 || market > 2) continue;
        if (it.value().isEmpty()) {
            m_flags[market]->hide();
            m_texts[market]->hide();
            ++hidden;
            continue;
        }
        m_flags[market]->show();
        m_texts[market]->show();
        m_texts[market]->setFont(font);
        m_texts[market]->setText(it.value());
        const int width = metrics.horizontalAdvance(it.value());
        m_texts[market]->setFixedWidth(width);
        total += width + m_flags[market]->width();
    }
    if (hidden == states.size()) {
        hide();
    } else {
        setFixedWidth(total + 45);
        show();
    }
}

void BottomStockState::paintEvent(QPaintEvent*) {}
