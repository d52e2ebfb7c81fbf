#include <SarvikLoglinDilog/LoginSettingWidget.h>

#include <SarvikLoglinDilog/LinkComboboxItem.h>
#include <SarvikLoglinDilog/SettingController.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/communication/LinkModelCache.h>
#include <SarvikChartLib/ComboBoxMouseLeftButtonDownFilter.h>
#include <SarvikChartLib/LabelComboBox.h>
#include <SharedGlobals/LTranslater.h>

#include "Texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QThread>

LoginSettingWidget::LoginSettingWidget(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(360);
    m_title = new QLabel(tr_(42), this);
    m_title->setObjectName(QStringLiteral("loginTitleLb"));
    m_title->setStyleSheet(QStringLiteral("font-size:%1px").arg(24));
    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("loginclosebtn"));
    m_closeBtn->setFixedSize(15, 15);
    m_closeBtn->setCursor(Qt::PointingHandCursor);
    m_closeBtn->setAutoDefault(false);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_okBtn = new QPushButton(tr_(12), this);
    m_okBtn->setObjectName(QStringLiteral("loginButton"));
    m_okBtn->setEnabled(false);
    m_cancelBtn = new QPushButton(tr_(7), this);
    m_cancelBtn->setObjectName(QStringLiteral("loginButton"));
    m_combo = new LabelComboBox(this);
    m_combo->setObjectName(QStringLiteral("logincbx"));
    m_combo->setEditable(true);
    // Enter in its field is the page's OK, never a new line made of the typed text.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setLabelText(tr_(43) + QStringLiteral(":"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_combo, m_okBtn, m_cancelBtn})
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(30, 30, 30, 30);
    grid->setVerticalSpacing(60);
    grid->setHorizontalSpacing(30);
    grid->addWidget(m_title, 0, 0, 1, 4);
    grid->addWidget(m_combo, 1, 0, 1, 4);
    grid->addItem(new QSpacerItem(10, 100, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    grid->addWidget(m_okBtn, 3, 1);
    grid->addWidget(m_cancelBtn, 3, 2);

    m_filter = new ComboBoxMouseLeftButtonDownFilter(this);
    m_combo->lineEdit()->installEventFilter(m_filter);
    connect(m_filter, &ComboBoxMouseLeftButtonDownFilter::mouseLeftButtongDown, this, &LoginSettingWidget::openFromField);

    m_controller = new SettingController();
    m_thread = new QThread(this);
    connect(m_closeBtn, &QPushButton::clicked, this, &LoginSettingWidget::sendClose);
    connect(m_okBtn, &QPushButton::clicked, this, &LoginSettingWidget::onOk);
    // An editable combo box keeps Enter to itself: its field hands it to OK (which waits for
    // the line list like a click does).
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, m_okBtn, &QPushButton::click);
    connect(m_cancelBtn, &QPushButton::clicked, this, &LoginSettingWidget::onCancel);
    connect(m_controller, &SettingController::fileDownComplate, this, &LoginSettingWidget::onFilled,
            Qt::QueuedConnection);
    connect(this, &LoginSettingWidget::sendLoadFile, m_controller, &SettingController::loadFile, Qt::QueuedConnection);
    if (LinkModelCache* cache = LocalMemoryCache::getInstance()->getLinkCache())
        connect(cache, &LinkModelCache::linkChanged, this, &LoginSettingWidget::onLinkChanged, Qt::QueuedConnection);
    m_controller->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    emit sendLoadFile();
}

LoginSettingWidget::~LoginSettingWidget()
{
    m_thread->quit();
    m_thread->wait();
    delete m_controller;
}

void LoginSettingWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_closeBtn->move(width() - m_closeBtn->width() - 10, 10);
    m_closeBtn->raise();
}

void LoginSettingWidget::openFromField()
{
    m_combo->showPopup();
    // Opened by the combo's own arrow, the popup lets the opening click's release pass; opened
    // from the field it would take that release (which arrives while it holds the mouse) for a
    // click outside and close at once, so the list took two clicks.
    QWidget* popup = m_combo->view() ? m_combo->view()->parentWidget() : nullptr;
    if (!popup || !popup->isVisible()) return;
    popup->removeEventFilter(this);
    popup->installEventFilter(this);
    m_openedByPress = true;
}

bool LoginSettingWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QWidget* popup = m_combo->view() ? m_combo->view()->parentWidget() : nullptr;
    if (watched == popup && m_openedByPress) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Only the release that lands outside the rows comes here; on a row it chooses.
            m_openedByPress = false;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            m_openedByPress = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString LoginSettingWidget::storedLinkName() const
{
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    return app.value(QStringLiteral("User/LinkName"), QString()).toString();
}

void LoginSettingWidget::addRows(const QVector<LinkModel>& lines, bool fallbackToFirst)
{
    m_list->clear();
    bool matched = false;
    for (LinkModel line : lines) {
        auto* row = new LinkComboboxItem();
        row->setTexts(LTranslater::lg == 1 ? line.getLinekNameEn() : line.getLinekName(), line.getLineIP(),
                      line.getDisplayState(), line.getLinekName());
        connect(row, &LinkComboboxItem::showTest, this, &LoginSettingWidget::onPick);
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, 30));
        m_list->setItemWidget(item, row);
        if (line.getLinekName() == m_currentLinkName) {
            m_combo->setEditText(line.getLineIP());
            matched = true;
        }
    }
    if (fallbackToFirst && !matched && !lines.isEmpty()) {
        LinkModel first = lines.first();
        m_combo->setEditText(first.getLineIP());
        m_currentLinkName = first.getLinekName();
    }
}

void LoginSettingWidget::onFilled(bool)
{
    // The list shows whatever the worker stored, fresh or restored from the last good copy.
    m_currentLinkName = storedLinkName();
    m_okBtn->setEnabled(true);
    if (!m_list) {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("linkSelectLsv"));
        m_combo->setModel(m_list->model());
        m_combo->setView(m_list);
    }
    addRows(SystemSingleton::getInstance()->getLinkList(), true);
    SystemSingleton::getInstance()->setCurrentLinkName(m_currentLinkName);
    emit sigFileCommplate();
}

void LoginSettingWidget::onPick(const QString& name, const QString& address)
{
    m_combo->setEditText(address);
    m_combo->hidePopup();
    m_currentLinkName = name;
}

void LoginSettingWidget::onOk()
{
    SystemSingleton::getInstance()->setQuoteServer(m_currentLinkName);
    emit sendOkOrCancal();
}

void LoginSettingWidget::onCancel()
{
    m_currentLinkName = storedLinkName();
    bool matched = false;
    QVector<LinkModel> lines = SystemSingleton::getInstance()->getLinkList();
    for (LinkModel& line : lines) {
        if (line.getLinekName() == m_currentLinkName) {
            m_combo->setEditText(line.getLineIP());
            matched = true;
            break;
        }
    }
    if (!matched && !lines.isEmpty()) {
        m_combo->setEditText(lines.first().getLineIP());
        m_currentLinkName = lines.first().getLinekName();
    }
    emit sendOkOrCancal();
}

void LoginSettingWidget::onLinkChanged(QVector<LinkModel> lines)
{
    if (!m_list) return;
    addRows(lines, false);
}
