#include "TypeCombox.h"

#include "AccountItem.h"

#include <SharedGlobals/LTranslater.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QV/Base/Common/WallClock.h>

TypeCombox::TypeCombox(QWidget* parent)
    : BaseStyleWidget(parent), nowMs([] { return QV::Base::Common::WallClock::nowMs(); }), m_head(new QWidget(this)),
      m_label(new QLabel(m_head)), m_hintIcon(new QLabel(m_head)), m_button(new QPushButton(m_head)),
      m_list(new QListWidget(this))
{
    m_hintIcon->setPixmap(QPixmap(QStringLiteral(":/Images/trade/pretrade_hint.png"))
                              .scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_hintIcon->setMouseTracking(true);
    m_hintIcon->hide();
    m_button->setObjectName(QStringLiteral("ComBtn"));
    m_list->setObjectName(QStringLiteral("typeCbox"));
    m_list->hide();
    m_list->installEventFilter(this);
    auto* head = new QHBoxLayout(m_head);
    head->setContentsMargins(5, 0, 1, 0);
    head->setSpacing(0);
    head->addWidget(m_label);
    head->addSpacing(4);
    head->addWidget(m_hintIcon);
    head->addStretch();
    head->addWidget(m_button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_head);
    layout->addWidget(m_list);
    connect(m_button, &QPushButton::clicked, this, &TypeCombox::onButtonClicked);
    m_label->setStyleSheet(QStringLiteral("font-size:%0px;color:#dbe2e8").arg(m_fontSize));
}

void TypeCombox::addKind(const QString& text, int kind, bool hint) { addKind(text, kind, hint, hint); }

void TypeCombox::addKind(const QString& text, int kind, bool hint, bool showHint)
{
    auto* item = new AccountItem(text, m_fontSize, hint);
    connect(item, &AccountItem::sigChanged, this, &TypeCombox::onItemChosen);
    auto* row = new QListWidgetItem(m_list);
    row->setSizeHint(QSize(0, item->height()));
    m_list->setItemWidget(row, item);
    const int index = m_list->count() - 1;
    m_items.insert(text, qMakePair(index, kind));
    if (m_label->text().isEmpty()) {
        m_label->setText(text);
        m_currentIndex = 0;
    }
    if (showHint && index == 0) m_hintIcon->show();
}

void TypeCombox::clearItems()
{
    m_list->clear();
    m_list->setFixedHeight(0);
    m_items.clear();
    m_label->clear();
    m_currentIndex = -1;
    m_hintIcon->hide();
    if (m_open) toggleList(false);
}

int TypeCombox::currentKind() const
{
    const auto it = m_items.constFind(m_label->text());
    return it == m_items.constEnd() ? 0 : it->second;
}

int TypeCombox::currentIndex() const
{
    const auto it = m_items.constFind(m_label->text());
    return it == m_items.constEnd() ? -1 : it->first;
}

QString TypeCombox::currentText() const { return m_label->text(); }

int TypeCombox::findText(const QString& text) const
{
    const auto it = m_items.constFind(text);
    return it == m_items.constEnd() ? -1 : it->first;
}

AccountItem* TypeCombox::itemWidget(int index) const
{
    QListWidgetItem* row = m_list->item(index);
    return row ? qobject_cast<AccountItem*>(m_list->itemWidget(row)) : nullptr;
}

void TypeCombox::showEntry(const QString& text, int index, bool hint)
{
    m_label->setText(text);
    m_currentIndex = index;
    m_hintIcon->setVisible(hint);
    emit sigTextChanged(text);
}

void TypeCombox::selectIndex(int index)
{
    AccountItem* item = itemWidget(index);
    if (!item || item->text() == m_label->text()) return;
    showEntry(item->text(), index, item->hasHint());
}

void TypeCombox::setCurrentText(const QString& text)
{
    const int index = findText(text);
    if (index < 0 || text == m_label->text()) return;
    AccountItem* item = itemWidget(index);
    showEntry(text, index, item && item->hasHint());
}

void TypeCombox::highlight(int index)
{
    for (int i = 0; i < m_list->count(); ++i)
        if (AccountItem* item = itemWidget(i)) item->setHovered(i == index);
    m_currentIndex = index;
}

void TypeCombox::toggleList(bool guardOff)
{
    if (m_open) {
        m_open = false;
        setFixedHeight(m_head->height());
        m_list->hide();
        return;
    }
    m_open = true;
    m_openTime = nowMs();
    m_noFocusGuard = guardOff;
    const int index = qMax(0, findText(m_label->text()));
    const int rows = m_list->count();
    AccountItem* item = itemWidget(index);
    // The list's frame takes its border off the rows: with it counted every kind shows whole,
    // with no scroll bar over the last one.
    const int listHeight = item ? item->height() * rows + 2 * m_list->frameWidth() : 0;
    if (m_list->height() != listHeight) m_list->setFixedHeight(listHeight);
    setFixedHeight(listHeight + m_head->height());
    if (item) highlight(index);
    m_list->setFocus();
    m_list->show();
    raise();
}

void TypeCombox::openList()
{
    m_open = false;
    toggleList(false);
}

void TypeCombox::closeList()
{
    m_open = true;
    toggleList(false);
}

void TypeCombox::onButtonClicked()
{
    if (!m_justClosed) toggleList(false);
}

void TypeCombox::onItemChosen(const QString& text, bool noHint)
{
    if (m_open) toggleList(false);
    if (text == m_label->text()) return;
    showEntry(text, findText(text), !noHint);
}

bool TypeCombox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (AccountItem* item = itemWidget(m_currentIndex)) onItemChosen(item->text(), !item->hasHint());
            } else if (key == Qt::Key_Up) {
                if (m_currentIndex >= 1) highlight(m_currentIndex - 1);
            } else if (key == Qt::Key_Down) {
                if (m_currentIndex + 1 < m_list->count()) highlight(m_currentIndex + 1);
            } else if (key == Qt::Key_Escape && m_open) {
                // Escape folds the list back and keeps the kind shown; it goes no further, so
                // the window the ticket lies in stays open.
                toggleList(false);
                highlight(qMax(0, findText(m_label->text())));
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_open) {
            const qint64 since = nowMs() - m_openTime;
            // The list takes the focus as it opens; a loss right after that is the opening itself.
            if (m_noFocusGuard || since < 0 || since > focusGuardMs) {
                toggleList(false);
                m_justClosed = true;
                QTimer::singleShot(reopenGuardMs, this, [this] { m_justClosed = false; });
            }
        }
    }
    return BaseStyleWidget::eventFilter(watched, event);
}

void TypeCombox::enterEvent(QEvent* event)
{
    if (m_hintIcon->isVisible())
        m_hintIcon->setToolTip(QStringLiteral("%1%2%3").arg(LTranslater::getTranstext(929), QStringLiteral(":"), m_hintText));
    BaseStyleWidget::enterEvent(event);
}

void TypeCombox::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    if (width() != m_head->width()) {
        m_head->resize(width(), m_head->height());
        m_button->setFixedSize(qMax(0, m_head->height() - 1), qMax(0, m_head->height() - 2));
        m_list->setFixedWidth(width());
    }
}

int TypeCombox::headHeight() const { return m_head->height(); }

void TypeCombox::setButtonEnabled(bool enabled) { m_button->setEnabled(enabled); }
bool TypeCombox::isButtonEnabled() const { return m_button->isEnabled(); }

void TypeCombox::setFontSize(int px)
{
    m_fontSize = px;
    m_label->setStyleSheet(QStringLiteral("font-size:%0px;color:#dbe2e8").arg(px));
    for (int i = 0; i < m_list->count(); ++i)
        if (AccountItem* item = itemWidget(i)) {
            item->setFontSize(px);
            m_list->item(i)->setSizeHint(QSize(0, item->height()));
        }
}

void TypeCombox::setHintText(const QString& text) { m_hintText = text; }

void TypeCombox::setHintVisible(bool hide)
{
    if (hide) {
        if (!m_hintIcon->isHidden()) m_hintIcon->hide();
    } else {
        m_hintIcon->show();
    }
}

bool TypeCombox::isHintShown() const { return !m_hintIcon->isHidden(); }
