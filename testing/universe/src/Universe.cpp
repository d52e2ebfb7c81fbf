#include <QV/Testing/Universe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace QV {
namespace Testing {

namespace {

struct Prefix {
    const char* simplified;
    const char* traditional;
    const char* roman;
    const char* initials;
};

// First halves of the mainland names (pinyin for the English names and the search letters).
const Prefix kMainland[] = {
    {"华信", "華信", "Huaxin", "HX"},         {"东方", "東方", "Dongfang", "DF"},     {"中联", "中聯", "Zhonglian", "ZL"},
    {"金源", "金源", "Jinyuan", "JY"},         {"长江", "長江", "Changjiang", "CJ"},   {"海德", "海德", "Haide", "HD"},
    {"天合", "天合", "Tianhe", "TH"},          {"恒泰", "恒泰", "Hengtai", "HT"},      {"新宇", "新宇", "Xinyu", "XY"},
    {"国盛", "國盛", "Guosheng", "GS"},        {"鼎力", "鼎力", "Dingli", "DL"},       {"远航", "遠航", "Yuanhang", "YH"},
    {"明达", "明達", "Mingda", "MD"},          {"瑞丰", "瑞豐", "Ruifeng", "RF"},      {"正和", "正和", "Zhenghe", "ZH"},
    {"博远", "博遠", "Boyuan", "BY"},          {"安泰", "安泰", "Antai", "AT"},        {"宏图", "宏圖", "Hongtu", "HT"},
    {"立信", "立信", "Lixin", "LX"},           {"众诚", "眾誠", "Zhongcheng", "ZC"},   {"嘉禾", "嘉禾", "Jiahe", "JH"},
    {"永安", "永安", "Yongan", "YA"},          {"富春", "富春", "Fuchun", "FC"},       {"光明", "光明", "Guangming", "GM"},
    {"景行", "景行", "Jingxing", "JX"},        {"南山", "南山", "Nanshan", "NS"},      {"北辰", "北辰", "Beichen", "BC"},
    {"西岭", "西嶺", "Xiling", "XL"},          {"青云", "青雲", "Qingyun", "QY"},      {"星河", "星河", "Xinghe", "XH"},
};
constexpr int kMainlandPrefixes = sizeof kMainland / sizeof kMainland[0];

// First halves of the Hong Kong names (Cantonese romanisation).
const Prefix kHongKong[] = {
    {"嘉峰", "嘉峰", "Ka Fung", "KF"},   {"德昇", "德昇", "Tak Sing", "TS"},   {"泰丰", "泰豐", "Tai Fung", "TF"},
    {"富康", "富康", "Fu Hong", "FH"},   {"宝利", "寶利", "Po Lee", "PL"},     {"万邦", "萬邦", "Man Pong", "MP"},
    {"永盛", "永盛", "Wing Shing", "WS"}, {"华耀", "華耀", "Wah Yiu", "WY"},    {"利达", "利達", "Lee Tat", "LT"},
    {"君安", "君安", "Kwan On", "KO"},   {"恒辉", "恆輝", "Hang Fai", "HF"},   {"祥兴", "祥興", "Cheung Hing", "CH"},
    {"卓越", "卓越", "Cheuk Yuet", "CY"}, {"广源", "廣源", "Kwong Yuen", "KY"}, {"建昌", "建昌", "Kin Cheong", "KC"},
};
constexpr int kHongKongPrefixes = sizeof kHongKong / sizeof kHongKong[0];

const char* const kUsPrefix[] = {"Northwind", "Bluecrest", "Silverline", "Redwood",   "Summit",   "Ironbridge",
                                 "Clearwater", "Granite",  "Evergreen",  "Brightstar", "Oakmont",  "Harborview",
                                 "Pioneer",   "Lakeshore", "Crescent",   "Falconridge", "Meridian", "Stonegate",
                                 "Westfield", "Highland",  "Riverton",   "Sterling",  "Cobalt",   "Horizon",
                                 "Keystone",  "Libertas",  "Maplewood",  "Orion",     "Pacifica", "Quantix"};
constexpr int kUsPrefixes = sizeof kUsPrefix / sizeof kUsPrefix[0];

struct Issuer {
    const char* shortName; // traditional, two characters
    const char* abbreviation;
    const char* name;
};
const Issuer kIssuers[] = {
    {"港線", "HL", "Harbourline Securities (Asia) Limited"},
    {"玉峰", "JP", "Jadepeak Financial Products Limited"},
    {"東門", "EG", "Eastgate Capital Markets (Hong Kong) Limited"},
    {"銀灣", "SB", "Silverbay Investment Bank Limited"},
    {"北星", "NS", "Northstar Structured Products Limited"},
    {"獅山", "LR", "Lionrock Securities Limited"},
    {"維峰", "VP", "Victoria Peak Warrants Limited"},
    {"潮匯", "TW", "Tidewater Global Markets Limited"},
};

struct Named {
    const char* name;
    const char* english;
};
const Named kConcepts[] = {
    {"人工智能", "Artificial intelligence"}, {"新能源车", "New energy vehicles"}, {"芯片", "Chips"},
    {"云计算", "Cloud computing"},          {"数字货币", "Digital currency"},     {"5G", "5G"},
    {"储能", "Energy storage"},             {"锂电池", "Lithium batteries"},      {"医疗器械", "Medical devices"},
    {"创新药", "Innovative drugs"},         {"国企改革", "State enterprise reform"}, {"一带一路", "Belt and Road"},
    {"大数据", "Big data"},                 {"物联网", "Internet of things"},     {"区块链", "Blockchain"},
    {"氢能源", "Hydrogen"},                 {"机器人", "Robotics"},               {"无人机", "Drones"},
    {"卫星导航", "Satellite navigation"},   {"虚拟现实", "Virtual reality"},      {"网络安全", "Cyber security"},
    {"军工", "Defence"},                    {"白酒", "Baijiu"},                   {"预制菜", "Prepared food"},
    {"跨境电商", "Cross-border e-commerce"}, {"智慧城市", "Smart cities"},        {"碳中和", "Carbon neutral"},
    {"高股息", "High dividend"},
};
const Named kRegions[] = {
    {"北京", "Beijing"},   {"上海", "Shanghai"},  {"广东", "Guangdong"}, {"浙江", "Zhejiang"},
    {"江苏", "Jiangsu"},   {"山东", "Shandong"},  {"福建", "Fujian"},    {"四川", "Sichuan"},
    {"湖北", "Hubei"},     {"湖南", "Hunan"},     {"河南", "Henan"},     {"河北", "Hebei"},
    {"安徽", "Anhui"},     {"江西", "Jiangxi"},   {"辽宁", "Liaoning"},  {"吉林", "Jilin"},
    {"黑龙江", "Heilongjiang"}, {"陕西", "Shaanxi"}, {"山西", "Shanxi"}, {"重庆", "Chongqing"},
    {"天津", "Tianjin"},   {"云南", "Yunnan"},    {"贵州", "Guizhou"},   {"广西", "Guangxi"},
    {"海南", "Hainan"},    {"甘肃", "Gansu"},     {"新疆", "Xinjiang"},
};
const Named kHkThemes[] = {
    {"蓝筹股", "Blue chips"},      {"红筹股", "Red chips"},        {"国企股", "H shares"},
    {"科网股", "Internet"},        {"内房股", "Mainland property"}, {"内银股", "Mainland banks"},
    {"濠赌股", "Macau gaming"},    {"医药股", "Healthcare"},       {"消费股", "Consumer"},
    {"汽车股", "Autos"},           {"航运股", "Shipping"},         {"电讯股", "Telecoms"},
    {"公用股", "Utilities"},
};

// Maturities on both sides of month and year ends, all after the valuation day.
const int kMaturities[] = {20261230, 20261231, 20270104, 20270129, 20270201, 20270630,
                           20270701, 20270226, 20270301, 20271231, 20280103, 20270430};
// The day the warrants' and contracts' previous closes are worked out for.
const int kValuationDate = 20261228;
const int kListingDates[] = {20240102, 20240531, 20241231, 20250102, 20250630};

std::string upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string cut(const std::string& s, std::size_t n)
{
    return s.size() <= n ? s : s.substr(0, n);
}

std::string format(const char* f, int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

double round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// The tick of a Hong Kong price in spread table A, in thousandths.
long long hkTick(long long mils)
{
    return mils < 250 ? 1 : mils < 500 ? 5 : mils < 10000 ? 10 : mils < 20000 ? 20 : mils < 100000 ? 50
         : mils < 200000 ? 100 : mils < 500000 ? 200 : mils < 1000000 ? 500 : mils < 2000000 ? 1000
         : mils < 5000000 ? 2000 : 5000;
}

// A Hong Kong price down to the grid of its band in spread table A, so the instruments' tick
// class, the quote server's books and the terminal's price entry agree.
double onHkGrid(double price)
{
    const long long mils = std::llround(price * 1000.0);
    return double(mils - mils % hkTick(mils)) / 1000.0;
}

// A warrant's price: its value up to the grid (a quote never below what the warrant is worth)
// and at least the market's lowest warrant price of 0.010.
double upOnHkGrid(double value)
{
    long long mils = std::max(10LL, static_cast<long long>(std::ceil(value * 1000.0 - 1e-6)));
    while (mils % hkTick(mils) != 0) ++mils;
    return double(mils) / 1000.0;
}

double normalDistribution(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Black-Scholes value of one share's call or put at rate 0.
double optionValue(bool call, double spot, double strike, double years, double volatility)
{
    if (!(years > 0) || !(volatility > 0)) return std::max(0.0, call ? spot - strike : strike - spot);
    const double w = volatility * std::sqrt(years);
    const double d1 = (std::log(spot / strike) + w * w / 2) / w;
    const double d2 = d1 - w;
    return call ? spot * normalDistribution(d1) - strike * normalDistribution(d2)
                : strike * normalDistribution(-d2) - spot * normalDistribution(-d1);
}

// Days since 1970-01-01 of a civil date and back, for the last trading days.
long daysOf(int yyyymmdd)
{
    int y = yyyymmdd / 10000;
    const unsigned m = static_cast<unsigned>(yyyymmdd / 100 % 100), d = static_cast<unsigned>(yyyymmdd % 100);
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

int dateOf(long z)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    return static_cast<int>(y * 10000 + m * 100 + d);
}

// Mainland name number k (0 to 600): each prefix takes 20 industries, no pair twice.
void mainlandName(int k, Universe::Instrument& i)
{
    const auto& industries = Universe::industries();
    const int p = k % kMainlandPrefixes;
    const int j = k / kMainlandPrefixes;
    const int ind = (j + 7 * p) % static_cast<int>(industries.size());
    const Prefix& pre = kMainland[p];
    const Universe::Industry& in = industries[static_cast<std::size_t>(ind)];
    i.industry = ind;
    i.name = std::string(pre.simplified) + in.simplified;
    i.englishName = std::string(pre.roman) + " " + in.english + " Co., Ltd.";
    i.searchLetters = cut(std::string(pre.initials) + in.initials, 15);
}

void hongKongName(int h, Universe::Instrument& i)
{
    const auto& industries = Universe::industries();
    const int p = h % kHongKongPrefixes;
    const int j = h / kHongKongPrefixes;
    const int ind = (j + 3 * p) % static_cast<int>(industries.size());
    const Prefix& pre = kHongKong[p];
    const Universe::Industry& in = industries[static_cast<std::size_t>(ind)];
    const bool holdings = h % 4 == 0 && std::string(in.english) != "Holdings";
    i.industry = ind;
    i.name = std::string(pre.traditional) + in.traditional + (holdings ? "控股" : "");
    i.englishName = std::string(pre.roman) + " " + in.english + (holdings ? " Holdings" : "") + " Limited";
    std::string roman = pre.roman;
    roman.erase(std::remove(roman.begin(), roman.end(), ' '), roman.end());
    std::string word = in.english;
    word = word.substr(0, word.find(' '));
    i.searchLetters = cut(upper(roman + " " + word), 15);
}

void usName(int u, Universe::Instrument& i)
{
    const auto& industries = Universe::industries();
    const int p = u % kUsPrefixes;
    const int j = u / kUsPrefixes;
    const int ind = (j + 7 * p) % static_cast<int>(industries.size());
    static const char* const suffix[] = {" Inc", " Corp", " Holdings Inc"};
    i.industry = ind;
    i.name = std::string(kUsPrefix[p]) + " " + industries[static_cast<std::size_t>(ind)].english + suffix[u % 3];
    i.englishName = i.name;
}

// A stock's capital and ratios from arithmetic on its key, so stocks differ as a market's do:
// 0.3 to 20 billion shares, 35 % to all of them floating (a US stock mostly floats), P/E 4 to
// 60 and P/B 0.5 to 8.
void setCapital(Universe::Instrument& i)
{
    std::uint32_t h = 2166136261u;
    for (char c : i.exchange + ":" + i.code) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const int e = Universe::exchangeNumber(i.exchange);
    i.totalShares = 1e8 * (3 + h % 198);
    const int floating = e >= 9 ? 85 + static_cast<int>((h >> 8) % 16) : 35 + static_cast<int>((h >> 8) % 66);
    i.floatShares = std::round(i.totalShares * floating / 100.0 / 1e6) * 1e6;
    i.peRatio = (40 + static_cast<int>((h >> 14) % 561)) / 10.0;
    i.pbRatio = (50 + static_cast<int>((h >> 22) % 751)) / 100.0;
}

} // namespace

const std::vector<Universe::Industry>& Universe::industries()
{
    static const std::vector<Industry> list{
        {"科技", "科技", "Technology", "KJ"},     {"银行", "銀行", "Bank", "YH"},
        {"证券", "證券", "Securities", "ZQ"},     {"保险", "保險", "Insurance", "BX"},
        {"地产", "地產", "Property", "DC"},       {"医药", "醫藥", "Pharmaceutical", "YY"},
        {"电子", "電子", "Electronics", "DZ"},    {"汽车", "汽車", "Automobile", "QC"},
        {"能源", "能源", "Energy", "NY"},         {"电力", "電力", "Power", "DL"},
        {"化工", "化工", "Chemical", "HG"},       {"钢铁", "鋼鐵", "Steel", "GT"},
        {"建材", "建材", "Building Materials", "JC"}, {"食品", "食品", "Foods", "SP"},
        {"酒业", "酒業", "Distillers", "JY"},     {"物流", "物流", "Logistics", "WL"},
        {"航空", "航空", "Airlines", "HK"},       {"港务", "港務", "Port", "GW"},
        {"传媒", "傳媒", "Media", "CM"},          {"通信", "通信", "Communications", "TX"},
        {"软件", "軟件", "Software", "RJ"},       {"半导体", "半導體", "Semiconductor", "BDT"},
        {"新材", "新材", "New Materials", "XC"},  {"环保", "環保", "Environmental", "HB"},
        {"农业", "農業", "Agriculture", "NY"},    {"纺织", "紡織", "Textiles", "FZ"},
        {"家电", "家電", "Appliances", "JD"},     {"机械", "機械", "Machinery", "JX"},
        {"矿业", "礦業", "Mining", "KY"},         {"燃气", "燃氣", "Gas", "RQ"},
        {"水务", "水務", "Water", "SW"},          {"旅游", "旅遊", "Tourism", "LY"},
        {"教育", "教育", "Education", "JY"},      {"零售", "零售", "Retail", "LS"},
        {"建设", "建設", "Construction", "JS"},   {"船舶", "船舶", "Shipbuilding", "CB"},
        {"光伏", "光伏", "Solar", "GF"},          {"生物", "生物", "Biotech", "SW"},
        {"信托", "信託", "Trust", "XT"},          {"控股", "控股", "Holdings", "KG"},
    };
    return list;
}

int Universe::exchangeNumber(const std::string& word)
{
    if (word == "SESH") return 5;
    if (word == "SESZ") return 6;
    if (word == "HKEX") return 7;
    if (word == "NASDAQ") return 9;
    if (word == "NYSE") return 10;
    if (word == "SGX") return 8;
    return 0;
}

const Universe& Universe::instance()
{
    static const Universe universe;
    return universe;
}

void Universe::add(Instrument instrument)
{
    const std::size_t at = m_instruments.size();
    m_byKey.emplace(instrument.exchange + ":" + instrument.code, at);
    m_byCode.emplace(instrument.code, at);
    m_instruments.push_back(std::move(instrument));
}

Universe::Universe()
{
    auto stock = [](const char* exchange, const std::string& code, double preClose) {
        Instrument i;
        i.exchange = exchange;
        i.code = code;
        i.preClose = round(preClose, 3);
        const int e = exchangeNumber(exchange);
        if (e == 7) {
            i.preClose = onHkGrid(i.preClose);
            i.currency = 2;
            i.priceTick = 0.001;
            i.decimals = 3;
            static const int lots[] = {100, 200, 400, 500, 1000, 2000};
            i.lotSize = lots[std::atoi(code.c_str()) % 6];
        } else if (e == 8) {
            i.currency = 7;
            i.lotSize = 100;
        } else if (e >= 9) {
            i.currency = 3;
            i.priceTick = 0.0001;
            i.lotSize = 1;
            i.searchLetters = code;
        } else {
            i.lotSize = code.compare(0, 3, "688") == 0 ? 200 : 100;
        }
        return i;
    };

    // The stocks the peers have always served, codes, order and prices unchanged.
    int mainland = 0, hongKong = 0, us = 0;
    for (int n = 1; n <= 120; ++n) {
        Instrument i = stock("HKEX", format("%05d", n), 10.0 + n * 0.37);
        hongKongName(hongKong++, i);
        add(i);
    }
    for (int n = 0; n < 80; ++n) {
        Instrument i = stock("SESH", format("%06d", 600000 + n * 3), 5.0 + n * 0.21);
        mainlandName(mainland++, i);
        add(i);
    }
    for (int n = 1; n <= 80; ++n) {
        Instrument i = stock("SESZ", format("%06d", n), 3.0 + n * 0.17);
        mainlandName(mainland++, i);
        add(i);
    }
    // An H share is priced from its A twin, so the pair's premium is a twin's, not chance.
    for (const Twin& t : twins()) {
        const auto h = m_byKey.find(std::string("HKEX:") + t.hCode);
        const auto a = m_byKey.find(std::string(t.aExchange) + ":" + t.aCode);
        if (h != m_byKey.end() && a != m_byKey.end())
            m_instruments[h->second].preClose =
                onHkGrid(round(m_instruments[a->second].preClose / kHkdCny / (1.0 + t.aPremium), 3));
    }
    const char* nasdaq[] = {"AAPL", "MSFT", "NVDA", "AMZN", "GOOG", "META", "TSLA", "AVGO", "COST", "NFLX",
                            "AMD",  "PEP",  "ADBE", "CSCO", "INTC", "QCOM", "TXN",  "AMGN", "SBUX", "PYPL"};
    std::set<std::string> symbols;
    for (const char* c : nasdaq) {
        Instrument i = stock("NASDAQ", c, 100.0 + static_cast<double>(c[0]));
        usName(us++, i);
        symbols.insert(c);
        add(i);
    }
    const char* nyse[] = {"IBM", "JPM", "KO", "DIS", "BA", "GE", "NKE", "WMT", "XOM", "BABA"};
    for (const char* c : nyse) {
        Instrument i = stock("NYSE", c, 80.0 + static_cast<double>(c[0]));
        usName(us++, i);
        symbols.insert(c);
        add(i);
    }

    // Indices and the sector.
    struct IndexRow {
        const char* exchange;
        const char* code;
        double preClose;
        const char* name;
        const char* english;
        const char* letters;
        Kind kind;
    };
    const IndexRow indices[] = {
        {"SESH", "000001", 3038.6, "上证指数", "SSE Composite Index", "SZZS", Kind::Index},
        {"SESZ", "399001", 9781.3, "深证成指", "SZSE Component Index", "SZCZ", Kind::Index},
        {"HKEX", "HSI", 17779.2, "恒生指數", "Hang Seng Index", "HSI", Kind::Index},
        {"HKEX", "HSCEI", 6285.1, "恒生中國企業指數", "Hang Seng China Enterprises Index", "HSCEI", Kind::Index},
        {"NYSE", ".DJI", 38744.5, "道琼斯工业平均指数", "Dow Jones Industrial Average", ".DJI", Kind::Index},
        {"NASDAQ", ".IXIC", 16136.2, "纳斯达克综合指数", "NASDAQ Composite Index", ".IXIC", Kind::Index},
        {"SESH", "000300", 3601.9, "沪深300", "CSI 300 Index", "HS300", Kind::Index},
        {"SESH", kIndex500, 5512.4, "中证500", "CSI 500 Index", "ZZ500", Kind::Index},
        {"SESH", "000016", 2455.7, "上证50", "SSE 50 Index", "SZ50", Kind::Index},
        {"SESZ", "399006", 1843.2, "创业板指", "ChiNext Index", "CYBZ", Kind::Index},
        {"HKEX", "HSTECH", 3790.6, "恒生科技指數", "Hang Seng TECH Index", "HSTECH", Kind::Index},
        {"NASDAQ", ".NDX", 18102.8, "NASDAQ-100 Index", "NASDAQ-100 Index", ".NDX", Kind::Index},
        {"SESH", kSector, 1062.3, "银行板块", "Banks", "YHBK", Kind::Sector},
    };
    for (const IndexRow& row : indices) {
        Instrument i = stock(row.exchange, row.code, row.preClose);
        i.kind = row.kind;
        i.type = 4;
        i.name = row.name;
        i.englishName = row.english;
        i.searchLetters = row.letters;
        i.lotSize = 1;
        // Hong Kong's indices are quoted to the hundredth, not to its stocks' three places.
        if (exchangeNumber(row.exchange) == 7) {
            i.priceTick = 0.01;
            i.decimals = 2;
        }
        add(i);
    }

    // More stocks of every exchange.
    const std::size_t firstNew = m_instruments.size();
    for (int j = 0; j < 220; ++j) {
        const int code = j < 100 ? 601000 + j * 3 : j < 160 ? 603000 + (j - 100) * 7 : 688001 + (j - 160) * 3;
        Instrument i = stock("SESH", format("%06d", code), 4.0 + (j % 50) * 0.73);
        mainlandName(mainland++, i);
        add(i);
    }
    for (int j = 0; j < 220; ++j) {
        const int code = j < 100 ? 101 + j : j < 160 ? 2001 + (j - 100) * 5 : 300001 + (j - 160) * 4;
        Instrument i = stock("SESZ", format("%06d", code), 6.0 + (j % 45) * 0.61);
        mainlandName(mainland++, i);
        add(i);
    }
    const char* moreHk[] = {"00700", "00388", "00941", "01299", "01810", "02318", "02628", "03690", "09988", "09618",
                            "00175", "00267", "00288", "00386", "00669", "00688", "00762", "00823", "00857", "00883",
                            "00939", "00960", "00968", "00981", "00992", "01024", "01038", "01044", "01093", "01109"};
    for (const char* c : moreHk) {
        const int n = std::atoi(c);
        Instrument i = stock("HKEX", c, std::string(c) == kHkUnderlying ? 368.2 : 5.0 + (n % 97) * 0.83);
        hongKongName(hongKong++, i);
        add(i);
    }
    auto symbolOf = [&symbols](const Instrument& i) {
        // The prefix's first three letters and a letter of the industry, the first free one.
        std::string base = upper(i.name.substr(0, 3));
        const std::string letters = upper(i.name.substr(i.name.find(' ') + 1)) + "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (char c : letters) {
            if (!std::isalpha(static_cast<unsigned char>(c))) continue;
            const std::string s = base + c;
            if (symbols.insert(s).second) return s;
        }
        return base;
    };
    for (int j = 0; j < 70; ++j) {
        const char* exchange = j < 30 ? "NASDAQ" : "NYSE";
        Instrument i = stock(exchange, "", 20.0 + (j * 7 % 60) * 2.35);
        usName(us++, i);
        i.code = symbolOf(i);
        i.searchLetters = i.code;
        add(i);
    }

    // States and flags of some stocks, and each stock's capital and ratios.
    for (std::size_t n = 0; n < m_instruments.size(); ++n) {
        Instrument& i = m_instruments[n];
        if (i.kind != Kind::Stock) continue;
        const int e = exchangeNumber(i.exchange);
        i.margin = n % 3 == 0;
        i.shortSell = e >= 7 && n % 5 == 0;
        setCapital(i);
    }
    auto at = [this](const char* exchange, const std::string& code) -> Instrument& {
        return m_instruments[m_byKey.at(std::string(exchange) + ":" + code)];
    };
    at("SESH", "601000").status = 1;
    at("SESZ", "000101").status = 1;
    at("SESH", "601003").status = 4;
    at("HKEX", "00175").status = 4;
    at("NASDAQ", m_instruments[firstNew + 440 + 30].code).status = 20;
    at("HKEX", kHkUnderlying).derivatives = true;
    at("NASDAQ", kUsUnderlying).derivatives = true;

    // A stock that the web services know and the instrument files lack.
    {
        Instrument i = stock("SESH", kWebOnlyStock, 12.34);
        mainlandName(600, i);
        i.inFiles = false;
        setCapital(i);
        add(i);
    }

    // The warrants and bull/bear contracts of one Hong Kong stock.
    const Instrument& hk = at("HKEX", kHkUnderlying);
    const double spot = hk.preClose;
    const std::string hkShort = hk.name.substr(0, 6); // two characters
    std::string hkRoman = hk.searchLetters.substr(0, hk.searchLetters.find(' '));
    struct Series {
        Kind kind;
        int count;
        int firstCode;
        int type;
        const char* word; // traditional: call, put, bull, bear
        char letter;
        double lowStrike; // bull/bear contracts: fraction of the spot
    };
    const Series series[] = {
        {Kind::CallWarrant, 800, 10001, 0xF0000, "購", 'C', 0.0},
        {Kind::PutWarrant, 700, 20001, 0x100000, "沽", 'P', 0.0},
        {Kind::Bull, 100, 50001, 0x40000, "牛", 'R', 0.78},
        {Kind::Bear, 100, 60001, 0x80000, "熊", 'B', 1.04},
    };
    for (const Series& s : series) {
        const bool call = s.kind == Kind::CallWarrant || s.kind == Kind::Bull;
        for (int k = 0; k < s.count; ++k) {
            Instrument i = stock("HKEX", format("%05d", s.firstCode + k), 0.0);
            const Issuer& issuer = kIssuers[k % 8];
            i.kind = s.kind;
            i.type = s.type + (k % 2);
            i.underlying = kHkUnderlying;
            i.maturity = kMaturities[k % 12];
            // Four trading days before the maturity (weekdays: a last trading day is never a
            // Saturday or a Sunday).
            long last = daysOf(i.maturity);
            for (int back = 0; back < 4;) {
                --last;
                const long weekday = ((last % 7) + 7 + 4) % 7; // 0 Sunday (1970-01-01 was a Thursday)
                if (weekday != 0 && weekday != 6) ++back;
            }
            i.lastTradingDay = dateOf(last);
            i.listingDate = kListingDates[k % 5];
            static const int ratios[] = {10, 100, 50, 20};
            i.ratio = ratios[k % 4];
            i.impliedVolatility = 0.25 + (k % 20) * 0.01;
            if (s.kind == Kind::CallWarrant || s.kind == Kind::PutWarrant) {
                // Strikes from one and a half deviations in the money to as far out of it, so a
                // warrant near its maturity is not worth nothing.
                const double years = double(daysOf(i.maturity) - daysOf(kValuationDate)) / 365.0;
                const double z = -1.5 + (k % 31) * 0.1;
                i.strike = round(spot * std::exp((call ? z : -z) * i.impliedVolatility * std::sqrt(years)), 2);
            } else {
                // A contract is called before the spot reaches its strike: bulls below the spot,
                // bears above it, the call price between.
                i.strike = round(spot * (s.lowStrike + (k % 20) * 0.01), 2);
                i.callPrice = round(i.strike * (call ? 1.02 : 0.98), 2);
            }
            i.preClose = warrantPrice(i, spot);
            // Up to four fifths of an issue outstanding, another share in each series.
            const int nth = static_cast<int>(&s - series);
            i.outstanding = 1000000LL * (1 + (k + 11 * nth) % 40);
            i.issueSize = 50000000LL * (1 + k % 4);
            i.issuerNumber = 1 + k % 8;
            i.issuer = issuer.name;
            static const int lots[] = {10000, 5000, 1000};
            i.lotSize = lots[k % 3];
            const std::string month = format("%04d", i.maturity / 100 % 10000);
            const std::string letter(1, static_cast<char>('A' + (k / 12) % 26));
            i.name = hkShort + issuer.shortName + month + s.word + letter;
            i.englishName = upper(hkRoman) + " " + issuer.abbreviation + month + s.letter + letter;
            i.searchLetters = cut(i.englishName, 15);
            if (i.code == kRatioZeroWarrant) i.ratio = 0;
            if (i.code == kZeroPriceWarrant) i.preClose = 0.0;
            add(i);
        }
    }

    // The options of one US stock on NYSE, under the usual US option symbol (underlying,
    // yymmdd of the expiry, C or P, the strike in thousandths over eight digits): four expiries
    // (the third Fridays of January to April 2027), the first over 520 strikes (more than a
    // page of the option chain holds), the others over 100 around the price; and one code
    // with "@".
    const Instrument& underlying = at("NASDAQ", kUsUnderlying);
    const double usSpot = underlying.preClose;
    auto option = [&](const std::string& code, bool call, int strike, int maturity) {
        Instrument i = stock("NYSE", code, 0.0);
        const double intrinsic = call ? usSpot - strike : strike - usSpot;
        const double timeValue = 5.0 * std::exp(-std::fabs(usSpot - strike) / 40.0);
        i.preClose = round(std::max(0.05, std::max(0.0, intrinsic) + timeValue), 2);
        i.kind = Kind::Option;
        i.type = call ? 0x20001 : 0xA0001;
        i.underlying = kUsUnderlying;
        i.strike = strike;
        i.ratio = 100;
        i.maturity = maturity;
        i.lastTradingDay = maturity;
        i.listingDate = 20250117;
        i.priceTick = 0.01;
        i.decimals = 2;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", maturity / 10000, maturity / 100 % 100, maturity % 100);
        i.name = std::string(kUsUnderlying) + " " + date + " " + std::to_string(strike) + (call ? " Call" : " Put");
        i.englishName = i.name;
        i.searchLetters = cut(std::string(kUsUnderlying) + (call ? " C" : " P") + std::to_string(strike), 15);
        return i;
    };
    for (const OptionSeries& series : kOptionSeries)
        for (int k = 0; k < series.strikes; ++k) {
            const int strike = series.firstStrike + k;
            for (bool call : {true, false}) {
                char code[32];
                std::snprintf(code, sizeof code, "%s%06d%c%08d", kUsUnderlying, series.maturity % 1000000,
                              call ? 'C' : 'P', strike * 1000);
                add(option(code, call, strike, series.maturity));
            }
        }
    add(option(kAtOption, true, 200, kOptionSeries[0].maturity));

    // Member files.
    std::vector<std::size_t> sse, szse, hkStocks, nasdaqStocks, nyseStocks, mainlandStocks;
    for (std::size_t n = 0; n < m_instruments.size(); ++n) {
        const Instrument& i = m_instruments[n];
        if (i.kind != Kind::Stock || !i.inFiles) continue;
        if (i.exchange == "SESH") sse.push_back(n);
        if (i.exchange == "SESZ") szse.push_back(n);
        if (i.exchange == "SESH" || i.exchange == "SESZ") mainlandStocks.push_back(n);
        if (i.exchange == "HKEX") hkStocks.push_back(n);
        if (i.exchange == "NASDAQ") nasdaqStocks.push_back(n);
        if (i.exchange == "NYSE") nyseStocks.push_back(n);
    }
    auto range = [](const std::vector<std::size_t>& v, std::size_t from, std::size_t count) {
        return std::vector<std::size_t>(v.begin() + static_cast<std::ptrdiff_t>(std::min(from, v.size())),
                                        v.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, v.size())));
    };
    auto membersOfIndex = [this](int kind, const char* exchange, const char* code, std::vector<std::size_t> list) {
        Members m;
        m.fileKind = kind;
        m.exchange = exchange;
        m.code = code;
        m.members = std::move(list);
        m_members.push_back(std::move(m));
    };
    std::vector<std::size_t> chiNext, banks;
    for (std::size_t n : szse)
        if (m_instruments[n].code.compare(0, 1, "3") == 0) chiNext.push_back(n);
    for (std::size_t n : mainlandStocks)
        if (m_instruments[n].industry == 1) banks.push_back(n);
    membersOfIndex(38, "SESH", "000300", range(mainlandStocks, 0, 300));
    membersOfIndex(38, "SESH", kIndex500, range(mainlandStocks, 100, 500));
    membersOfIndex(38, "SESH", "000016", range(sse, 0, 50));
    membersOfIndex(38, "SESH", "000001", sse);
    membersOfIndex(38, "SESZ", "399001", szse);
    membersOfIndex(38, "SESZ", "399006", chiNext);
    membersOfIndex(38, "SESH", kSector, banks);
    std::vector<std::size_t> hsi = range(hkStocks, 0, 50), tech = range(hkStocks, 120, 30);
    hsi.insert(hsi.end(), tech.begin(), tech.end());
    membersOfIndex(39, "HKEX", "HSI", hsi);
    membersOfIndex(39, "HKEX", "HSCEI", range(hkStocks, 50, 50));
    membersOfIndex(39, "HKEX", "HSTECH", tech);
    std::vector<std::size_t> dow = range(nyseStocks, 0, 20), ten = range(nasdaqStocks, 0, 10);
    dow.insert(dow.end(), ten.begin(), ten.end());
    membersOfIndex(40, "NYSE", ".DJI", dow);
    membersOfIndex(40, "NASDAQ", ".IXIC", nasdaqStocks);
    membersOfIndex(40, "NASDAQ", ".NDX", range(nasdaqStocks, 0, 40));

    // Stock Connect names: the mainland stocks of the 300 index and the Hong Kong ones of HSI.
    for (const Members& m : m_members)
        if (m.code == "000300" || m.code == "HSI")
            for (std::size_t n : m.members) m_instruments[n].connect = true;

    // A few Singapore stocks, last so that every list above keeps its order: the order
    // system's accounts hold and trade them. Names in simplified Chinese and English.
    struct SgxRow {
        const char* code;
        double preClose;
        const char* name;
        const char* english;
        const char* letters;
    };
    const SgxRow sgx[] = {
        {"D05", 8.80, "狮城银行", "Lion City Bank Limited", "LIONCITY BANK"},
        {"O39", 9.90, "南洋侨联银行", "Nanyang Overseas Union Bank Limited", "NANYANG BANK"},
        {"U11", 10.50, "滨海大华银行", "Marina United Bank Limited", "MARINA BANK"},
        {"Z74", 11.00, "星岛电信", "Sing Island Telecommunications Limited", "SING TELECOM"},
        {"C6L", 8.70, "星洲航空", "Singapura Airlines Limited", "SINGAPURA AIR"},
    };
    for (const SgxRow& row : sgx) {
        Instrument i = stock("SGX", row.code, row.preClose);
        i.name = row.name;
        i.englishName = row.english;
        i.searchLetters = row.letters;
        setCapital(i);
        add(i);
    }
}

double Universe::warrantPrice(const Instrument& w, double spot)
{
    const bool call = w.kind == Kind::CallWarrant || w.kind == Kind::Bull;
    const double years = double(daysOf(w.maturity) - daysOf(kValuationDate)) / 365.0;
    double perShare = 0.0;
    if (w.kind == Kind::CallWarrant || w.kind == Kind::PutWarrant)
        perShare = optionValue(call, spot, w.strike, years, w.impliedVolatility);
    else if (w.kind == Kind::Bull || w.kind == Kind::Bear)
        perShare = std::max(0.0, call ? spot - w.strike : w.strike - spot) + spot * 0.03 * std::max(0.0, years);
    else
        return 0.0;
    // The contract whose ratio is missing from the files is priced as the usual ten.
    return upOnHkGrid(perShare / (w.ratio > 0 ? w.ratio : 10));
}

std::int64_t Universe::derivedPrice(const Instrument& d, std::int64_t spotThousandths)
{
    const double spot = static_cast<double>(spotThousandths) / 1000.0;
    if (d.kind == Kind::Option) {
        const bool call = d.type == 0x20001;
        const double intrinsic = call ? spot - d.strike : d.strike - spot;
        const double timeValue = 5.0 * std::exp(-std::fabs(spot - d.strike) / 40.0);
        return 10 * std::llround(std::max(0.05, std::max(0.0, intrinsic) + timeValue) * 100.0);
    }
    if (d.preClose <= 0.0) return 0;
    return std::llround(warrantPrice(d, spot) * 1000.0);
}

double Universe::priceLimitRatio(const Instrument& i)
{
    const int e = exchangeNumber(i.exchange);
    if (i.kind != Kind::Stock || (e != 5 && e != 6)) return 0.0;
    for (const char* board : {"300", "301", "688", "689"})
        if (i.code.compare(0, 3, board) == 0) return 0.2;
    return 0.1;
}

bool Universe::expiredOn(const Instrument& i, int yyyymmdd)
{
    return i.lastTradingDay > 0 && yyyymmdd > i.lastTradingDay;
}

Universe::Limits Universe::priceLimits(const Instrument& i, double preClose)
{
    const double ratio = priceLimitRatio(i);
    if (!(ratio > 0) || !(preClose > 0)) return {};
    // In whole cents from thousandths, half up, so 9.66 at 10 % gives 10.63 and 8.69.
    const long long pre = std::llround(preClose * 1000.0);
    const long long step = std::llround(ratio * 100.0);
    const long long up = (pre * (100 + step) + 500) / 1000;   // cents, rounded half up
    const long long down = (pre * (100 - step) + 500) / 1000;
    return {double(up) / 100.0, double(down) / 100.0};
}

const std::vector<Universe::Twin>& Universe::twins()
{
    static const std::vector<Twin> pairs = {{"00001", "SESH", "600000", 0.08}};
    return pairs;
}

const Universe::Instrument* Universe::twinOf(const std::string& exchange, const std::string& code) const
{
    for (const Twin& t : twins()) {
        if (exchange == "HKEX" && code == t.hCode) return find(t.aExchange, t.aCode);
        if (exchange == t.aExchange && code == t.aCode) return find("HKEX", t.hCode);
    }
    return nullptr;
}

const Universe::Instrument* Universe::find(const std::string& exchange, const std::string& code) const
{
    if (exchange.empty()) {
        const auto it = m_byCode.find(code);
        return it == m_byCode.end() ? nullptr : &m_instruments[it->second];
    }
    const auto it = m_byKey.find(exchange + ":" + code);
    return it == m_byKey.end() ? nullptr : &m_instruments[it->second];
}

std::vector<const Universe::Instrument*> Universe::ofExchange(const std::string& exchange) const
{
    std::vector<const Instrument*> out;
    for (const Instrument& i : m_instruments)
        if (i.exchange == exchange) out.push_back(&i);
    return out;
}

std::vector<const Universe::Instrument*> Universe::derivativesOf(const std::string& underlying) const
{
    std::vector<const Instrument*> out;
    for (const Instrument& i : m_instruments)
        if (i.underlying == underlying) out.push_back(&i);
    return out;
}

const Universe::Members* Universe::membersOf(const std::string& code) const
{
    for (const Members& m : m_members)
        if (m.code == code) return &m;
    return nullptr;
}

Universe::Block Universe::blockTree(int version) const
{
    const auto& inds = industries();
    std::vector<std::size_t> mainland, hk, us, derivatives, everything;
    for (std::size_t n = 0; n < m_instruments.size(); ++n) {
        const Instrument& i = m_instruments[n];
        if (i.kind == Kind::Index || i.kind == Kind::Sector) continue;
        // The overview's markets are the mainland, Hong Kong and the US.
        if (exchangeNumber(i.exchange) == 8) continue;
        if (!i.inFiles) {
            // The server's blocks may name a stock the files lack; the terminal drops it.
            mainland.push_back(n);
            continue;
        }
        if (i.kind != Kind::Stock) {
            if (i.underlying == kHkUnderlying) derivatives.push_back(n);
            continue;
        }
        const int e = exchangeNumber(i.exchange);
        (e == 5 || e == 6 ? mainland : e == 7 ? hk : us).push_back(n);
        // The A-share market's whole-market block: its stocks only, as its list asks that
        // market's quotes for its rows.
        if ((e == 5 || e == 6) && static_cast<int>(everything.size()) < kBigBlockSize) everything.push_back(n);
    }
    auto leaf = [](std::string name, std::string english) {
        Block b;
        b.name = std::move(name);
        b.englishName = std::move(english);
        return b;
    };
    auto group = [&](const char* name, const char* english, int count, const std::vector<std::size_t>& stocks,
                     const auto& nameOf, const auto& belongs) {
        Block b = leaf(name, english);
        for (int c = 0; c < count; ++c) {
            const auto names = nameOf(c);
            Block child = leaf(names.first, names.second);
            for (std::size_t s = 0; s < stocks.size(); ++s)
                if (belongs(m_instruments[stocks[s]], s, c)) child.contracts.push_back(stocks[s]);
            b.children.push_back(std::move(child));
        }
        return b;
    };
    auto industryName = [&inds](int c) {
        return std::make_pair(std::string(inds[static_cast<std::size_t>(c)].simplified),
                              std::string(inds[static_cast<std::size_t>(c)].english));
    };
    auto byIndustry = [](const Instrument& i, std::size_t, int c) { return i.industry == c; };
    auto byHkIndustry = [](const Instrument& i, std::size_t, int c) { return i.industry % 14 == c; };
    auto named = [](const Named* table) {
        return [table](int c) { return std::make_pair(std::string(table[c].name), std::string(table[c].english)); };
    };
    auto byPlace = [](int modulus) {
        return [modulus](const Instrument&, std::size_t s, int c) { return static_cast<int>(s % static_cast<std::size_t>(modulus)) == c; };
    };

    // The root's children are the markets, named as the market page's menu and notice bar
    // know them (A股, 港股, 美股 in this order); each market holds its blocks.
    Block root = leaf("全部", "All");
    Block aShares = leaf("A股", "A-shares");
    Block hongKong = leaf("港股", "HK");
    Block america = leaf("美股", "US");
    if (version == 2) {
        aShares.children.push_back(group("沪深行业", "A-share industries", 13, mainland, industryName, byIndustry));
        hongKong.children.push_back(group("港股行业", "Hong Kong industries", 5, hk, industryName, byHkIndustry));
        root.children.push_back(std::move(aShares));
        root.children.push_back(std::move(hongKong));
        return root;
    }
    aShares.children.push_back(group("沪深行业", "A-share industries", 40, mainland, industryName, byIndustry));
    aShares.children.push_back(group("沪深概念", "A-share concepts", 28, mainland, named(kConcepts), byPlace(28)));
    aShares.children.push_back(group("沪深地域", "A-share regions", 27, mainland, named(kRegions), byPlace(27)));
    Block whole = leaf("全市场", "Whole market");
    whole.contracts = everything;
    aShares.children.push_back(std::move(whole));
    hongKong.children.push_back(group("港股行业", "Hong Kong industries", 14, hk, industryName, byHkIndustry));
    hongKong.children.push_back(group("港股主题", "Hong Kong themes", 13, hk, named(kHkThemes), byPlace(13)));
    Block warrants = leaf("窝轮牛熊", "Warrants and CBBCs");
    Block related = leaf(m_instruments[m_byKey.at(std::string("HKEX:") + kHkUnderlying)].name + "相关",
                         "Related to " + std::string(kHkUnderlying));
    related.contracts = derivatives;
    warrants.children.push_back(std::move(related));
    hongKong.children.push_back(std::move(warrants));
    Block china = leaf("中概股", "China concept stocks");
    for (std::size_t s = 0; s < us.size(); s += 4) china.contracts.push_back(us[s]);
    america.children.push_back(std::move(china));
    // A long block name, as a theme's can be, but a name, not a sentence.
    Block longName = leaf("人工智能与云计算基础设施", "AI and cloud infrastructure");
    for (std::size_t s = 1; s < us.size(); s += 3) longName.contracts.push_back(us[s]);
    america.children.push_back(std::move(longName));
    america.children.push_back(leaf("新上市", "New listings")); // empty
    // More blocks than a row holds: the rest goes to the menu's overflow.
    Block usIndustries = group("", "", 14, us, industryName, byHkIndustry);
    for (Block& b : usIndustries.children) america.children.push_back(std::move(b));
    root.children.push_back(std::move(aShares));
    root.children.push_back(std::move(hongKong));
    root.children.push_back(std::move(america));
    return root;
}

} // namespace Testing
} // namespace QV
