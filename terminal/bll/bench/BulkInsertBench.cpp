// 30,000 instrument rows written in one transaction through QV_Persistence into a real
// database file, against the same rows written with SQLite's own prepared statement as the
// baseline.

#include <QV/Base/Persistence/SqlDB.h>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Row {
    std::string code;
    int exchange;
    std::string name;
    double price;
    int unit;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> r = [] {
        std::vector<Row> v;
        for (int i = 0; i < 30000; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "%06d", i);
            v.push_back({code, 5 + i % 6, "INSTRUMENT NAME " + std::to_string(i), 10.0 + i * 0.01, 100});
        }
        return v;
    }();
    return r;
}

std::string freshFile()
{
    static int n = 0;
    std::string path = "/tmp/qv-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".db";
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    return path;
}

void dropFile(const std::string& path)
{
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
}

const char* const createTable =
    "create table instruments(code varchar(32) not null, exchange int not null, name text, price double, unit int, "
    "primary key(code, exchange))";

void BM_BulkInsert30000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshFile();
        auto db = QV::Base::Persistence::SqlDB::open("sqlite://file:///" + path);
        db->execute(createTable);
        state.ResumeTiming();
        db->execute("begin");
        for (const Row& r : rows())
            db->execute("insert into instruments values(?, ?, ?, ?, ?)", {r.code, r.exchange, r.name, r.price, r.unit});
        db->execute("commit");
        state.PauseTiming();
        db.reset();
        dropFile(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_BulkInsert30000)->Unit(benchmark::kMillisecond);

void BM_BulkInsert30000BaselineSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshFile();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr);
        sqlite3_exec(db, createTable, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "insert into instruments values(?, ?, ?, ?, ?)", -1, &stmt, nullptr);
        for (const Row& r : rows()) {
            sqlite3_bind_text(stmt, 1, r.code.data(), static_cast<int>(r.code.size()), SQLITE_STATIC);
            sqlite3_bind_int(stmt, 2, r.exchange);
            sqlite3_bind_text(stmt, 3, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_double(stmt, 4, r.price);
            sqlite3_bind_int(stmt, 5, r.unit);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        dropFile(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_BulkInsert30000BaselineSqlite)->Unit(benchmark::kMillisecond);

} // namespace
