#include "AppTableBaseWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QTextDocument>

namespace {
constexpr int kOptionKind = 0x20000;
constexpr int kNoDialog = -99999;
} // namespace

AppTableBaseWidget::AppTableBaseWidget(QWidget* parent) : QWidget(parent) {}

AppTableBaseWidget::~AppTableBaseWidget() = default;

void AppTableBaseWidget::reqTableData() {}

bool AppTableBaseWidget::checkTradeLock()
{
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) return false;
    emit sigUnLockTrade();
    return true;
}

QString AppTableBaseWidget::getCodeText(const QString& code, Market::Quote::Exchange exchange, int kind)
{
    if (kind == kOptionKind) return code;
    return code + QLatin1Char('.') + Utility::exchangeIntToShortName(exchange);
}

QString AppTableBaseWidget::resultText(int code, const QString& text)
{
    return code >= 0 ? OmsErrorMessage::errorMsg(QString::number(code)) : text;
}

int AppTableBaseWidget::showResultInfo(int code, const QString& title, const QString& text, bool hideCheck,
                                       bool hideCancel)
{
    return showInfo(title, resultText(code, text), ScreensDpi::getInstance().getFontsize(), hideCheck, hideCancel,
                    nullptr);
}

QString AppTableBaseWidget::plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString AppTableBaseWidget::condResultText(int code)
{
    switch (code) {
    case -1: return LTranslater::getTranstext(512);
    case -2: return LTranslater::getTranstext(513);
    case -3: return LTranslater::getTranstext(514);
    case -4: return LTranslater::getTranstext(515);
    default: return LTranslater::getTranstext(511);
    }
}

void AppTableBaseWidget::showCondResultInfo(int code, const QString& title, bool hideCheck, bool hideCancel)
{
    if (code == kNoDialog) return;
    const QString body = LTranslater::getTranstext(464) + QStringLiteral(":   ") + condResultText(code);
    showInfo(title, body, ScreensDpi::getInstance().getFontsize(), hideCheck, hideCancel, nullptr);
}
