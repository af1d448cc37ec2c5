// SPDX-License-Identifier: GPL-3.0-or-later
#include "treeremove/InstallRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace treeremove {

namespace {

struct KindWord {
    Kind kind;
    const char* word;
};
// One table serves both directions: a Kind needs a row here to be written by KindName and read
// back by KindNamed.
const KindWord kKinds[] = {
    {Kind::Folder, "folder"},
    {Kind::File, "file"},
    {Kind::WorkFile, "work-file"},
    {Kind::WorkFolder, "work-folder"},
};

// Records are small; anything larger is not one.
constexpr off_t kMaxRecordSize = 16 * 1024 * 1024;

// "." is 0, "a" is 1 and "a/b/c" is 3. Paths are checked before this, so no part is empty and the
// count of '/' plus one is the count of parts.
int Depth(const std::string& path) {
    return path == "." ? 0 : static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1;
}

}  // namespace

const char* KindName(Kind kind) {
    for (const KindWord& k : kKinds)
        if (k.kind == kind) return k.word;
    // A Kind with no row here is written as "file".
    return "file";
}

bool KindNamed(const std::string& word, Kind* kind) {
    for (const KindWord& k : kKinds) {
        if (word == k.word) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// Accepts "." alone, and otherwise only relative paths with no empty, "." or ".." part. "bin/app"
// passes, while "a//b", "a/./b" and "../x" fail.
bool IsUsableRecordPath(const std::string& path) {
    if (path == ".") return true;
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (unsigned char c : path) {
        // Control characters include the tab and newline that separate fields and lines of a
        // record.
        if (c < 0x20 || c == 0x7f) return false;
    }
    std::size_t i = 0;
    while (true) {
        const std::size_t j = path.find('/', i);
        const std::string part = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (part.empty() || part == "." || part == "..") return false;
        if (j == std::string::npos) return true;
        i = j + 1;
    }
}

bool IsPackageName(const std::string& name) {
    // Needs at least two characters, the first a lowercase letter or digit, and the rest may also
    // be '+', '-' or '.'. "g++" passes, but "-x" and "A1" fail.
    if (name.size() < 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && (i == 0 || (c != '+' && c != '-' && c != '.'))) return false;
    }
    return true;
}

// Each line is "word<TAB>value"; blank lines and lines starting with '#' are skipped. A repeated
// entry is kept once, and a later package line replaces an earlier one. On any bad line `record`
// is emptied and the 1-based line number is reported.
bool ParseRecord(const std::string& text, InstallRecord* record, std::string* error) {
    InstallRecord out;
    std::size_t start = 0;
    int number = 0;
    // The '<=' reads a last line that has no newline. A trailing newline adds one empty line,
    // which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::string word = line.substr(0, tab);
        // A line without a tab has an empty value, which neither check accepts.
        const std::string value = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        bool ok = false;
        Kind kind = Kind::File;
        if (word == "package") {
            ok = IsPackageName(value);
            if (ok) out.package = value;
        } else if (KindNamed(word, &kind)) {
            // "." may only be a folder entry: the install folder itself is removed only when it is
            // empty.
            ok = IsUsableRecordPath(value) && (value != "." || kind == Kind::Folder);
            const RecordEntry entry{kind, value};
            if (ok && std::find(out.entries.begin(), out.entries.end(), entry) == out.entries.end())
                out.entries.push_back(entry);
        }
        if (!ok) {
            if (error) *error = "line " + std::to_string(number) + " cannot be understood";
            *record = InstallRecord();
            return false;
        }
    }
    *record = out;
    return true;
}

bool LoadRecord(const std::string& folder, InstallRecord* record, std::string* error) {
    const std::string path = folder + '/' + kRecordFileName;
    // O_NOFOLLOW makes a link in place of the record fail with ELOOP. O_NONBLOCK keeps a FIFO from
    // blocking the open, and the S_ISREG check below then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        if (fd >= 0) close(fd);
        // A missing file, a link or anything not a regular file is "missing"; other open errors
        // are "cannot be read".
        if (error) {
            *error = fd < 0 && err != ENOENT && err != ELOOP ? std::string(kRecordFileName) + " cannot be read"
                                                             : std::string(kRecordFileName) + " is missing";
        }
        return false;
    }
    if (st.st_size > kMaxRecordSize) {
        close(fd);
        if (error) *error = std::string(kRecordFileName) + " is too large";
        return false;
    }
    std::string text;
    char buf[65536];
    ssize_t n = 0;
    // Never more than one byte past the largest record (the file may have
    // grown since it was looked at).
    std::size_t room = static_cast<std::size_t>(kMaxRecordSize) + 1;
    while (room > 0 && (n = read(fd, buf, std::min(sizeof buf, room))) > 0) {
        text.append(buf, static_cast<std::size_t>(n));
        room -= static_cast<std::size_t>(n);
    }
    if (room == 0) n = 0;
    close(fd);
    if (n < 0) {
        if (error) *error = std::string(kRecordFileName) + " cannot be read";
        return false;
    }
    // Reading stops after kMaxRecordSize + 1 bytes, so a file that grew past the limit after fstat
    // shows here as one byte too many.
    if (text.size() > static_cast<std::size_t>(kMaxRecordSize)) {
        if (error) *error = std::string(kRecordFileName) + " is too large";
        return false;
    }
    std::string why;
    if (!ParseRecord(text, record, &why)) {
        if (error) *error = std::string(kRecordFileName) + ": " + why;
        return false;
    }
    return true;
}

// Files and work folders go first. The record follows, and must go before the folders, or the
// folder "." would be kept for holding it. Folders go last, deepest first, and a folder holding
// something else is reported in `kept`.
void RemoveRecorded(TreeRemover& remover, const std::string& folder, const InstallRecord& record,
                    RemovalReport* report) {
    Lines failures;
    // Paths named because they now lead through a link (or are not what was
    // installed) hold nothing of the installation: the record may go.
    bool allDone = true;
    for (const RecordEntry& e : record.entries) {
        switch (e.kind) {
        case Kind::File:
        case Kind::WorkFile:
            allDone &= remover.removeBelow(folder, e.path, Listed::File, &failures);
            break;
        case Kind::WorkFolder:
            allDone &= remover.removeBelow(folder, e.path, Listed::Tree, &failures);
            break;
        case Kind::Folder:
            break;
        }
    }
    // The record is removed only when every file and work folder counted as done; otherwise it
    // stays beside what was left.
    if (allDone) remover.removeBelow(folder, kRecordFileName, Listed::File, &failures);
    std::vector<RecordEntry> folders;
    for (const RecordEntry& e : record.entries)
        if (e.kind == Kind::Folder) folders.push_back(e);
    // Deepest first, so "a/b" (2) is tried before "a" (1) and then "." (0). Folders of equal depth
    // keep record order.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const RecordEntry& a, const RecordEntry& b) { return Depth(a.path) > Depth(b.path); });
    for (const RecordEntry& e : folders) {
        bool kept = false;
        remover.removeBelow(folder, e.path, Listed::Folder, &failures, &kept);
        if (kept) report->kept.push_back(e.path == "." ? folder : folder + '/' + e.path);
    }
    // Several listed paths may be left for one reason (a folder moved away
    // and left as a link, a mount point): each is named once.
    for (const std::string& f : failures) {
        // Duplicates are dropped against lines already in the report as well as within this call.
        if (std::find(report->failures.begin(), report->failures.end(), f) == report->failures.end())
            report->failures.push_back(f);
    }
}

}  // namespace treeremove
