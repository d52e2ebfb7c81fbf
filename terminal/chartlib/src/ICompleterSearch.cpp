#include <SarvikChartLib/ICompleterSearch.h>

#include <SarvikBLL/Utility.h>

#include "StockIndexSearch.h"

namespace {
ICompleterSearch* instance = nullptr;
} // namespace

ICompleterSearch::~ICompleterSearch() = default;

ICompleterSearch* ICompleterSearch::getInstance()
{
    // Without one set, the business library's stock index answers.
    static StockIndexSearch stockIndex;
    return instance ? instance : &stockIndex;
}

void ICompleterSearch::setInstance(ICompleterSearch* search) { instance = search; }

QString ICompleterSearch::exchangeShortName(int exchange) { return Utility::exchangeIntToShortName(exchange); }

QString ICompleterSearch::exchangeColor(int exchange) { return Utility::exchangeIntToColor(exchange).name(QColor::HexRgb).toUpper(); }
