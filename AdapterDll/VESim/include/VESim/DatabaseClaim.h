#pragma once

#include <memory>
#include <string>

namespace QV {
namespace AdapterDll {
namespace VESim {

// An adapter's hold on a simulated exchange's database file. Two processes on one database
// would continue from the same order and trade numbers and overwrite each other's account
// row, so the first process takes an advisory lock on "<database>.lock" and every other one
// is refused, with the holder named. Adapters of one process may share a database, but not
// when their names would make the same order references (only the first 14 characters of
// an adapter name fit into a reference). The hold ends when the claim is destroyed.
class DatabaseClaim {
public:
    // Null, with the reason in `error`, when another process holds the database, when the
    // lock file cannot be made, or when an adapter of this process on the same database makes
    // the same references as `adapterName`.
    static std::unique_ptr<DatabaseClaim> take(const std::string& databaseFile, const std::string& adapterName,
                                               std::string& error);
    ~DatabaseClaim();
    DatabaseClaim(const DatabaseClaim&) = delete;
    DatabaseClaim& operator=(const DatabaseClaim&) = delete;

    // What an adapter name contributes to its order references ("Demo_O_" + this + number).
    static std::string referencePrefix(const std::string& adapterName);

private:
    DatabaseClaim(std::string file, std::string prefix);

    std::string m_file;
    std::string m_prefix;
};

// Opens a simulated exchange's database for an adapter under the claim above: the file must
// exist, be writable in a writable folder and hold the simulator's tables. 0, or -1 with the
// reason in `error` (the claim is then released).
class DbImpl;
int openClaimedDatabase(DbImpl& db, const std::string& databaseFile, const std::string& adapterName,
                        std::unique_ptr<DatabaseClaim>& claim, std::string& error);

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
