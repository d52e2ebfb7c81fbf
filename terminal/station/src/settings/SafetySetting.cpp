#include "SafetySetting.h"

#include "SettingSection.h"
#include "WebPageOpener.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QUrl>

SafetySetting::SafetySetting(QWidget* parent) : QWidget(parent), m_rate(ScreensDpi::getInstance().getRealRate())
{
    const bool large = m_rate >= 1.5;
    m_largeFont.setPixelSize(large ? 18 : 14);
    m_smallFont.setPixelSize(large ? 14 : 12);
    const QString size = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());

    m_lockAfter = new QRadioButton(LTranslater::getTranstext(225), this);
    m_neverLock = new QRadioButton(LTranslater::getTranstext(226), this);
    m_lockAfter->setObjectName(QStringLiteral("trade"));
    m_neverLock->setObjectName(QStringLiteral("trade"));

    m_minutes = new QLineEdit(this);
    m_minutes->setObjectName(QStringLiteral("lockEdit"));
    m_minutes->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[1-9][0-9]{0,3}$")), m_minutes));
    m_minutes->installEventFilter(new ShieldSpritKeyFilter(m_minutes));
    m_minutes->setFixedSize(static_cast<int>(m_rate * 100), static_cast<int>(m_rate * 24));

    for (QWidget* w : {static_cast<QWidget*>(m_lockAfter), static_cast<QWidget*>(m_neverLock),
                       static_cast<QWidget*>(m_minutes)})
        w->setStyleSheet(size);
    m_lockAfter->adjustSize();
    m_neverLock->adjustSize();

    m_passwordLink = new LableButton(this);
    m_passwordLink->setObjectName(QStringLiteral("LabelBtn"));
    m_passwordLink->setCursor(Qt::ArrowCursor);
    m_passwordLink->setFont(m_smallFont);
    m_passwordLink->setText(LTranslater::getTranstext(227));
    m_passwordLink->adjustSize();
    connect(m_passwordLink, &QPushButton::clicked, this, &SafetySetting::ShowAlterPassword);

    m_hint = new QLabel(LTranslater::getTranstext(228), this);
    m_hint->setStyleSheet(QStringLiteral("font-size:%0px;").arg(m_smallFont.pixelSize()));
    m_hint->adjustSize();

    const int minutes = SystemSingleton::getInstance()->getTradingLockTime();
    if (minutes < 0) {
        m_neverLock->setChecked(true);
        m_minutes->clear();
        m_minutes->setEnabled(false);
    } else {
        m_lockAfter->setChecked(true);
        m_minutes->setEnabled(true);
        m_minutes->setText(QString::number(minutes));
    }
    // Exclusive buttons: a click, also one made by code, leaves the clicked state chosen.
    connect(m_lockAfter, &QRadioButton::clicked, this, &SafetySetting::chooseLockAfter);
    connect(m_neverLock, &QRadioButton::clicked, this, &SafetySetting::chooseNeverLock);
}

int SafetySetting::lockMinutes() const
{
    const QString text = m_minutes->text();
    if (text.isEmpty()) return -1;
    bool ok = false;
    const int minutes = text.toInt(&ok);
    return ok && minutes > 0 ? minutes : -1;
}

void SafetySetting::chooseLockAfter()
{
    m_lockAfter->setChecked(true);
    m_minutes->setEnabled(true);
    m_minutes->setFocus();
}

void SafetySetting::chooseNeverLock()
{
    m_neverLock->setChecked(true);
    m_minutes->clear();
    m_minutes->setEnabled(false);
}

void SafetySetting::ShowAlterPassword()
{
    // The settings window stays open, so that nothing typed there is lost; the address comes
    // from the downloaded configuration, and only a web page is opened.
    WebPageOpener::openOrTell(QUrl(SystemSingleton::getInstance()->getforgetPwdurl()), window());
}

void SafetySetting::setTitleColor(const QColor& colour)
{
    m_titleColor = colour;
    update();
}

void SafetySetting::setHintColor(const QColor& colour)
{
    m_hintColor = colour;
    update();
}

void SafetySetting::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int gap = static_cast<int>(5 * m_rate);
    m_lockAfter->move(35, 60);
    const int fieldY = static_cast<int>(60 + m_lockAfter->height() + 5 * m_rate);
    m_minutes->move(40, fieldY);
    const int neverY = static_cast<int>(fieldY + m_minutes->height() + 5 * m_rate);
    m_neverLock->move(35, neverY);
    // The password section's title goes between the never-lock button and the link, so the
    // link and its hint sit below the title instead of under it.
    m_passwordTop = static_cast<int>(neverY + m_neverLock->height() + 15 * m_rate);
    const int linkY = static_cast<int>(m_passwordTop + QFontMetrics(m_largeFont).height() + 10 * m_rate);
    m_passwordLink->move(35, linkY);
    m_passwordLink->show();
    m_hint->move(35, linkY + m_passwordLink->height() + gap);
    m_hint->show();
}

void SafetySetting::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor section(66, 139, 249);
    SettingSection::draw(painter, m_largeFont, section, m_titleColor, LTranslater::getTranstext(230),
                         SettingSection::firstTop);

    const QString unit = QStringLiteral(" ") + LTranslater::getTranstext(229);
    const QFontMetrics small(m_smallFont);
    painter.setFont(m_smallFont);
    painter.setPen(m_hintColor);
    const QRect field = m_minutes->geometry();
    painter.drawText(QRect(field.right() + 1, field.top(), small.horizontalAdvance(unit) + 2, field.height()),
                     Qt::AlignLeft | Qt::AlignTop, unit);

    SettingSection::draw(painter, m_largeFont, section, m_titleColor, LTranslater::getTranstext(231), m_passwordTop);
}
