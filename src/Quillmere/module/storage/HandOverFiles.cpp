// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/HandOverFiles.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include "savefile/savefile.h"
#include "storage/QorAutoStorage.h"

// The search result is read as a stream by the parser that the toolkit's
// tree reader runs on (same features, so the same texts are accepted and the
// same element texts come out), without the tree: a large batch is read in
// time and memory that grow with its records only.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include "ziraz/genericds.h"
#include "ziraz/xmlguard.h"

namespace {

// One element of the part of a channel record that is kept while it is
// read: its name, its whole text (the text of everything below it, as a tree
// reader gives it) and its child elements.
struct Node {
    QString name;
    QString text;
    bool keepsText = true;
    std::vector<std::unique_ptr<Node>> children;

    const Node* child(const QString& childName) const {
        for (const auto& c : children)
            if (c->name == childName) return c.get();
        return nullptr;
    }
    // First element of that name below this one, breadth first.
    const Node* descendant(const QString& wanted) const {
        std::vector<const Node*> level{this};
        while (!level.empty()) {
            std::vector<const Node*> next;
            for (const Node* n : level)
                for (const auto& c : n->children) {
                    if (c->name == wanted) return c.get();
                    next.push_back(c.get());
                }
            level.swap(next);
        }
        return nullptr;
    }
    std::function<QString(const QString&)> childTexts() const {
        return [this](const QString& childName) {
            const Node* c = child(childName);
            return c ? c->text : QString();
        };
    }
};

// The head texts and the channel of a record from its element (files
// aside), as ChannelFiles::FromElement reads them.
void FinishRecord(ChannelFiles* record, const Node& head) {
    record->FromHeadTexts(head.childTexts());
    if (const Node* info = head.child(QStringLiteral("ChannelInfo"))) {
        // The channel element itself, or the first one it holds.
        const Node* channel = info;
        if (info->name != QLatin1String("CChannel")) {
            if (const Node* nested = info->descendant(QStringLiteral("CChannel"))) channel = nested;
        }
        record->ChannelInfo.fromChildTexts(channel->childTexts());
    }
}

// Reads the children of the root: each "PlaybackFilesOfChannel" becomes a
// record, as ChannelFiles::FromElement reads it; each file of its (first)
// "SingleFileList" is made into its record as soon as it ends.
class ChannelHandler : public QXmlDefaultHandler {
public:
    ChannelHandler(std::vector<std::unique_ptr<ChannelFiles>>* records, int* unknown)
        : m_records(records), m_unknown(unknown) {}
    ~ChannelHandler() override {
        // A record cut off by an error: its files belong to nobody else.
        if (m_record)
            for (APT_QMR::CSingleFile* f : m_record->SingleFileList) delete f;
    }

    bool startElement(const QString&, const QString&, const QString& qName, const QXmlAttributes&) override {
        ++m_depth;
        if (m_skipFrom > 0) return true;
        if (m_depth == 1) return true;  // the root
        if (m_depth == 2) {
            if (qName != QLatin1String("PlaybackFilesOfChannel")) {
                if (m_unknown) ++*m_unknown;
                m_skipFrom = m_depth;
                return true;
            }
            m_record.reset(new ChannelFiles);
            m_head.reset(new Node);
            m_head->name = qName;
            m_head->keepsText = false;
            m_open.assign(1, m_head.get());
            m_listSeen = false;
            return true;
        }
        if (m_depth == 3 && qName == QLatin1String("SingleFileList")) {
            // Only the first list is read; its files are not kept as elements.
            if (m_listSeen) {
                m_skipFrom = m_depth;
                return true;
            }
            m_listSeen = true;
            m_inList = true;
            m_open.push_back(nullptr);
            return true;
        }
        if (m_inList && m_depth == 4) {
            m_file.reset(new Node);
            m_file->name = qName;
            m_file->keepsText = false;
            m_open.push_back(m_file.get());
            return true;
        }
        Node* parent = m_open.empty() ? nullptr : m_open.back();
        if (!parent) {
            m_skipFrom = m_depth;  // text of the list itself: not read
            return true;
        }
        parent->children.emplace_back(new Node);
        Node* node = parent->children.back().get();
        node->name = qName;
        m_open.push_back(node);
        return true;
    }

    bool endElement(const QString&, const QString&, const QString&) override {
        const int depth = m_depth--;
        if (m_skipFrom > 0) {
            if (depth == m_skipFrom) m_skipFrom = 0;
            return true;
        }
        if (depth == 1) return true;
        if (!m_open.empty()) m_open.pop_back();
        if (m_inList && depth == 4) {
            auto* file = new APT_QMR::CSingleFile;
            file->fromChildTexts(m_file->childTexts());
            m_record->SingleFileList.push_back(file);
            m_file.reset();
        } else if (m_inList && depth == 3) {
            m_inList = false;
        } else if (depth == 2) {
            finishRecord();
        }
        return true;
    }

    bool characters(const QString& text) override {
        if (m_depth == 0) return false;  // as the tree reader: no text outside the root
        if (m_skipFrom > 0) return true;
        for (Node* n : m_open)
            if (n && n->keepsText) n->text += text;
        return true;
    }

    bool fatalError(const QXmlParseException& e) override {
        m_message = e.message();
        m_line = e.lineNumber();
        m_column = e.columnNumber();
        return false;
    }

    QString errorText(const QString& name) const {
        return QStringLiteral("%1: %2 (line %3, column %4)").arg(name, m_message).arg(m_line).arg(m_column);
    }

private:
    void finishRecord() {
        FinishRecord(m_record.get(), *m_head);
        m_records->push_back(std::move(m_record));
        m_head.reset();
        m_open.clear();
    }

    std::vector<std::unique_ptr<ChannelFiles>>* m_records;
    int* m_unknown;
    int m_depth = 0;
    int m_skipFrom = 0;  // depth of an element whose content is not read
    std::unique_ptr<ChannelFiles> m_record;
    std::unique_ptr<Node> m_head;  // the record's element, without its files
    std::unique_ptr<Node> m_file;  // the file being read
    std::vector<Node*> m_open;     // open elements of the record (null: the list)
    bool m_listSeen = false;
    bool m_inList = false;
    QString m_message;
    int m_line = 0;
    int m_column = 0;
};


// The form the viewer writes, read straight from the text into the records:
// elements without attributes, texts without references, nothing else but
// an XML declaration. Whatever the text holds beyond that (comments,
// instructions, a document type, CDATA, attributes, references, a carriage
// return, characters a parser may refuse, a document that is not
// well-formed, nesting deeper than the check allows) makes it give up before
// anything is kept, and the file goes the general way (the check, then the
// stream parser): every such file reads, or is refused, exactly as before.
// Within its form it gives what the stream parser gives: texts that are
// only blanks (QChar::isSpace) are left out, an element's text is the text
// of everything below it, the first child of a name counts.
class PlainReader {
public:
    explicit PlainReader(const QString& text) : m_text(text), m_c(text.constData()), m_size(text.size()) {
        m_names = APT_QMR::CSingleFile::FieldNames();
        for (int f = 0; f < APT_QMR::CSingleFile::FieldCount; ++f) m_nameLengths[f] = std::strlen(m_names[f]);
    }
    ~PlainReader() {
        if (m_record)
            for (APT_QMR::CSingleFile* f : m_record->SingleFileList) delete f;
        for (const auto& r : m_records)
            for (APT_QMR::CSingleFile* f : r->SingleFileList) delete f;
    }

    // True when the whole text was read; the records and the count of
    // unknown children of the root are then handed over.
    bool read(std::vector<std::unique_ptr<ChannelFiles>>* records, int* unknown) {
        if (!scan()) return false;
        *records = std::move(m_records);
        m_records.clear();
        *unknown = m_unknown;
        return true;
    }

private:
    static bool nameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool nameChar(char16_t c) {
        return nameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
    }
    bool at(int i, const char* literal) const {
        for (int k = 0; literal[k]; ++k)
            if (i + k >= m_size || m_c[i + k].unicode() != static_cast<unsigned char>(literal[k])) return false;
        return true;
    }
    // The end of a name that starts at `i` (i itself when there is none).
    int nameEnd(int i) const {
        if (i >= m_size || !nameStart(m_c[i].unicode())) return i;
        ++i;
        while (i < m_size && nameChar(m_c[i].unicode())) ++i;
        return i;
    }
    // `<?xml version="1.0"?>`, with an encoding name or without, quotes of
    // either kind, single blanks: the position after it, or -1.
    int declaration() const {
        int i = 0;
        if (!at(i, "<?xml version=")) return -1;
        i += 14;
        if (i >= m_size) return -1;
        const char16_t q = m_c[i].unicode();
        if ((q != u'"' && q != u'\'') || !at(i + 1, "1.0") || i + 4 >= m_size || m_c[i + 4].unicode() != q) return -1;
        i += 5;
        if (at(i, " encoding=")) {
            i += 10;
            if (i >= m_size) return -1;
            const char16_t e = m_c[i].unicode();
            if (e != u'"' && e != u'\'') return -1;
            ++i;
            if (i >= m_size || !((m_c[i] >= QLatin1Char('a') && m_c[i] <= QLatin1Char('z')) ||
                                 (m_c[i] >= QLatin1Char('A') && m_c[i] <= QLatin1Char('Z'))))
                return -1;
            while (i < m_size && nameChar(m_c[i].unicode())) ++i;
            if (i >= m_size || m_c[i].unicode() != e) return -1;
            ++i;
        }
        if (!at(i, "?>")) return -1;
        return i + 2;
    }

    bool scan() {
        int i = 0;
        if (at(0, "<?")) {
            i = declaration();
            if (i < 0) return false;
        }
        std::vector<std::pair<int, int>> open;  // names of the open elements (start, length)
        bool rootDone = false;
        while (i < m_size) {
            if (m_c[i] == QLatin1Char('<')) {
                if (i + 1 < m_size && m_c[i + 1] == QLatin1Char('/')) {
                    const int from = i + 2;
                    const int end = nameEnd(from);
                    if (end == from || end >= m_size || m_c[end] != QLatin1Char('>') || open.empty()) return false;
                    const std::pair<int, int> name = open.back();
                    if (name.second != end - from ||
                        std::memcmp(m_c + name.first, m_c + from, size_t(name.second) * sizeof(QChar)) != 0)
                        return false;
                    endElement(int(open.size()));
                    open.pop_back();
                    if (open.empty()) rootDone = true;
                    i = end + 1;
                } else {
                    const int from = i + 1;
                    const int end = nameEnd(from);
                    if (end == from || end >= m_size || rootDone) return false;
                    bool empty = false;
                    if (m_c[end] == QLatin1Char('/')) {
                        if (end + 1 >= m_size || m_c[end + 1] != QLatin1Char('>')) return false;
                        empty = true;
                    } else if (m_c[end] != QLatin1Char('>')) {
                        return false;
                    }
                    open.emplace_back(from, end - from);
                    if (int(open.size()) > ziraz::kMaxXmlDepth) return false;
                    startElement(QStringRef(&m_text, from, end - from), int(open.size()));
                    if (empty) {
                        endElement(int(open.size()));
                        open.pop_back();
                        if (open.empty()) rootDone = true;
                    }
                    i = end + (empty ? 2 : 1);
                }
                continue;
            }
            // Text up to the next tag.
            const int from = i;
            bool blank = true;
            for (; i < m_size; ++i) {
                const char16_t c = m_c[i].unicode();
                if (c == u'<') break;
                if (c == u'&' || c == u'>' || c == u'\r' || (c < 0x20 && c != u'\t' && c != u'\n') ||
                    (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE)
                    return false;
                if (blank && c != u' ' && c != u'\t' && c != u'\n' && !(c >= 0x80 && QChar::isSpace(c))) blank = false;
            }
            if (blank) continue;
            if (open.empty()) return false;  // text outside the root
            characters(QStringRef(&m_text, from, i - from));
        }
        return rootDone;
    }

    // The field a child of a file gives (-1: none).
    int fileField(const QStringRef& name) const {
        const QChar* c = name.constData();
        const int n = name.size();
        for (int f = 0; f < APT_QMR::CSingleFile::FieldCount; ++f) {
            const char* want = m_names[f];
            if (int(m_nameLengths[f]) != n) continue;
            int k = 0;
            while (k < n && c[k].unicode() == static_cast<unsigned char>(want[k])) ++k;
            if (k == n) return f;
        }
        return -1;
    }

    // As ChannelHandler, with the files read into their fields directly.
    void startElement(const QStringRef& name, int depth) {
        if (m_skipFrom > 0 || depth == 1) return;
        if (depth == 2) {
            if (name != QLatin1String("PlaybackFilesOfChannel")) {
                ++m_unknown;
                m_skipFrom = depth;
                return;
            }
            m_record.reset(new ChannelFiles);
            m_head.reset(new Node);
            m_head->name = name.toString();
            m_head->keepsText = false;
            m_open.assign(1, m_head.get());
            m_listSeen = false;
            return;
        }
        if (depth == 3 && name == QLatin1String("SingleFileList")) {
            if (m_listSeen) {
                m_skipFrom = depth;
                return;
            }
            m_listSeen = true;
            m_inList = true;
            return;
        }
        if (m_inList) {
            if (depth == 4) {
                for (int f = 0; f < APT_QMR::CSingleFile::FieldCount; ++f) {
                    m_fields[f] = QStringRef();
                    m_seen[f] = false;
                    m_joined[f].clear();
                }
                m_field = -1;
            } else if (depth == 5) {
                m_field = fileField(name);
                if (m_field >= 0 && m_seen[m_field]) m_field = -1;  // the first of a name counts
                if (m_field >= 0) m_seen[m_field] = true;
            }
            return;
        }
        Node* parent = m_open.back();
        parent->children.emplace_back(new Node);
        Node* node = parent->children.back().get();
        node->name = name.toString();
        m_open.push_back(node);
    }

    void endElement(int depth) {
        if (m_skipFrom > 0) {
            if (depth == m_skipFrom) m_skipFrom = 0;
            return;
        }
        if (depth == 1) return;
        if (m_inList) {
            if (depth == 4) {
                auto* file = new APT_QMR::CSingleFile;
                file->fromFieldTexts(m_fields);
                m_record->SingleFileList.push_back(file);
            } else if (depth == 5) {
                m_field = -1;
            } else if (depth == 3) {
                m_inList = false;
            }
            return;
        }
        if (depth == 2) {
            FinishRecord(m_record.get(), *m_head);
            m_records.push_back(std::move(m_record));
            m_head.reset();
            m_open.clear();
            return;
        }
        m_open.pop_back();
    }

    void characters(const QStringRef& text) {
        if (m_skipFrom > 0) return;
        if (m_inList) {
            if (m_field < 0) return;
            QStringRef& field = m_fields[m_field];
            if (field.isNull()) {
                field = text;
            } else {
                // A value in pieces (elements inside it): joined.
                QString& joined = m_joined[m_field];
                if (joined.isNull()) joined = field.toString();
                joined += text;
                field = QStringRef(&joined);
            }
            return;
        }
        for (Node* n : m_open)
            if (n->keepsText) n->text += text;
    }

    const QString& m_text;
    const QChar* m_c;
    int m_size;
    const char* const* m_names;
    size_t m_nameLengths[APT_QMR::CSingleFile::FieldCount] = {};
    std::vector<std::unique_ptr<ChannelFiles>> m_records;
    int m_unknown = 0;
    int m_skipFrom = 0;
    std::unique_ptr<ChannelFiles> m_record;
    std::unique_ptr<Node> m_head;
    std::vector<Node*> m_open;
    bool m_listSeen = false;
    bool m_inList = false;
    // The file being read: the text of each field, where it has one.
    QStringRef m_fields[APT_QMR::CSingleFile::FieldCount];
    QString m_joined[APT_QMR::CSingleFile::FieldCount];
    bool m_seen[APT_QMR::CSingleFile::FieldCount] = {};
    int m_field = -1;
};

}  // namespace

bool ReadHandOverDisks(const QString& path, std::vector<std::string>* disks, QString* error) {
    disks->clear();
    ziraz::GenericDS doc;
    if (!doc.loadXML(path)) {
        if (error) *error = doc.errorString();
        return false;
    }
    for (ziraz::GenericDS disk = doc.FirstChild(); !disk.isNull(); disk = disk.NextSibling())
        disks->push_back(disk.GetChildByName(QStringLiteral("DiskName")).GetValue().toStdString());
    return true;
}

bool ReadHandOverChannels(const QString& path, std::vector<std::unique_ptr<ChannelFiles>>* records, int* unknown,
                          QString* error) {
    records->clear();
    if (unknown) *unknown = 0;
    QString text;
    QString refused;
    if (!ziraz::ReadXmlFileUnchecked(path, &text, &refused)) {
        if (error) *error = refused;
        return false;
    }
    {
        std::vector<std::unique_ptr<ChannelFiles>> plain;
        int plainUnknown = 0;
        if (PlainReader(text).read(&plain, &plainUnknown)) {
            *records = std::move(plain);
            if (unknown) *unknown = plainUnknown;
            return true;
        }
    }
    if (!ziraz::CheckXmlText(text, path, &refused)) {
        if (error) *error = refused;
        return false;
    }
    std::vector<std::unique_ptr<ChannelFiles>> read;
    int skipped = 0;
    bool parsed = false;
    {
        ChannelHandler handler(&read, &skipped);
        QXmlInputSource source;
        source.setData(text);
        text.clear();  // the source shares it
        QXmlSimpleReader reader;
        // The features the toolkit's tree reader parses with.
        reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
        reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
        reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
        reader.setContentHandler(&handler);
        reader.setErrorHandler(&handler);
        parsed = reader.parse(&source, false);
        if (!parsed && error) *error = handler.errorText(path);
    }
    if (!parsed) {
        // Nothing of a file that does not parse is used.
        for (const auto& r : read)
            for (APT_QMR::CSingleFile* f : r->SingleFileList) delete f;
        return false;
    }
    *records = std::move(read);
    if (unknown) *unknown = skipped;
    return true;
}

QT_WARNING_POP

const char kHandOverChannelsFile[] = "SearchedFile.xml";
const char kHandOverDisksFile[] = "DiskFile.xml";

namespace {

const char kHandOverDeclaration[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// The hand-over files are declared GB2312 and written in that code.
void SetHandOverCodec(QTextStream& out) {
    if (QTextCodec* codec = QTextCodec::codecForName("GB2312")) out.setCodec(codec);
}

// A hand-over file written whole beside the one it is to replace: a new file
// ("<name>.new", or the first free numbered name of it) that takes every
// byte and is on the disk, or nothing. Its path; empty on a failure (errno
// set, the new file removed).
std::string WriteNewBeside(const QString& path, const QByteArray& bytes) {
    int fd = -1;
    const std::string made = savefile::TakeFreeName(QFile::encodeName(path + QStringLiteral(".new")).toStdString(),
                                                    [&fd](const std::string& candidate) {
                                                        fd = savefile::CreateNew(candidate);
                                                        return fd >= 0;
                                                    });
    if (made.empty()) return std::string();
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && !savefile::SyncFile(fd)) ok = false;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(made.c_str());   // made just now, by this hand-over
        errno = saved;
        return std::string();
    }
    return made;
}

}  // namespace

QByteArray HandOverChannelsText(const std::vector<const ChannelFiles*>& records) {
    QByteArray searchedBytes;
    {
        QTextStream out(&searchedBytes, QIODevice::WriteOnly);
        SetHandOverCodec(out);
        out << kHandOverDeclaration << "<SearchedFile>";
        for (const ChannelFiles* record : records)
            if (record) out << record->ToXml();
        out << "</SearchedFile>";
    }
    return searchedBytes;
}

QByteArray HandOverDisksText(const std::vector<std::string>& disks) {
    QByteArray disksBytes;
    {
        QTextStream out(&disksBytes, QIODevice::WriteOnly);
        SetHandOverCodec(out);
        out << kHandOverDeclaration << "<DiskInfos>";
        for (const std::string& disk : disks) {
            out << "<Disk>" << "<DiskName>" << QString::fromUtf8(disk.c_str()).toHtmlEscaped()
                << "</DiskName>" << "</Disk>";
        }
        out << "</DiskInfos>";
    }
    return disksBytes;
}

bool WriteHandOverFiles(const QString& folder, const std::vector<const ChannelFiles*>& records,
                        const std::vector<std::string>& diskPaths, QString* failedFile, int* error) {
    auto cannotWrite = [failedFile, error](const QString& file, int why) {
        if (failedFile) *failedFile = file;
        if (error) *error = why;
        return false;
    };
    const QString searched = folder + QLatin1String(kHandOverChannelsFile);
    const QByteArray searchedBytes = HandOverChannelsText(records);
    const QString disks = folder + QLatin1String(kHandOverDisksFile);
    const QByteArray disksBytes = HandOverDisksText(diskPaths);
    // Both lists are written whole into new files before either replaces
    // the one there: a folder that takes them only in part (a full disk)
    // keeps the previous lists as they were, and the downloader is not
    // started on a list cut short.
    const std::string newSearched = WriteNewBeside(searched, searchedBytes);
    if (newSearched.empty()) {
        return cannotWrite(searched, errno);
    }
    const std::string newDisks = WriteNewBeside(disks, disksBytes);
    if (newDisks.empty()) {
        const int why = errno;
        ::unlink(newSearched.c_str());
        return cannotWrite(disks, why);
    }
    if (!savefile::Replace(newSearched, QFile::encodeName(searched).toStdString())) {
        const int why = errno;
        ::unlink(newSearched.c_str());
        ::unlink(newDisks.c_str());
        return cannotWrite(searched, why);
    }
    if (!savefile::Replace(newDisks, QFile::encodeName(disks).toStdString())) {
        const int why = errno;
        ::unlink(newDisks.c_str());
        return cannotWrite(disks, why);
    }
    return true;
}

int TakeUsableFiles(std::vector<std::unique_ptr<ChannelFiles>>* records,
                    std::vector<std::unique_ptr<APT_QMR::CSingleFile>>* owned) {
    const uint32_t kNoTime = 0xFFFFFFFFu;
    int skippedFiles = 0;
    for (std::unique_ptr<ChannelFiles>& record : *records) {
        std::vector<APT_QMR::CSingleFile*> kept;
        for (APT_QMR::CSingleFile* f : record->SingleFileList) {
            if (!f) continue;
            std::unique_ptr<APT_QMR::CSingleFile> file(f);
            if (f->StartTime == kNoTime || f->EndTime == kNoTime || f->EndTime < f->StartTime) {
                ++skippedFiles;
                continue;
            }
            kept.push_back(f);
            owned->push_back(std::move(file));
        }
        record->SingleFileList = kept;
    }
    return skippedFiles;
}

HandOverBatch ReadHandOverBatch(const QString& folder) {
    HandOverBatch batch;
    const QString diskFile = folder + QLatin1String(kHandOverDisksFile);
    if (!ReadHandOverDisks(diskFile, &batch.disks, &batch.disksError) && QFile::exists(diskFile))
        batch.disksUnreadable = true;
    std::stable_sort(batch.disks.begin(), batch.disks.end());
    QorAutoStorage::GetInstance()->JudgeDiskTypes(batch.disks);

    const QString searchedFile = folder + QLatin1String(kHandOverChannelsFile);
    if (ReadHandOverChannels(searchedFile, &batch.records, &batch.unknownEntries, &batch.channelsError))
        batch.unusableFiles = TakeUsableFiles(&batch.records, &batch.files);
    else if (QFile::exists(searchedFile))
        batch.channelsUnreadable = true;
    return batch;
}
