#include <SarvikChartLib/MessageDialog.h>

#include <SarvikChartLib/LableButton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>
#include <QUrlQuery>

#include <cmath>

namespace {

struct PageSettings {
    QString openAccountHost = QStringLiteral("www.sarvik.com");
    QString riskHost = QStringLiteral("www.sarvik.com");
    QUrl openAccountUrl;
    std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
};

PageSettings& pages()
{
    static PageSettings s;
    return s;
}

QString buttonSheet(int px) { return QStringLiteral("font-size:%0px;").arg(px); }

} // namespace

void MessageDialog::setOpenAccountHost(const QString& host) { pages().openAccountHost = host; }
void MessageDialog::setRiskHost(const QString& host) { pages().riskHost = host; }
void MessageDialog::setOpenAccountUrl(const QUrl& url) { pages().openAccountUrl = url; }
void MessageDialog::setUrlOpener(std::function<bool(const QUrl&)> opener) { pages().opener = std::move(opener); }

QUrl MessageDialog::openAccountUrl()
{
    if (!pages().openAccountUrl.isEmpty()) return pages().openAccountUrl;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(pages().openAccountHost);
    url.setPath(QStringLiteral("/open"));
    return url;
}

QUrl MessageDialog::riskUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(pages().riskHost);
    url.setPath(QStringLiteral("/qa/three/328"));
    url.setQuery(QStringLiteral("islogin=false"));
    return url;
}

MessageDialog::MessageDialog(const QString& title, bool hideCheckBox, bool hideCancel, QWidget* parent)
    : BaseDialog(parent)
{
    setTitle(title, Qt::AlignLeft | Qt::AlignVCenter);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    m_centred = title == LTranslater::getTranstext(494);

    m_confirmBtn = new QPushButton(LTranslater::getTranstext(12), this);
    m_confirmBtn->setObjectName(QStringLiteral("systemBtn"));
    m_cancelBtn = new QPushButton(LTranslater::getTranstext(7), this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelButton"));
    m_checkBox = new QCheckBox(LTranslater::getTranstext(13), this);
    m_checkBox->setObjectName(QStringLiteral("setting"));
    if (hideCancel) m_cancelBtn->hide();
    if (hideCheckBox) m_checkBox->hide();
    m_confirmBtn->setFocus();
    m_confirmBtn->setDefault(true);

    connect(m_confirmBtn, &QPushButton::clicked, this, [this] {
        if (!m_checkBox->isHidden()) emit sigCheckedChanged(m_checkBox->isChecked());
        accept();
    });
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void MessageDialog::onClose() { reject(); }

// The risk question's own sheet outranks the skin's, so the message colour is written into it.
void MessageDialog::setMessageColor(const QColor& color)
{
    m_messageColor = color;
    if (m_question) {
        m_question->setStyleSheet(
            QStringLiteral("font-size:%0px;color:%1").arg(m_font.pixelSize()).arg(color.name()));
        m_question->adjustSize();
    }
    update();
}

void MessageDialog::SetBtnText(const QString& confirmText, const QString& cancelText)
{
    m_confirmBtn->setText(confirmText);
    m_cancelBtn->setText(cancelText);
}

void MessageDialog::SetSizeFont(const QString& text, int fontSize)
{
    if (m_centred)
        layoutCentred(text, fontSize);
    else
        layoutWrapped(text, fontSize);
}

void MessageDialog::layoutCentred(const QString& text, int fontSize)
{
    m_message = text;
    m_scale = ScreensDpi::getInstance().getRealRate();
    m_font.setPixelSize(fontSize + 6);
    m_confirmBtn->setStyleSheet(buttonSheet(fontSize + 2));
    m_cancelBtn->setStyleSheet(buttonSheet(fontSize + 2));
    const QSize button(int(116 * m_scale), int(32 * m_scale));
    m_confirmBtn->setFixedSize(button);
    m_cancelBtn->setFixedSize(button);
    setFixedSize(int(337 * m_scale), int(240 * m_scale));
}

void MessageDialog::layoutWrapped(const QString& text, int fontSize)
{
    m_runs.clear();
    m_font.setPixelSize(fontSize);
    m_confirmBtn->setStyleSheet(buttonSheet(fontSize));
    m_cancelBtn->setStyleSheet(buttonSheet(fontSize));
    const QFontMetrics fm(m_font);
    const int fh = fm.height();
    const QSize button(fm.horizontalAdvance(m_confirmBtn->text()) + 40, fh + 5);
    m_confirmBtn->setFixedSize(button);
    m_cancelBtn->setFixedSize(button);

    const int lineWidth = m_maxwidth - 2 * m_hmargin;
    int y = titltHigh + m_vmargin;
    // A run's box holds the line's exact advance: the rounded one can fall short of it, and
    // the painter would then break the last word onto a line the box does not show.
    const QFontMetricsF exact(m_font);
    auto addRun = [&](const QString& line) {
        m_runs.append({QRect(m_hmargin, y, int(std::ceil(exact.horizontalAdvance(line))) + 1, fh), line});
        y += fh + m_fontvmargin;
    };
    if (fm.horizontalAdvance(text) <= lineWidth) {
        m_runs.append({QRect(m_hmargin, y, fm.horizontalAdvance(text) + 1, fh), text});
        y += fh + m_fontvmargin;
    } else {
        // Lines break where the text allows (between words, between CJK characters), so an
        // order id or an English word is never split; only a word wider than the line is.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (int p = 0; p < paragraphs.size(); ++p) {
            const QString& paragraph = paragraphs.at(p);
            if (paragraph.isEmpty()) {
                if (p + 1 < paragraphs.size()) addRun(QString());
                continue;
            }
            QTextLayout layout(paragraph, m_font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(lineWidth);
                QString run = paragraph.mid(line.textStart(), line.textLength());
                while (!run.isEmpty() && run.back().isSpace()) run.chop(1);
                addRun(run);
            }
            layout.endLayout();
        }
    }
    setFixedSize(m_maxwidth, y + m_confirmBtn->height() + 30);
}

void MessageDialog::paintEvent(QPaintEvent* event)
{
    BaseDialog::paintEvent(event);
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_messageColor);
    if (m_centred) {
        const QFontMetrics fm(m_font);
        const int tw = fm.horizontalAdvance(m_message);
        const int y = int((height() - m_confirmBtn->height() - fm.height() - 25 * m_scale) / 2);
        p.drawText(QRect((width() - tw) / 2, y, tw, fm.height()), m_message, QTextOption());
    } else {
        for (const auto& run : qAsConst(m_runs)) p.drawText(run.first, run.second, QTextOption());
    }
}

void MessageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int W = width();
    const int H = height();
    const int cw = m_confirmBtn->width();
    const int ch = m_confirmBtn->height();
    const int kw = m_cancelBtn->width();
    if (m_centred) {
        const int r = int(H - ch - 25 * m_scale);
        m_confirmBtn->move(int(43 * m_scale), r);
        m_cancelBtn->move(int(W - kw - 43 * m_scale), r);
        if (!m_checkBox->isHidden())
            m_checkBox->move(int(43 * m_scale), int(r - m_checkBox->height() - 5 * m_scale));
        return;
    }
    const int row = H - ch - 15;
    if (m_checkBox->isHidden()) {
        if (!m_cancelBtn->isHidden()) {
            // Confirm left, cancel right, as in every other question of the terminal (the
            // order confirmations, the check-box variant): a trader's hand finds each where
            // it always is.
            m_confirmBtn->move((W - cw - kw - 20) / 2, row);
            m_cancelBtn->move(m_confirmBtn->x() + cw + 20, row);
        } else {
            m_confirmBtn->move((W - cw) / 2, row);
        }
    } else {
        m_confirmBtn->move(W - cw - kw - 40, row);
        if (!m_cancelBtn->isHidden()) m_cancelBtn->move(W - cw - 20, row);
        m_checkBox->move(20, H - ch - 20);
    }
}

void MessageDialog::SetBtnText()
{
    m_confirmBtn->hide();
    m_cancelBtn->hide();
    const int H = height();
    auto* open = new QPushButton(LTranslater::getTranstext(14), this);
    open->setObjectName(QStringLiteral("systemBtn"));
    open->setFixedSize(80, 30);
    open->move(20, H - 30 - 15);
    open->show();
    connect(open, &QPushButton::clicked, this, [this] {
        pages().opener(openAccountUrl());
        accept();
    });
    auto* reboot = new QPushButton(LTranslater::getTranstext(15), this);
    reboot->setObjectName(QStringLiteral("systemBtn"));
    reboot->setFixedSize(80, 30);
    reboot->move(width() - 80 - 20, H - 30 - 15);
    reboot->show();
    connect(reboot, &QPushButton::clicked, this, &MessageDialog::SigReboot);
}

void MessageDialog::setAnPan()
{
    auto* link = new LableButton(this);
    link->setObjectName(QStringLiteral("blueLableBtn"));
    link->setText(QStringLiteral("点此了解风险详情"));
    link->adjustSize();
    connect(link, &QPushButton::clicked, this, [] { pages().opener(riskUrl()); });

    auto* question = new QLabel(QStringLiteral("您确认已了解并接受该风险提示？"), this);
    m_question = question;
    ensurePolished(); // the skin's message colour, before the label takes it
    setMessageColor(m_messageColor);

    const int newHeight = height() + question->height() + link->height() + 5;
    setFixedHeight(newHeight);
    const int ch = m_confirmBtn->height();
    question->move(20, newHeight - question->height() - ch - 20);
    link->move(20, newHeight - link->height() - question->height() - ch - 24);
    link->show();
    question->show();
}

int showInfo(const QString& title, const QString& text, int fontSize, bool hideCheckBox, bool hideCancel,
             QWidget* parent)
{
    auto* dialog = new MessageDialog(title, hideCheckBox, hideCancel, parent);
    dialog->SetSizeFont(text, fontSize);
    return dialog->exec();
}
