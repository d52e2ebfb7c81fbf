#include "BindDialog.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

QString bindText(int n) { return LTranslater::getTranstext(n); }

} // namespace

QString BindDialog::webRefusalText(const QString& message, const QString& code)
{
    // The web session has ended (the server was restarted or dropped it): the server's words
    // would not say what to do, and only a new login to the terminal renews the session.
    if (code.trimmed() == QLatin1String("1003")) return bindText(kTextSessionEnded);
    if (!message.trimmed().isEmpty()) return message;
    bool number = false;
    const int id = code.trimmed().toInt(&number);
    const QString known = number ? LTranslater::errorMsg(id) : QString();
    if (!known.trimmed().isEmpty()) return known;
    return bindText(9660).arg(code.trimmed().isEmpty() ? QStringLiteral("--") : code.trimmed().left(16));
}

QString BindDialog::transportFailureText(const QString& transport)
{
    // 28: the operation timed out; 60: the peer's certificate failed its check (libcurl), which
    // no retry mends.
    const QString why = transport.trimmed();
    if (why == QLatin1String("28")) return bindText(kTextNoAnswerInTime);
    if (why == QLatin1String("60")) return bindText(kTextIdentityUnverified);
    // 7: refused; 52, 55, 56: nothing came back, or the connection was cut. The network
    // carried the call: it is the server that is not reachable.
    if (why == QLatin1String("7") || why == QLatin1String("52") || why == QLatin1String("55") ||
        why == QLatin1String("56"))
        return bindText(kTextServerUnreachable);
    return bindText(525);
}

BindDialog::BindDialog(QWidget* parent)
    : BaseDialog(parent), m_bindButton(new QPushButton(bindText(590), this)),
      m_codeButton(new QPushButton(bindText(21))), m_codeEdit(new QLineEdit(this)), m_timer(new QTimer(this))
{
    inform = [this](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, this);
    };
    const double rate = ScreensDpi::getInstance().getRealRate();
    const int f = ScreensDpi::getInstance().getFontsize();
    m_bindButton->setStyleSheet(QStringLiteral("font-size:%1px").arg(f));
    SetTitleFontSize(QStringLiteral("font-size:%0px;color:#d8dfeb").arg(f + 2));
    setWindowTitle(bindText(589));
    setTitle(bindText(589), Qt::AlignLeft | Qt::AlignVCenter);
    m_bindButton->setObjectName(QStringLiteral("sellButton"));
    m_codeEdit->setObjectName(QStringLiteral("numEdit"));
    m_codeEdit->installEventFilter(new ShieldSpritKeyFilter(m_codeEdit));
    m_codeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_codeButton->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_codeEdit);
    row->setContentsMargins(1, 1, 1, 1);
    row->addStretch();
    row->addWidget(m_codeButton);
    int height = 0;
    if (rate < 1.5) {
        m_font.setPixelSize(12);
        m_codeButton->setObjectName(QStringLiteral("verifyBtn"));
        m_codeEdit->setFixedSize(160, 24);
        height = 250;
    } else {
        m_font.setPixelSize(16);
        m_codeButton->setObjectName(QStringLiteral("verifyBtnB"));
        m_codeEdit->setFixedSize(200, 30);
        height = 280;
    }
    m_codeEdit->setFont(m_font);
    m_codeButton->setFixedSize(m_codeEdit->width() / 2 - 10, m_codeEdit->height() - 2);
    m_bindButton->setFixedSize(m_codeEdit->width(), m_codeEdit->height() + 5);
    // The code row sits below the painted rows and right of its prompt (text 597), so that
    // neither the rows nor the prompt are drawn under the edit, whatever the texts' widths.
    const QFontMetrics fm(m_font);
    const int w4 = fm.horizontalAdvance(QStringLiteral("根据港监"));
    const int editX = m_margin + std::max(w4, fm.horizontalAdvance(bindText(597))) + 10;
    const int rowsBottom = titltHigh + 4 * fm.height() + 60 + fm.descent();
    height = std::max(height, rowsBottom + 10 + m_codeEdit->height() + 10 + m_bindButton->height() + 20);
    setFixedSize(std::max(fm.horizontalAdvance(bindText(591)) + 2 * m_margin, editX + m_codeEdit->width() + m_margin),
                 height);
    m_bindButton->move(editX, this->height() - m_bindButton->height() - 20);
    m_codeEdit->move(editX, m_bindButton->y() - m_codeEdit->height() - 10);
    m_codeEdit->setFocus();
    connect(m_timer, &QTimer::timeout, this, &BindDialog::countdownStep);
    // Enter in the code field binds; the code button inside the field is pressed, not entered.
    m_bindButton->setDefault(true);
    m_codeButton->setAutoDefault(false);
    connect(m_codeButton, &QPushButton::clicked, this, &BindDialog::onCodeClicked);
    connect(m_bindButton, &QPushButton::clicked, this, &BindDialog::onBindClicked);
}

void BindDialog::onCodeClicked()
{
    const auto* system = SystemSingleton::getInstance();
    const QString country = system->getUserInfo().user_info.area_country_code;
    QString area;
    for (const auto& entry : system->getAreaInfoList())
        if (entry.area_country_code == country) {
            area = entry.area_id;
            break;
        }
    emit SigSms(m_userName, area);
}

void BindDialog::onBindClicked()
{
    if (m_codeEdit->text().isEmpty()) {
        inform(bindText(394), bindText(23));
        return;
    }
    emit SigBind(m_account.trimmed(), m_tradeSystemId, m_userName, m_codeEdit->text());
}

void BindDialog::startCountdown(int seconds)
{
    m_countdown = seconds;
    m_codeButton->setEnabled(false);
    m_timer->start(1000);
}

void BindDialog::countdownStep()
{
    m_codeButton->setText(QString::number(m_countdown) + QStringLiteral("s"));
    --m_countdown;
    if (m_countdown < 0) {
        m_codeButton->setText(bindText(21));
        m_codeButton->setEnabled(true);
        m_timer->stop();
    }
}

void BindDialog::onSmsResult(const QVector<QString>& answer)
{
    if (answer.size() < 4 || answer.at(0) != QLatin1String("0")) {
        inform(bindText(593), transportFailureText(answer.value(0)));
        return;
    }
    if (answer.at(1) == QLatin1String("0")) {
        startCountdown(60);
        return;
    }
    inform(bindText(394), !answer.at(2).isEmpty()
                              ? answer.at(2)
                              : bindText(592) + bindText(556) + QStringLiteral(":") + answer.at(1));
    startCountdown(5);
}

void BindDialog::onBindResult(const QVector<QString>& answer)
{
    if (answer.size() < 4 || answer.at(0) != QLatin1String("0")) {
        inform(bindText(593), transportFailureText(answer.value(0)));
        return;
    }
    if (answer.at(1) == QLatin1String("0")) {
        accept();
        return;
    }
    m_countdown = 5;
    inform(bindText(394), webRefusalText(answer.at(2), answer.at(1)));
    m_codeEdit->clear();
    m_timer->start(1000);
}

QRect BindDialog::promptRect() const
{
    // On the code edit's row, left of it.
    const QFontMetrics fm(m_font);
    return QRect(m_margin, m_codeEdit->y(), fm.horizontalAdvance(bindText(597)), m_codeEdit->height());
}

void BindDialog::paintEvent(QPaintEvent* event)
{
    BaseDialog::paintEvent(event);
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(QPen(QColor(QStringLiteral("#B3B7BE")), 1));
    const int T = titltHigh;
    const int h = QFontMetrics(m_font).height();
    painter.drawText(m_margin, T + 20, bindText(591));
    painter.drawText(m_margin, T + h + 30, bindText(594));
    const int y = T + 2 * h + 40;
    painter.setPen(QColor(QStringLiteral("#000000")));
    painter.drawLine(m_margin, y, width() - m_margin, y);
    painter.setPen(QColor(QStringLiteral("#B3B7BE")));
    const QString account = bindText(595);
    painter.drawText(m_margin, y + 10 + h, account);
    const int valueX = m_margin + QFontMetrics(m_font).horizontalAdvance(account) + 10;
    painter.drawText(m_margin, y + 2 * h + 20, bindText(596));
    painter.drawText(promptRect(), Qt::AlignLeft | Qt::AlignVCenter, bindText(597));
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(valueX, y + 10 + h, m_account);
    painter.drawText(valueX, y + 2 * h + 20, m_userName);
}
