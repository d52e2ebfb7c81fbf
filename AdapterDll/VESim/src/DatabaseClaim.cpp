#include <VESim/DatabaseClaim.h>

#include <VESim/DbImpl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace QV {
namespace AdapterDll {
namespace VESim {

namespace {

// Record locks belong to the process and go with the first close of any descriptor of the
// file, so the process keeps one descriptor per lock file, shared by its adapters.
struct Held {
    int fd = -1;
    std::map<std::string, std::string> adapters; // reference prefix -> adapter name
};

std::mutex& registryMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<std::string, Held>& registry()
{
    static auto* r = new std::map<std::string, Held>;
    return *r;
}

std::string processName(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string folderOf(const std::string& file)
{
    const std::string::size_type slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

std::string DatabaseClaim::referencePrefix(const std::string& adapterName) { return adapterName.substr(0, 14); }

DatabaseClaim::DatabaseClaim(std::string file, std::string prefix) : m_file(std::move(file)), m_prefix(std::move(prefix))
{
}

std::unique_ptr<DatabaseClaim> DatabaseClaim::take(const std::string& databaseFile, const std::string& adapterName,
                                                   std::string& error)
{
    const std::string prefix = referencePrefix(adapterName);
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& held = registry();
    auto it = held.find(databaseFile);
    if (it != held.end()) {
        auto other = it->second.adapters.find(prefix);
        if (other != it->second.adapters.end()) {
            error = "adapters " + other->second + " and " + adapterName + " on " + databaseFile +
                    " would make the same order references (Demo_O_" + prefix +
                    "...): names of adapters sharing a database must differ within their first 14 characters";
            return nullptr;
        }
        it->second.adapters[prefix] = adapterName;
        return std::unique_ptr<DatabaseClaim>(new DatabaseClaim(databaseFile, prefix));
    }

    const std::string lockFile = databaseFile + ".lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + lockFile + ": " + std::strerror(errno);
        return nullptr;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &fl) != 0) {
        const int lockError = errno;
        struct flock who {};
        who.l_type = F_WRLCK;
        who.l_whence = SEEK_SET;
        std::string holder;
        if (::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK) {
            const std::string name = processName(who.l_pid);
            holder = "process " + std::to_string(who.l_pid) + (name.empty() ? std::string() : " (" + name + ")");
        }
        ::close(fd);
        if (lockError == EACCES || lockError == EAGAIN)
            error = databaseFile + " is in use by " + (holder.empty() ? std::string("another process") : holder) +
                    "; one program at a time may use a simulated exchange's database";
        else
            error = "cannot lock " + lockFile + ": " + std::strerror(lockError);
        return nullptr;
    }
    Held entry;
    entry.fd = fd;
    entry.adapters[prefix] = adapterName;
    held.emplace(databaseFile, std::move(entry));
    return std::unique_ptr<DatabaseClaim>(new DatabaseClaim(databaseFile, prefix));
}

DatabaseClaim::~DatabaseClaim()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& held = registry();
    auto it = held.find(m_file);
    if (it == held.end()) return;
    it->second.adapters.erase(m_prefix);
    if (!it->second.adapters.empty()) return;
    ::close(it->second.fd); // releases the lock
    held.erase(it);
}

int openClaimedDatabase(DbImpl& db, const std::string& databaseFile, const std::string& adapterName,
                        std::unique_ptr<DatabaseClaim>& claim, std::string& error)
{
    claim = DatabaseClaim::take(databaseFile, adapterName, error);
    if (!claim) return -1;
    auto fail = [&](const std::string& reason) {
        error = reason;
        claim.reset();
        return -1;
    };
    // SQLite would make an empty file, or open a read-only one and fail at the first order.
    if (::access(databaseFile.c_str(), F_OK) != 0)
        return fail(databaseFile + " does not exist (set it up with the simulated exchange's vesim_setup)");
    if (::access(databaseFile.c_str(), R_OK | W_OK) != 0)
        return fail(databaseFile + " cannot be written: " + std::strerror(errno));
    const std::string folder = folderOf(databaseFile);
    if (::access(folder.c_str(), W_OK) != 0)
        return fail("the folder " + folder + " of " + databaseFile + " cannot be written: " + std::strerror(errno));
    if (db.open("sqlite://file:///" + databaseFile) != 0) return fail("cannot open " + databaseFile);
    std::vector<AccountRow> accounts;
    std::vector<OrderRow> orders;
    std::vector<TradeRow> trades;
    std::vector<PositionRow> positions;
    if (db.selectAccountInfo("0", {}, accounts) != 0 || db.selectInterOrderRtn("0", {}, orders) != 0 ||
        db.selectInterTradeRtn("0", {}, trades) != 0 || db.selectPositionStatics("0", {}, positions) != 0)
        return fail(databaseFile + " does not hold the simulated exchange's tables (set it up with vesim_setup)");
    return 0;
}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
