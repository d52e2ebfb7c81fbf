#include "GoneOrdersNotice.h"

#include <SarvikChartLib/BaseDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTextGone = 9185;
constexpr int kTextOk = 12;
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
    auto* box = new BaseDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("goneOrdersNotice"));
    box->setTitle(title, Qt::AlignLeft | Qt::AlignVCenter);
    auto* content = new QWidget(box);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(15, 10, 15, 15);
    auto* list = new QPlainTextEdit(text, content);
    list->setObjectName(QStringLiteral("goneOrdersText"));
    list->setReadOnly(true);
    // In the colours of the terminal's notices, not a white edit field.
    list->setStyleSheet(QStringLiteral("QPlainTextEdit#goneOrdersText { font-size:%1px; color:#FFFFFF; "
                                       "background:transparent; border:1px solid #3A3D42; }")
                            .arg(ScreensDpi::getInstance().getFontsize()));
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(400, 180);
    layout->addWidget(list);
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
    // A short notice: the frame's default size would leave the list lost in it.
    box->setFixedSize(440, 290);
    box->show();
    ok->setFocus(Qt::OtherFocusReason);
    return box;
}
