#include <SarvikLoglinDilog/Statement.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

QString Statement::termsText()
{
    const QString indent = QStringLiteral("       ");
    return indent +
           QStringLiteral("Halvard Finance is a market data and trading terminal made by Halvard Software for the "
                          "clients of Northgate Securities. By using this test version you accept the following terms.") +
           QStringLiteral("\n\n") + indent +
           QStringLiteral("1. This is a test version. Quotes, charts and account figures shown in it may be delayed, "
                          "incomplete or wrong, and must not be the only basis of an investment decision.\n") +
           indent +
           QStringLiteral("2. Orders entered in this version are sent to the broker as real orders. You are "
                          "responsible for checking every order before you confirm it.\n") +
           indent +
           QStringLiteral("3. Keep your login and trade passwords secret. Anyone who uses them is treated as you; "
                          "lock or close the terminal when you leave your computer.\n") +
           indent +
           QStringLiteral("4. The terminal records technical logs and crash reports to improve the product; they do "
                          "not contain your passwords.\n") +
           indent +
           QStringLiteral("5. The maker and the broker may change or end this test at any time and are not liable "
                          "for losses caused by faults of the test version.");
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
