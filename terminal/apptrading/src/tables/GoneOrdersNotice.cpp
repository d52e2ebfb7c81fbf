#include "GoneOrdersNotice.h"

#include <SarvikChartLib/BaseDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTextGone = 9185;
constexpr int kTextOk = 12;

// The one notice on screen and what it says: the login-again line, the orders.
struct Shown {
    QPointer<BaseDialog> box;
    QString head;
    QString orders;
};

Shown& shownNotice()
{
    static Shown s;
    return s;
}

void fill(Shown& s)
{
    auto* head = s.box->findChild<QLabel*>(QStringLiteral("goneOrdersHead"));
    auto* list = s.box->findChild<QPlainTextEdit*>(QStringLiteral("goneOrdersText"));
    head->setText(s.head);
    head->setVisible(!s.head.isEmpty());
    if (list->toPlainText() != s.orders) list->setPlainText(s.orders);
    list->setVisible(!s.orders.isEmpty());
    // A short notice: the frame's default size would leave its lines lost in it.
    if (s.orders.isEmpty()) s.box->setFixedSize(440, 150);
    else s.box->setFixedSize(440, s.head.isEmpty() ? 290 : 330);
}

BaseDialog* openBox(const QString& title)
{
    Shown& s = shownNotice();
    if (s.box) {
        if (!title.isEmpty()) s.box->setTitle(title, Qt::AlignLeft | Qt::AlignVCenter);
        return s.box;
    }
    s.head.clear();
    s.orders.clear();
    auto* box = new BaseDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Told while the trader works on: the keyboard stays where it was.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setObjectName(QStringLiteral("goneOrdersNotice"));
    box->setTitle(title, Qt::AlignLeft | Qt::AlignVCenter);
    const int fontSize = ScreensDpi::getInstance().getFontsize();
    auto* content = new QWidget(box);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(15, 10, 15, 15);
    auto* head = new QLabel(content);
    head->setObjectName(QStringLiteral("goneOrdersHead"));
    head->setWordWrap(true);
    head->setStyleSheet(QStringLiteral("QLabel#goneOrdersHead { font-size:%1px; color:#FFFFFF; }").arg(fontSize));
    layout->addWidget(head);
    auto* list = new QPlainTextEdit(content);
    list->setObjectName(QStringLiteral("goneOrdersText"));
    list->setReadOnly(true);
    // In the colours of the terminal's notices, not a white edit field.
    list->setStyleSheet(QStringLiteral("QPlainTextEdit#goneOrdersText { font-size:%1px; color:#FFFFFF; "
                                       "background:transparent; border:1px solid #3A3D42; }")
                            .arg(fontSize));
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(400, 180);
    layout->addWidget(list);
    layout->addStretch();
    auto* ok = new QPushButton(LTranslater::getTranstext(kTextOk), content);
    ok->setObjectName(QStringLiteral("systemBtn"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    box->setContentWidget(content);
    s.box = box;
    return box;
}

} // namespace

QString GoneOrdersNotice::text(QList<TradeEntrustNodeData> gone, const QSet<QString>& ownIds,
                               const std::function<QString(const TradeEntrustNodeData&)>& name)
{
    std::stable_sort(gone.begin(), gone.end(), [&](const TradeEntrustNodeData& a, const TradeEntrustNodeData& b) {
        const bool ownA = ownIds.contains(a.orderId), ownB = ownIds.contains(b.orderId);
        if (ownA != ownB) return ownA;
        return a.insertTime > b.insertTime;
    });
    QStringList names;
    for (const TradeEntrustNodeData& d : gone) names << name(d);
    return LTranslater::getTranstext(kTextGone).arg(names.join(QStringLiteral(", ")));
}

QWidget* GoneOrdersNotice::open(const QString& title, const QString& text)
{
    BaseDialog* box = openBox(title);
    Shown& s = shownNotice();
    // Orders gone at a later list join those the notice already names.
    s.orders = s.orders.isEmpty() ? text : s.orders + QLatin1Char('\n') + text;
    fill(s);
    box->show();
    box->raise();
    return box;
}

QWidget* GoneOrdersNotice::tellLoggedInAgain(const QString& title, const QString& line)
{
    Shown& s = shownNotice();
    // The orders' notice keeps its own title; the login again is its first line.
    BaseDialog* box = openBox(s.box && !s.orders.isEmpty() ? QString() : title);
    if (s.head.isEmpty()) s.head = line;
    fill(s);
    box->show();
    return box;
}

QWidget* GoneOrdersNotice::shown()
{
    const Shown& s = shownNotice();
    return s.box && s.box->isVisible() ? s.box.data() : nullptr;
}
