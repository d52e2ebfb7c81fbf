// The OMD sub-parser's start-up and its small text files in the working directory: the
// day's open and previous-close prices, index closes, spread table codes and the
// index-name table, so that a parser restarted during the day knows them again.
#include "OMDParser.h"

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/SplitText.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace QV {
namespace Base {
namespace MDParser {

using QV::Base::Common::splitTrimmed;
using QV::Base::Common::Utils;

namespace {

std::string today()
{
    return QV::Base::Common::UTC().toBeiJing1().substr(0, 8);
}

// Opens for reading, creating an empty file first when there is none. False when neither works.
bool openForReading(const std::string& name, std::ifstream& in)
{
    {
        std::ofstream create(name, std::ios::app);
        if (!create) return false;
    }
    in.open(name);
    return static_cast<bool>(in);
}

// Calls onLine with every line, without its CR LF or LF end.
void eachLine(std::ifstream& in, const std::function<void(const std::string&)>& onLine)
{
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(line);
    }
}

int appendLine(const std::string& name, const std::string& line)
{
    std::ofstream out(name, std::ios::app);
    if (!out) return -1;
    out << line << '\n';
    out.close();
    return out ? 0 : -1;
}

std::string priceLine(const std::string& code, double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", price);
    return code + "," + text;
}

} // namespace

OMDParser::OMDParser(const std::string& indexTableFile)
{
    m_seqNum = 1;
    m_refreshing = false;
    loadOpenPrice();
    loadPreClosingPrice();
    loadSpreadTableCode();
    loadIndexTable(indexTableFile);
}

int OMDParser::init(const std::string& spreadTable)
{
    std::lock_guard<std::mutex> lock(m_tickTableMutex);
    for (const std::string& item : splitTrimmed(spreadTable, ';')) {
        std::vector<std::string> parts = splitTrimmed(item, ',');
        if (parts.size() != 2) continue;
        std::vector<std::string> range = splitTrimmed(parts[0], '-');
        if (range.size() != 2) continue;
        auto thousandths = [](const std::string& s) { return field::saturate<std::int32_t>(std::atof(s.c_str()) * 1000); };
        auto tick = std::make_shared<Tick>(Tick{thousandths(parts[1]), thousandths(range[0]), thousandths(range[1])});
        // A band without a step cannot measure distances.
        if (tick->m_tickSize <= 0) continue;
        m_tickTable.emplace(tick->m_high, tick);
    }
    m_bands01.clear();
    for (const auto& band : m_tickTable) m_bands01.push_back(*band.second);
    m_lowestBand01 = 0;
    m_disjoint01 = true;
    for (std::size_t i = 0; i < m_bands01.size(); ++i) {
        if (m_bands01[i].m_low < m_bands01[m_lowestBand01].m_low) m_lowestBand01 = i;
        if (i > 0 && m_bands01[i].m_low < m_bands01[i - 1].m_high) m_disjoint01 = false;
    }
    return 0;
}

namespace {

// Keeps the price in memory, then appends its line; the value stays in memory when the
// file cannot be written.
int savePrice(std::map<std::string, double>& table, const char* what, const std::string& file, const std::string& code,
              double price)
{
    table[code] = price;
    QV_LOG_INFO("", "%s:code:%s,price:%f", what, code.c_str(), price);
    if (appendLine(file, priceLine(code, price)) != 0) {
        QV_LOG_INFO("", "%s open %s failed", what, file.c_str());
        return -1;
    }
    return 0;
}

} // namespace

int OMDParser::saveOpenPrice(std::string code, double price)
{
    return savePrice(m_openPrices, "saveOpenPrice", today() + "_OpenPrice.dat", code, price);
}

int OMDParser::savePreClosingPrice(std::string code, double price)
{
    return savePrice(m_preClosePrices, "savePreClosingPrice", today() + "_preClosingPrice.dat", code, price);
}

int OMDParser::saveClosePrice(std::string code, double price)
{
    return savePrice(m_closePrices, "saveClosingPrice", "./" + today() + "_close_price.csv", code, price);
}

int OMDParser::saveSpreadTableCode(std::uint32_t securityCode, const std::string& spreadTableCode)
{
    QV_LOG_INFO("", "saveSpreadTableCode:code:%d,spreadTableCode:%s", securityCode, spreadTableCode.c_str());
    const std::string name = "spreadTableCode.dat";
    if (appendLine(name, std::to_string(securityCode) + "," + spreadTableCode) != 0) {
        QV_LOG_INFO("", "saveSpreadTableCode open %s failed", name.c_str());
        return -1;
    }
    return 0;
}

namespace {

int loadPrices(const std::string& name, const char* failure, std::map<std::string, double>& table)
{
    std::ifstream in;
    if (!openForReading(name, in)) {
        QV_LOG_INFO("", "%s", failure);
        return -1;
    }
    eachLine(in, [&](const std::string& line) {
        std::vector<std::string> parts = splitTrimmed(line, ',');
        if (parts.size() != 2) {
            QV_LOG_INFO("", "%s error", name.c_str());
            return;
        }
        table[parts[0]] = std::atof(parts[1].c_str());
    });
    return 0;
}

} // namespace

int OMDParser::loadOpenPrice()
{
    std::lock_guard<std::mutex> lock(m_openMutex);
    return loadPrices(today() + "_OpenPrice.dat", "load openPrice file failed", m_openPrices);
}

int OMDParser::loadPreClosingPrice()
{
    std::lock_guard<std::mutex> lock(m_preCloseMutex);
    return loadPrices(today() + "_preClosingPrice.dat", "load PreClosePrice file failed", m_preClosePrices);
}

int OMDParser::loadSpreadTableCode()
{
    std::lock_guard<std::mutex> lock(m_spreadCodeMutex);
    const std::string name = "spreadTableCode.dat";
    std::ifstream in;
    if (!openForReading(name, in)) {
        QV_LOG_INFO("", "load SpreadTableCode file failed");
        return -1;
    }
    eachLine(in, [&](const std::string& line) {
        std::vector<std::string> parts = splitTrimmed(line, ',');
        if (parts.size() != 2) {
            QV_LOG_INFO("", "%s error", name.c_str());
            return;
        }
        m_spreadTableCodes[static_cast<std::uint32_t>(std::atoi(parts[0].c_str()))] = parts[1];
    });
    return 0;
}

int OMDParser::loadIndexTable(const std::string& fileName)
{
    std::ifstream in;
    if (!openForReading(fileName, in)) {
        QV_LOG_INFO("", "loadIndexTable file failed");
        return -1;
    }
    eachLine(in, [&](const std::string& line) {
        std::vector<std::string> parts = splitTrimmed(line, ',');
        if (parts.empty()) return;
        if (parts.size() != 3) {
            QV_LOG_INFO("", "indexTable.dat error");
            return;
        }
        m_indexTable[parts[0]] = std::make_shared<IndexInfo>(IndexInfo{parts[0], parts[1], parts[2]});
    });
    return 0;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
