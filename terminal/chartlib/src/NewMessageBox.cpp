#include <SarvikChartLib/NewMessageBox.h>

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

NewMessageBox::NewMessageBox(const QString& title, int fontSize, QWidget* parent)
    : BaseDialog(parent), m_titlePx(fontSize + 2)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setTitleColor(m_titleColor);
    setTitle(title, Qt::AlignLeft | Qt::AlignVCenter);
    m_font.setPixelSize(fontSize);
}

void NewMessageBox::SetText(const QStringList& paragraphs)
{
    m_paragraphs = paragraphs;
    const QFontMetrics fm(m_font);
    const QString sample = LTranslater::lg == LTranslater::English ? QStringLiteral("a") : QStringLiteral("买");
    const int width = FONTNUM * fm.horizontalAdvance(sample) + 2 * m_left;
    int height = titltHigh + 2 * m_top;
    for (const QString& p : paragraphs) height += (p.size() + FONTNUM - 1) / FONTNUM * (fm.height() + m_lineGap);
    if (!paragraphs.isEmpty()) height += (paragraphs.size() - 1) * 10;
    setFixedSize(width, height);
}

void NewMessageBox::setMessageColor(const QColor& color)
{
    m_messageColor = color;
    update();
}

// The title label's own sheet outranks the skin's, so the skin's colour is written into it.
void NewMessageBox::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    SetTitleFontSize(QStringLiteral("font-size:%0px;color:%1").arg(m_titlePx).arg(color.name()));
}

void NewMessageBox::paintEvent(QPaintEvent* event)
{
    BaseDialog::paintEvent(event);
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_messageColor);
    const QFontMetrics fm(m_font);
    QRect line(m_left, titltHigh + m_top, width() - 2 * m_left, fm.height());
    for (const QString& para : qAsConst(m_paragraphs)) {
        for (int i = 0; i < para.size(); i += FONTNUM) {
            p.drawText(line, Qt::AlignLeft, para.mid(i, FONTNUM));
            line.translate(0, fm.height() + m_lineGap);
        }
        line.translate(0, 10);
    }
}
