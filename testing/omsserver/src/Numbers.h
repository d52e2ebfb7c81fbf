#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace QV {
namespace Testing {

// Where the server notes how far its numbers went ("O…", "P<account>-…", fills, condition and
// borrow orders): lines "<key> <mark>", every number below a key's mark possibly given out.
// A server started again on the same file numbers on from the marks, so no number names two
// orders or fills. Used under the server's mutex.
class NumberFile {
public:
    // Takes the marks the file holds and writes them back alone (a line cut by a kill goes).
    // False when the file cannot be written.
    bool open(const std::string& path)
    {
        std::map<std::string, long long> marks;
        {
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream s(line);
                std::string key;
                long long mark = 0;
                std::string rest;
                if (!(s >> key >> mark) || (s >> rest) || mark < 1) continue;
                marks[key] = std::max(marks[key], mark);
            }
        }
        // Written whole beside it and renamed over it: a kill meanwhile leaves the old file.
        m_marks = std::move(marks);
        m_out.close();
        const std::string fresh = path + ".new";
        {
            std::ofstream out(fresh, std::ios::out | std::ios::trunc);
            for (const auto& kv : m_marks) out << kv.first << ' ' << kv.second << '\n';
            out.flush();
            if (!out.good()) return false;
        }
        if (std::rename(fresh.c_str(), path.c_str()) != 0) return false;
        m_out.open(path, std::ios::out | std::ios::app);
        return m_out.good();
    }
    bool isOpen() const { return m_out.is_open(); }
    // The first number a key may give out: 1, or its mark.
    long long start(const std::string& key) const
    {
        auto it = m_marks.find(key);
        return it == m_marks.end() ? 1 : it->second;
    }
    // Notes that numbers of the key below `mark` may be given out; written before the first of
    // them is, so a killed server has noted every number it gave.
    void note(const std::string& key, long long mark)
    {
        m_marks[key] = mark;
        m_out << key << ' ' << mark << '\n';
        m_out.flush();
    }

private:
    std::map<std::string, long long> m_marks;
    std::ofstream m_out;
};

// Numbers given out one after the other from 1. Tied to a file, it notes a block of numbers
// before it gives out the first of them: the file stays small at a thousand numbers a second,
// and a restart skips what is left of the last block.
class NumberRun {
public:
    // The next number.
    int operator++(int)
    {
        const long long n = m_next++;
        if (m_file && n >= m_noted) {
            m_noted = n + std::max(100LL, n / 8);
            m_file->note(m_key, m_noted);
        }
        return static_cast<int>(std::min<long long>(n, INT_MAX));
    }
    // Numbers on after those the file noted under `key`.
    void tieTo(NumberFile& file, const std::string& key)
    {
        m_file = &file;
        m_key = key;
        m_next = std::max(m_next, file.start(key));
        m_noted = m_next;
    }

private:
    long long m_next = 1;
    long long m_noted = 0;
    NumberFile* m_file = nullptr;
    std::string m_key;
};

} // namespace Testing
} // namespace QV
