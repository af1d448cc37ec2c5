// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file opened for reading, closed when it goes out of scope.
#include <cstdio>
#include <string>

namespace pellomir {

class ReadOnlyFile {
public:
    // An empty path opens nothing.
    explicit ReadOnlyFile(const std::string& path) : m_file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {}
    ~ReadOnlyFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    FILE* get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    FILE* m_file;
};

}  // namespace pellomir
