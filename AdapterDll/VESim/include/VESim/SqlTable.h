#pragma once

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Persistence/ResultSet.h>
#include <QV/Base/Persistence/SqlDB.h>
#include <QV/Base/Persistence/SqlValue.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace QV {
namespace AdapterDll {
namespace VESim {

namespace P = QV::Base::Persistence;

// One column of a table: its name and how a row's field is written and read back.
template <class Row>
struct Column {
    const char* name;
    std::function<P::SqlValue(const Row&)> get;
    std::function<void(Row&, const P::ResultSet&, int)> set;
};

using QV::Base::Adapter::setText;
using QV::Base::Adapter::textOf;

// Maps rows of one type onto a table: every statement names the columns in order and binds
// every value, so no value ever becomes part of the statement's text.
template <class Row>
class SqlTable {
public:
    SqlTable(std::string name, std::vector<Column<Row>> columns) : m_name(std::move(name)), m_columns(std::move(columns))
    {
        std::string list, marks;
        for (const auto& c : m_columns) {
            list += (list.empty() ? "" : ",") + std::string(c.name);
            marks += marks.empty() ? "?" : ",?";
        }
        m_select = "select " + list + " from " + m_name;
        m_replace = "replace into " + m_name + "(" + list + ") values(" + marks + ")";
    }

    const std::string& name() const { return m_name; }

    // Appends the rows matching `where` (a condition over "?" parameters; empty: every row)
    // to `rows`; 0, or -1 when there is no database or the statement could not run.
    int select(P::SqlDB* db, const std::string& where, const P::SqlValues& args, std::vector<Row>& rows) const
    {
        if (db == nullptr) return -1;
        auto rs = db->query(where.empty() ? m_select : m_select + " where " + where, args);
        if (!rs) return -1;
        int step;
        while ((step = rs->step()) == 0) {
            Row row{};
            for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) m_columns[i].set(row, *rs, i);
            rows.push_back(std::move(row));
        }
        return step < 0 ? -1 : 0;
    }

    int replace(P::SqlDB* db, const Row& row) const
    {
        if (db == nullptr) return -1;
        P::SqlValues values;
        values.reserve(m_columns.size());
        for (const auto& c : m_columns) values.push_back(c.get(row));
        return db->execute(m_replace, values);
    }

private:
    std::string m_name;
    std::vector<Column<Row>> m_columns;
    std::string m_select;
    std::string m_replace;
};

// Column builders over an expression on the row `r`.
#define VESIM_INT(column, expr)                                                                \
    Column<Row>{column, [](const Row& r) { return P::SqlValue(static_cast<int>(r.expr)); },   \
                [](Row& r, const P::ResultSet& s, int c) {                                     \
                    r.expr = static_cast<std::remove_reference_t<decltype(r.expr)>>(s.getInt(c)); \
                }}
#define VESIM_REAL(column, expr)                                                               \
    Column<Row>{column, [](const Row& r) { return P::SqlValue(r.expr); },                      \
                [](Row& r, const P::ResultSet& s, int c) { r.expr = s.getDouble(c); }}
#define VESIM_TEXT(column, expr)                                                               \
    Column<Row>{column, [](const Row& r) { return P::SqlValue(textOf(r.expr)); },              \
                [](Row& r, const P::ResultSet& s, int c) { setText(r.expr, s.getString(c)); }}
// A column written empty and never read back (the password columns).
#define VESIM_EMPTY(column)                                                                    \
    Column<Row>{column, [](const Row&) { return P::SqlValue(""); }, [](Row&, const P::ResultSet&, int) {}}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
