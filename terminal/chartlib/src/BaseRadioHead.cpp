#include <SarvikChartLib/BaseRadioHead.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

BaseRadioHead::BaseRadioHead(int fontPixelSize, QWidget* parent) : QWidget(parent)
{
    m_font.setPixelSize(fontPixelSize);
    init();
}

BaseRadioHead::BaseRadioHead(QWidget* parent) : QWidget(parent)
{
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize() + 2);
    init();
}

void BaseRadioHead::init()
{
    setAttribute(Qt::WA_MouseTracking);
    m_radioImage = QPixmap(QStringLiteral(":/Images/radiobutton_unchecked.png"));
}

void BaseRadioHead::layoutRow(QVector<std::shared_ptr<paintrect>>& row, int y)
{
    const QFontMetrics fm(m_font);
    const int h = fm.height();
    int x = 0;
    for (auto& choice : row) {
        const int w = fm.horizontalAdvance(choice->text) + 2 * m_hspace + (m_withImage ? m_radioImage.width() : 0);
        choice->rect = QRect(QPoint(x, y), QPoint(x + w - 1, y + h + 2 * m_vspace - 1));
        x += w + m_hspace;
    }
}

void BaseRadioHead::fixSize()
{
    if (m_rows.isEmpty() || m_rows.first().isEmpty()) return;
    int width = 0;
    for (const auto& row : qAsConst(m_rows)) {
        int sum = 0;
        for (const auto& choice : row) sum += choice->rect.width() + m_hspace;
        width = std::max(width, sum);
    }
    setFixedSize(width, m_rows.first().first()->rect.height());
}

void BaseRadioHead::SetHeadLabels(const QVector<QStringList>& rows, bool withImage)
{
    m_withImage = withImage;
    const int step = QFontMetrics(m_font).height() + 2 * m_vspace + m_vspace;
    int y = 0;
    for (const QStringList& texts : rows) {
        QVector<std::shared_ptr<paintrect>> row;
        for (const QString& text : texts) {
            auto choice = std::make_shared<paintrect>();
            choice->text = text;
            row.append(choice);
        }
        layoutRow(row, y);
        for (const auto& choice : row)
            if (choice->rect.contains(0, 0)) m_checkedText = choice->text;
        m_rows.append(row);
        y += step;
    }
    fixSize();
}

void BaseRadioHead::ReSetSize(int fontPixelSize)
{
    m_font.setPixelSize(fontPixelSize);
    const int step = QFontMetrics(m_font).height() + 2 * m_vspace + m_vspace;
    int y = 0;
    for (auto& row : m_rows) {
        layoutRow(row, y);
        y += step;
    }
    fixSize();
    update();
}

void BaseRadioHead::GetSetting(int index)
{
    if (index == 0 || m_rows.isEmpty() || index < 0 || index >= m_rows.first().size()) return;
    m_checkedText = m_rows.first().at(index)->text;
    update();
}

int BaseRadioHead::SearchIndex()
{
    for (const auto& row : qAsConst(m_rows))
        for (int i = 0; i < row.size(); ++i)
            if (row.at(i)->text == m_checkedText) return i;
    return 0;
}

int BaseRadioHead::GetHeight() const
{
    if (m_rows.isEmpty() || m_rows.first().isEmpty()) return 0;
    return m_rows.first().first()->rect.height();
}

void BaseRadioHead::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    for (const auto& row : qAsConst(m_rows)) {
        for (const auto& choice : row) {
            if (choice->rect.contains(event->pos()) && choice->text != m_checkedText) {
                m_checkedText = choice->text;
                emit Sigchecked(m_checkedText);
                update();
                return;
            }
        }
    }
}

void BaseRadioHead::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    update();
}

void BaseRadioHead::leaveEvent(QEvent*) { update(); }

void BaseRadioHead::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    const QPixmap checkedImage(QStringLiteral(":/Images/radiobutton_checked.png"));
    for (const auto& row : qAsConst(m_rows)) {
        for (const auto& choice : row) {
            const bool checked = choice->text == m_checkedText;
            QRect textRect = choice->rect;
            if (m_withImage) {
                const QPixmap& img = checked ? checkedImage : m_radioImage;
                // The image sits in the left margin; the text centres in the rest.
                p.drawPixmap(textRect.left() + m_hspace / 2, textRect.center().y() - img.height() / 2, img);
                textRect.setLeft(textRect.left() + img.width() + m_hspace / 2);
            }
            if (checked) {
                // A light pill under the checked choice keeps its dark-blue text readable on
                // the dark panels.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(156, 195, 245));
                p.drawRoundedRect(QRectF(choice->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            }
            p.setPen(checked ? QColor(27, 64, 107) : QColor(QStringLiteral("#B3B7BE")));
            p.drawText(textRect, Qt::AlignCenter, choice->text);
        }
    }
}
