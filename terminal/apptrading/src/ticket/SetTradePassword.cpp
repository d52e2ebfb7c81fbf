#include "SetTradePassword.h"

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

QString pwdText(int n) { return LTranslater::getTranstext(n); }

QLabel* imageLabel(const QString& path)
{
    auto* label = new QLabel;
    const QPixmap image(path);
    label->setPixmap(image);
    label->setMaximumSize(image.size());
    label->setScaledContents(true);
    return label;
}

} // namespace

SetTradePassword::SetTradePassword(QWidget* parent)
    : BaseQWidget(parent), m_messageLabel(new QLabel), m_confirmButton(new QPushButton(pwdText(12))),
      m_passwordEdit(new QLineEdit), m_repeatEdit(new QLineEdit)
{
    setWindowFlags(windowFlags() | Qt::Window);
    if (m_titleBorder) m_titleBorder->setObjectName(QStringLiteral("appTradingTitleBd"));
    if (m_iconLabel) {
        const QPixmap icon(QStringLiteral(":/Images/trade/linelock.png"));
        m_iconLabel->setPixmap(icon);
        m_iconLabel->setMaximumSize(icon.size());
        m_iconLabel->setScaledContents(true);
    }
    if (m_titleLabel) m_titleLabel->setText(pwdText(524));

    m_messageLabel->setObjectName(QStringLiteral("redLabel"));
    m_confirmButton->setObjectName(QStringLiteral("sellButton"));
    m_passwordEdit->setPlaceholderText(pwdText(529));
    for (QLineEdit* e : {m_passwordEdit, m_repeatEdit}) {
        e->setObjectName(QStringLiteral("numEdit"));
        e->setEchoMode(QLineEdit::Password);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]+$")), e));
        e->installEventFilter(new ShieldSpritKeyFilter(e));
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_messageLabel->text().isEmpty()) m_messageLabel->clear();
        });
    }
    auto* intro = new QLabel(pwdText(527));
    auto* first = new QLabel(pwdText(528));
    auto* second = new QLabel(pwdText(544));
    for (QLabel* l : {intro, first, second}) l->setObjectName(QStringLiteral("whiteLabel"));
    auto* form = new QFormLayout;
    form->setSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->addRow(first, m_passwordEdit);
    form->addRow(second, m_repeatEdit);
    m_confirmButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_confirmButton->setMinimumHeight(30);
    connect(m_confirmButton, &QPushButton::clicked, this, &SetTradePassword::onConfirm);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 20, 20, 20);
    content->addWidget(imageLabel(QStringLiteral(":/Images/trade/tradepwd.png")), 0, Qt::AlignHCenter);
    content->addSpacing(10);
    content->addWidget(intro, 0, Qt::AlignHCenter);
    content->addSpacing(20);
    content->addLayout(form);
    content->addSpacing(5);
    content->addWidget(m_messageLabel);
    content->addSpacing(5);
    content->addWidget(m_confirmButton);
    if (m_vLayout) m_vLayout->addLayout(content);
    else setLayout(content);
}

SetTradePassword::~SetTradePassword()
{
    m_passwordEdit->clear();
    m_repeatEdit->clear();
}

QString SetTradePassword::messageText() const { return m_messageLabel->text().trimmed(); }

void SetTradePassword::showMessage(int text) { m_messageLabel->setText(QString(17, QLatin1Char(' ')) + pwdText(text)); }

void SetTradePassword::onConfirm()
{
    const QString password = m_passwordEdit->text();
    const QString repeat = m_repeatEdit->text();
    if (password.isEmpty()) return showMessage(530);
    if (repeat.isEmpty()) return showMessage(531);
    if (password != repeat) return showMessage(532);
    static const QRegExp lettersOnly(QStringLiteral("^[A-Za-z]+$"));
    static const QRegExp digitsOnly(QStringLiteral("^[0-9]+$"));
    if (lettersOnly.exactMatch(password)) return showMessage(533);
    if (digitsOnly.exactMatch(password)) return showMessage(534);
    // Handed over once; nothing of it stays in the window.
    m_passwordEdit->clear();
    m_repeatEdit->clear();
    emit sigSetPwd(password);
}

void SetTradePassword::closeEvent(QCloseEvent* event)
{
    m_passwordEdit->clear();
    m_repeatEdit->clear();
    BaseQWidget::closeEvent(event);
}
