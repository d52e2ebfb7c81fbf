#include <SarvikChartLib/NewMessageBox.h>

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

NewMessageBox::NewMessageBox(const QString& title, int fontSize, QWidget* parent) : BaseDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleFontSize(QStringLiteral("font-size:%0px;color:#d8dfeb").arg(fontSize + 2));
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

void NewMessageBox::paintEvent(QPaintEvent* event)
{
    BaseDialog::paintEvent(event);
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(QColor(QStringLiteral("#B3B7BE")));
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
