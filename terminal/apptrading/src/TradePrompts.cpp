#include "TradePrompts.h"

#include <SarvikAppTrading/TradeMessage.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QVector>

#include <memory>

QPoint TradePrompts::s_lastPosition;

namespace {

const char* const kKinds[] = {"HK", "US", "AP"};
constexpr int kCancelTitle = 440;

QVector<QPointer<QDialog>>& openBoxes()
{
    static QVector<QPointer<QDialog>> boxes;
    return boxes;
}

void storeFlag(ReadLocalDataBase::DataName name, bool check)
{
    ReadLocalDataBase::GetInstance()->WriteLocalData(name, check ? 1 : 0);
}

} // namespace

int TradePrompts::execQuestion(QDialog& box)
{
    QPointer<QDialog> held(&box);
    openBoxes().append(held);
    const int result = box.exec();
    openBoxes().removeAll(held);
    openBoxes().removeAll(QPointer<QDialog>());
    return result;
}

bool TradePrompts::askRepeat(const QString& title, const QString& text, QWidget* parent)
{
    // On the stack: the box must not delete itself when closed.
    MessageDialog box(title, true, false, parent);
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    box.SetBtnText(LTranslater::getTranstext(961), LTranslater::getTranstext(7));
    box.SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
    return execQuestion(box) == 1;
}

void TradePrompts::closeOpenQuestions()
{
    // A copy: a box closed here leaves the list when its exec returns.
    const QVector<QPointer<QDialog>> boxes = openBoxes();
    for (const QPointer<QDialog>& box : boxes)
        if (box && box->isVisible()) box->reject();
}

int TradePrompts::DataBase(DataName name, const QString& title, const QString& text, bool hideCancel, QWidget* parent)
{
    auto* dialog = new MessageDialog(title, false, hideCancel, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &MessageDialog::sigCheckedChanged, dialog, [name](bool check) { storeFlag(name, check); });
    dialog->SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
    return execQuestion(*dialog);
}

int TradePrompts::DataBase(DataName name, const QString& title, const QPoint& point, QList<QString>& lines)
{
    auto dialog = std::make_unique<TradeMessage>(title);
    dialog->SetPaintValue(lines, 0);
    if (dialog->windowTitle() != LTranslater::getTranstext(kCancelTitle))
        dialog->move(s_lastPosition.isNull() ? point : s_lastPosition);
    QObject::connect(dialog.get(), &TradeMessage::SigCheck, dialog.get(), [name](bool value) { storeFlag(name, value); });
    const int result = execQuestion(*dialog);
    s_lastPosition = dialog->pos();
    return result;
}

int TradePrompts::DataBaseNew(DataName name, const QString& title, const QPoint& point, QList<QString>& lines, int kind)
{
    auto dialog = std::make_unique<TradeMessage>(title);
    dialog->SetPaintValue(lines, kind);
    if (dialog->windowTitle() != LTranslater::getTranstext(kCancelTitle)) dialog->move(point);
    QObject::connect(dialog.get(), &TradeMessage::SigCheck, dialog.get(), [name](bool value) { storeFlag(name, value); });
    return execQuestion(*dialog);
}

QString TradePrompts::warningText(const QString& kind)
{
    if (kind.contains(QLatin1String("HK")))
        return QStringLiteral("   竞价单是指无指定委托价格的订单类型（类似市价单），您提交该类型的委托订单后，订单将可能以任何价格成交，"
                              "尤其是当市场快速变动时，或对于交易不活跃的股票，竞价单成交可能会以较高或者较低价格执行，存在一定风险。"
                              "\n   您确认已了解该风险并提交订单？");
    if (kind.contains(QLatin1String("US")))
        return QStringLiteral("   市价单是指无指定委托价格的订单类型，您提交该类型的委托订单后，订单可能以任何价格成交，尤其是当市场快速变动时，"
                              "或对于交易不活跃的股票，市价单成交可能会以较高或者较低价格执行，存在一定风险。"
                              "\n   您确认已了解该风险并提交订单？");
    if (kind.contains(QLatin1String("AP")))
        return QStringLiteral("   暗盘交易属于新股上市前的场外交易，存在一定风险。场外交易市场不受交易所监管，亦不获投资者赔偿基金保障。"
                              "同时还会存在各种交易执行失败以及无法交付证券的风险。");
    return QString();
}

bool TradePrompts::TradeCue(const QString& kind, QWidget* parent)
{
    return TradeCue(kind, parent, SettingSingleton::getInstance()->getCurrentUserIni());
}

bool TradePrompts::TradeCue(const QString& kind, QWidget* parent, const QString& userIni)
{
    bool accepted = false;
    if (!userIni.isEmpty()) {
        QSettings ini(userIni, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("TradeHkUs"));
        for (const char* k : kKinds) {
            const QString key = QLatin1String(k);
            if (kind.contains(key) && ini.contains(key)) {
                accepted = ini.value(key).toBool();
                break;
            }
        }
        ini.endGroup();
    }
    if (accepted) return true;

    auto* dialog = new MessageDialog(QStringLiteral("风险提示"), true, false, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetSizeFont(warningText(kind), ScreensDpi::getInstance().getFontsize());
    if (kind.contains(QLatin1String("AP"))) dialog->setAnPan();
    if (execQuestion(*dialog) != 1) return false;
    if (!userIni.isEmpty()) {
        QSettings ini(userIni, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("TradeHkUs"));
        ini.setValue(kind, true);
        ini.endGroup();
    }
    return true;
}
