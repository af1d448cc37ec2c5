// SPDX-License-Identifier: GPL-3.0-or-later
// The record-type and log-type tables are compiled from generated sources
// (RecordTypeCatalogue.inc, LogTypeTable.inc) that are committed beside their
// tables (tables/*.tsv). The generator must reproduce the committed sources
// exactly, carry a changed row into them, and refuse a table that does not
// add up instead of writing a short or disordered one.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kel_test/test_support.h"

namespace {

const char* const kTables[] = {"record_types.tsv", "log_major_types.tsv", "log_minor_types.tsv"};

// The folder that holds both committed .inc sources and, in its tables/ subfolder, the tables they
// are made from; --check runs compare against it.
QString SearchFolder() { return kel_test::SourceDir() + "/src/Quillmere/module/search"; }

// exitCode keeps its -1 when the driver never started, failed as a whole, or gave no usable result
// line for this run, so the callers' exit-code checks fail instead of passing on defaults.
struct GeneratorRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The generator run on each argument list in turn, in one Python process
// (a start of the interpreter costs more than a run of the generator, and
// a loaded machine makes it cost seconds): its main() is called once a
// list with its output caught, as a process of its own would give it.
const char kBatchDriver[] = R"(import contextlib, io, json, sys
sys.path.insert(0, sys.argv[1])
import tablegen
for line in sys.stdin:
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            code = tablegen.main(json.loads(line))
        except SystemExit as e:
            code = e.code if isinstance(e.code, int) else 2
    print(json.dumps({"exit": code, "out": out.getvalue(), "err": err.getvalue()}), flush=True)
)";

// Every list goes to the driver's stdin as one compact JSON array per line, and stdin is then
// closed so the driver's loop ends. The driver answers with one JSON object per line in the same
// order, so runs[i] belongs to argumentLists[i]. The interpreter is taken from the PYTHON
// variable, and the tools/tablegen folder is passed as the driver's first argument so that it can
// import tablegen.
std::vector<GeneratorRun> GenerateAll(const std::vector<QStringList>& argumentLists) {
    std::vector<GeneratorRun> runs(argumentLists.size());
    QProcess p;
    p.start(qEnvironmentVariable("PYTHON"),
            {QStringLiteral("-c"), QString::fromUtf8(kBatchDriver), kel_test::SourceDir() + "/tools/tablegen"});
    // If the interpreter does not start within a minute, every run is returned at its defaults
    // with no failure of its own.
    if (!p.waitForStarted(60000)) return runs;
    for (const QStringList& arguments : argumentLists)
        p.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    p.closeWriteChannel();
    // Only a failure of the driver itself lands here, such as an exception from main() other than
    // SystemExit; main()'s own exit codes arrive inside the JSON.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the generator's driver failed: " << p.readAllStandardError().toStdString();
        return runs;
    }
    // json.dumps escapes newlines inside strings, so each result is exactly one line; the empty
    // element after the final newline is never reached by the loop.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (size_t i = 0; i < runs.size() && int(i) < lines.size(); ++i) {
        const QJsonObject result = QJsonDocument::fromJson(lines[int(i)]).object();
        // A missing or unparsable line leaves that run at its defaults.
        if (result.isEmpty()) continue;
        runs[i].exitCode = result.value("exit").toInt(-1);
        runs[i].out = result.value("out").toString();
        runs[i].err = result.value("err").toString();
    }
    return runs;
}

// GenerateAll sizes its result to the one list, so front() always exists.
GeneratorRun Generate(const QStringList& arguments) { return GenerateAll({arguments}).front(); }

// A copy of the committed tables in `dir`/tables, with `table`'s line
// `from` (a whole line) replaced by `to`.
bool CopyTablesWith(const QTemporaryDir& dir, const QString& table, const QString& from, const QString& to) {
    // With no table named, this is a plain copy and reports success. With a table named, it
    // succeeds only if that name is one of kTables and its line was found.
    bool replaced = table.isEmpty();
    for (const char* name : kTables) {
        QByteArray text = kel_test::ReadFile(SearchFolder() + "/tables/" + name);
        if (text.isEmpty()) return false;
        if (table == QLatin1String(name)) {
            // The match is a whole line: either at the very start of the file, or right after a
            // newline. For example, "1\t1\tAlarm Input" does not match inside "11\t1\tAlarm
            // Input". A last line with no newline after it is never matched.
            const QByteArray line = from.toUtf8() + '\n';
            int at = 0;
            if (!text.startsWith(line)) {
                at = text.indexOf('\n' + line);
                if (at < 0) return false;
                // indexOf points at the newline before the line; stepping past it keeps the end of
                // the previous line in place.
                ++at;
            }
            // Only the first occurrence is replaced. `to` may hold newlines, which turns one line
            // into several; the blank-line and extra-row cases rely on this.
            text.replace(at, line.size(), to.toUtf8() + '\n');
            replaced = true;
        }
        // Every table is written, changed or not, so the generator always sees the full set.
        if (!kel_test::WriteFile(dir.filePath(QStringLiteral("tables/") + name), text)) return false;
    }
    return replaced;
}

// A --check run against the committed folder must succeed silently on both streams when the
// sources match.
TEST(TableGenerator, CommittedSourcesAreWhatTheTablesGenerate) {
    ASSERT_FALSE(qEnvironmentVariable("PYTHON").isEmpty());
    const GeneratorRun run = Generate({SearchFolder() + "/tables", "--check", SearchFolder()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err, QString());
}

TEST(TableGenerator, WritesTheCommittedSourcesByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(CopyTablesWith(dir, QString(), QString(), QString()));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    // The --write goes into a separate out folder, so the committed sources are only read and then
    // compared byte for byte.
    const GeneratorRun run = Generate({dir.filePath("tables"), "--write", dir.filePath("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* name : {"RecordTypeCatalogue.inc", "LogTypeTable.inc"}) {
        const QByteArray committed = kel_test::ReadFile(SearchFolder() + "/" + name);
        ASSERT_FALSE(committed.isEmpty()) << name;
        EXPECT_EQ(kel_test::ReadFile(dir.filePath(QStringLiteral("out/") + name)), committed) << name;
    }
}

// A changed row reaches the generated source, and the check reports the
// committed source as out of date.
TEST(TableGenerator, ChangedRowsReachTheSources) {
    // Each case names the one line of the committed source that the changed row should alter. In
    // the first case, quotes and the backslash come out escaped in the C string. In the last, mask
    // 0xa0 is written as 0xA0.
    const struct {
        const char* table;
        const char* from;
        const char* to;
        const char* source;
        const char* committedLine;  // the line of the committed source ...
        const char* generatedLine;  // ... and what the changed table makes of it
    } cases[] = {
        {"log_minor_types.tsv", "1\t1\tAlarm Input", "1\t1\tAlarm \"Input\" \\ 1", "LogTypeTable.inc",
         "    {1, 1, QT_TRANSLATE_NOOP(\"QObject\", \"Alarm Input\")},\n",
         "    {1, 1, QT_TRANSLATE_NOOP(\"QObject\", \"Alarm \\\"Input\\\" \\\\ 1\")},\n"},
        {"log_major_types.tsv", "2\texception", "2\tfault", "LogTypeTable.inc", "    // 2: exception, 48 codes\n",
         "    // 2: fault, 48 codes\n"},
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1018\t5\t0xa0\t2\t非机动车道内行驶",
         "RecordTypeCatalogue.inc", "    {1018, 4, 0, 0, 0x4, 1, \"非机动车道内行驶\"},\n",
         "    {1018, 5, 0, 0, 0xA0, 2, \"非机动车道内行驶\"},\n"},
    };
    // Every row's tables first, then one run of the generator for all.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    // Two runs per case: [2i] writes the changed tables, and [2i+1] checks them against the
    // committed sources. The indices used below depend on this order.
    std::vector<QStringList> runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The directories are held by pointer because QTemporaryDir cannot be copied. They must
        // outlive GenerateAll, which writes into them later.
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QTemporaryDir& dir = *dirs.back();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(CopyTablesWith(dir, c.table, QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        runs.push_back({dir.filePath("tables"), "--write", dir.filePath("out")});
        runs.push_back({dir.filePath("tables"), "--check", SearchFolder()});
    }
    // A failed ASSERT above returns from the test before this call, so results only exist when
    // every case was prepared and they line up with cases.
    const std::vector<GeneratorRun> results = GenerateAll(runs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.to);
        const QTemporaryDir& dir = *dirs[i];
        ASSERT_EQ(results[2 * i].exitCode, 0) << results[2 * i].err.toStdString();

        // The expected output is the committed source with that one line swapped, so any other
        // difference fails the comparison.
        QByteArray expected = kel_test::ReadFile(SearchFolder() + "/" + c.source);
        const int at = expected.indexOf(c.committedLine);
        ASSERT_GE(at, 0);
        expected.replace(at, int(strlen(c.committedLine)), c.generatedLine);
        EXPECT_EQ(QString::fromUtf8(kel_test::ReadFile(dir.filePath(QStringLiteral("out/") + c.source))),
                  QString::fromUtf8(expected));

        const GeneratorRun& check = results[2 * i + 1];
        // Exit code 1 means the sources are out of date; it is distinct from the 2 given for
        // refused tables.
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_EQ(check.err, QStringLiteral("tablegen: %1/%2 differs from the tables\n").arg(SearchFolder(), c.source));
    }
}

// Tables that do not add up: nothing is written, and the message names the
// table and line.
TEST(TableGenerator, RefusesTablesThatDoNotAddUp) {
    const struct {
        const char* table;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1020\t4\t0x4\t1\t非机动车道内行驶",
         "record_types.tsv:3: code 1019 does not follow 1020 in ascending order"},
        {"record_types.tsv", "1019\t7\t0x4\t1\t违反规定使用专用车道", "1018\t7\t0x4\t1\t违反规定使用专用车道",
         "record_types.tsv:3: code 1018 does not follow 1018 in ascending order"},
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1018\t4\t0x4\t非机动车道内行驶",
         "record_types.tsv:2: 4 cells, 5 expected"},
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1018\t4\t4\t1\t非机动车道内行驶",
         "record_types.tsv:2: the mask is not a hexadecimal number: '4'"},
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1018\t4\t0x4\t1 \t非机动车道内行驶",
         "record_types.tsv:2: the category is not a number: '1 '"},
        {"record_types.tsv", "1018\t4\t0x4\t1\t非机动车道内行驶", "1018\t4\t0x4\t1\t",
         "record_types.tsv:2: the description is empty"},
        {"record_types.tsv", "code\tclass number\tmask\tcategory\tdescription",
         "code\tclass\tmask\tcategory\tdescription",
         "record_types.tsv:1: the first line must name the columns code | class number | mask | category | "
         "description"},
        {"log_minor_types.tsv", "1\t2\tAlarm Output", "\n1\t2\tAlarm Output",  // a blank line inside
         "log_minor_types.tsv:3: 1 cells, 3 expected"},
        {"log_minor_types.tsv", "1\t2\tAlarm Output", "1\t1\tAlarm Output",
         "log_minor_types.tsv:3: 1/1 does not follow 1/1 in ascending order"},
        {"log_minor_types.tsv", "1\t2\tAlarm Output", "7\t2\tAlarm Output",
         "log_minor_types.tsv:3: major type 7 is not in log_major_types.tsv"},
        {"log_major_types.tsv", "4\tinformation", "4\tinformation\n5\tspare",
         "log_minor_types.tsv: major type 5 (spare) has no minor types"},
        {"log_major_types.tsv", "2\texception", "0\texception",
         "log_major_types.tsv:3: major type 0 does not follow 1 in ascending order"},
    };
    // Each case gets one --write run and no --check run.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<QStringList> runs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QTemporaryDir& dir = *dirs.back();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(CopyTablesWith(dir, c.table, QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        runs.push_back({dir.filePath("tables"), "--write", dir.filePath("out")});
    }
    const std::vector<GeneratorRun> results = GenerateAll(runs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].message);
        // A refusal exits with 2, and the out folder must stay empty: neither source may be
        // written, not even partly.
        EXPECT_EQ(results[i].exitCode, 2);
        EXPECT_EQ(results[i].err, QStringLiteral("tablegen: %1\n").arg(QString::fromUtf8(cases[i].message)));
        EXPECT_EQ(QDir(dirs[i]->filePath("out")).entryList(QDir::Files), QStringList());
    }
}

}  // namespace
