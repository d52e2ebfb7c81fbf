#include <VESim/DemoSetup.h>

#include <VESim/DatabaseClaim.h>
#include <VESim/DbImpl.h>

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/XmlConfig.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace QV {
namespace AdapterDll {
namespace VESim {

namespace {

using namespace QV::Base::Adapter;

int setUpAccount(const std::string& folder, const std::string& id, DbImpl::Layout layout, const std::string& userID,
                 const std::string& investorID, std::ostream& out, std::string& error)
{
    const std::string name = layout == DbImpl::Layout::VEAsyc ? "AdapterVEAsyc.db" : "AdapterVE.db";
    const std::string file = folder + "/config/" + name;
    if (::mkdir((folder + "/config").c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + "/config: " + std::strerror(errno);
        return -1;
    }
    // The claim refuses a database that a running host holds; the tool makes no references.
    std::string claimError;
    auto claim = DatabaseClaim::take(file, "vesim_setup:" + id, claimError);
    if (!claim) {
        error = claimError;
        return -1;
    }
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make " + file + ": " + std::strerror(errno);
        return -1;
    }
    ::close(fd);
    DbImpl db(layout);
    if (db.open("sqlite://file:///" + file) != 0 || db.createTables() != 0) {
        error = "cannot set up the tables of " + file;
        return -1;
    }
    if (investorID.empty()) {
        error = "adapter " + id + " has no investorID";
        return -1;
    }
    std::vector<AccountRow> rows;
    if (db.selectAccountInfo("accountID=?", {investorID}, rows) != 0) {
        error = "cannot read the accounts of " + file;
        return -1;
    }
    if (!rows.empty()) {
        out << id << ": account " << investorID << " kept in config/" << name << std::endl;
        return 0;
    }
    AccountRow row;
    setText(row.userID, userID);
    setText(row.accountID, investorID);
    AccountInfo& a = row.info;
    a.m_tradingDay = static_cast<int>(QV::Base::Common::UTC().toBeiJing2() / 1000000000LL);
    a.m_currency = Currency::CNY;
    a.m_preBalance = a.m_balance = a.m_available = a.m_fetch = a.m_dynamicRights = 1000000.0;
    a.m_marginTradeEnableQuota = a.m_shortSellEnableQuota = 1000000.0;
    a.m_exchangeRate = 1.0;
    if (db.replaceAccountInfo(row) != 0) {
        error = "cannot write the demo account into " + file;
        return -1;
    }
    out << id << ": demo account " << investorID << " with 1000000.00 CNY in config/" << name << std::endl;
    return 0;
}

} // namespace

int setUpDemo(const std::string& configPath, const std::string& folder, std::ostream& out, std::string& error)
{
    QV::Base::Common::XmlConfig config;
    const int rc = config.loadFile(configPath);
    if (rc != 0) {
        error = rc == -1 ? "cannot read " + configPath : configPath + " is not well-formed XML";
        return -1;
    }
    std::vector<std::string> ids;
    splitString(config.getString("/configure/adapters/trade", std::string()), ",", ids);
    int found = 0;
    for (const std::string& id : ids) {
        const std::string at = "/configure/adapters/" + id;
        const std::string file = AdapterFactory::pluginFileName(config.getString(at + "/dll", std::string()));
        DbImpl::Layout layout;
        if (file == "libQV_Adapter_VE.so")
            layout = DbImpl::Layout::VE;
        else if (file == "libQV_Adapter_VE_Asyc.so")
            layout = DbImpl::Layout::VEAsyc;
        else
            continue;
        ++found;
        if (setUpAccount(folder, id, layout, config.getString(at + "/userID", std::string()),
                         config.getString(at + "/investorID", std::string()), out, error) != 0)
            return -1;
    }
    if (found == 0) out << "no simulated exchange in " << configPath << std::endl;
    return 0;
}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
