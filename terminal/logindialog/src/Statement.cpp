#include <SarvikLoglinDilog/Statement.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace {
// The introduction, then the five terms, in the interface's language like the dialog's title.
constexpr int kTermsIntroText = 9880;
constexpr int kTermsCount = 5;
} // namespace

QString Statement::termsText()
{
    const QString indent = QStringLiteral("       ");
    QString text = indent + LTranslater::getTranstext(kTermsIntroText) + QStringLiteral("\n\n");
    for (int n = 1; n <= kTermsCount; ++n) {
        text += indent + LTranslater::getTranstext(kTermsIntroText + n);
        if (n < kTermsCount) text += QLatin1Char('\n');
    }
    return text;
}

Statement::Statement(QWidget* parent) : QWidget(parent)
{
    setFixedSize(750, 650);
    m_text = new QLabel(termsText(), this);
    m_text->setObjectName(QStringLiteral("vers"));
    m_text->setStyleSheet(QStringLiteral("font-size: 16px"));
    m_text->setAlignment(Qt::AlignJustify);
    m_text->setWordWrap(true);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("desctime"));
    m_countdown->setFixedSize(60, 50);
    m_countdown->setAlignment(Qt::AlignCenter);
    m_agree = new QPushButton(LTranslater::getTranstext(35), this);
    m_agree->setObjectName(QStringLiteral("passwd"));
    m_agree->setFixedSize(75, 30);
    m_agree->setEnabled(false);
    m_box = new QCheckBox(LTranslater::getTranstext(34), this);
    m_box->setObjectName(QStringLiteral("setting"));
    m_box->setEnabled(false);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(5, 10, 5, 20);
    grid->addWidget(m_text, 0, 0);
    auto* inner = new QGridLayout();
    inner->addWidget(m_box, 0, 0);
    inner->addWidget(m_agree, 1, 0);
    grid->addLayout(inner, 1, 0, Qt::AlignHCenter);

    connect(m_box, &QCheckBox::stateChanged, this, [this] { m_agree->setEnabled(m_box->isChecked()); });
    connect(m_agree, &QPushButton::clicked, this, &Statement::onAgree);
    connect(m_timer, &QTimer::timeout, this, &Statement::tick);
    m_timer->start();
}

void Statement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_countdown->move(width() / 2 + m_agree->width() / 2 + 30, height() - 70);
}

void Statement::tick()
{
    if (!m_timer->isActive() && m_remaining < 0) return;
    m_countdown->setText(QString::number(m_remaining));
    --m_remaining;
    if (m_remaining < 0) {
        m_box->setEnabled(true);
        m_countdown->clear();
        m_timer->stop();
        emit judgetime();
    }
}

void Statement::onAgree()
{
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    app.setValue(QStringLiteral("Statement/isStatement"), true);
    app.sync();
    emit rvbool();
}
