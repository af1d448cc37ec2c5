// SPDX-License-Identifier: GPL-3.0-or-later
// The library's example client (tests/install/client.c), built against this
// build's library, lists channel 1's recordings of a sample medium of either
// family, as the sample-media writer wrote them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "kel_test/test_support.h"

namespace {

// code stays -1 unless the program ended normally within the time limit; out holds stdout and
// stderr merged.
struct Outcome {
    int code = -1;
    QString out;
};

// Waits at most 120 seconds; a timeout or crash leaves code at -1, so the callers' checks against
// 0 fail instead of hanging.
Outcome RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Outcome o;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
        o.code = p.exitCode();
    o.out = QString::fromUtf8(p.readAll());
    return o;
}

TEST(PellomirExampleClient, ListsChannelOneOfEitherFamily)
{
    // Each family gets its own folder and drive table, so the second run never sees the first
    // run's medium.
    for (int family : {1, 2}) {
        SCOPED_TRACE(family);
        const QString base = kel_test::ProgramFolder() + "/family" + QString::number(family);
        const QString table = base + "/drives.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const Outcome gen = RunProgram(MEDIAGEN_PATH,
                                {"--out", base + "/medium", "--family", QString::number(family), "--channels", "2",
                                 "--per-day", "3", "--seconds", "4", "--fast", "--start", "2024-03-01",
                                 "--drive-table", table, "--letter", "E"},
                                env);
        ASSERT_EQ(gen.code, 0) << gen.out.toStdString();
        // The client finds the medium only through this table, in which the generator named it by
        // letter E.
        env.insert("KEL_DRIVES", table);
        const Outcome client = RunProgram(EXAMPLE_CLIENT_PATH, {}, env);
        EXPECT_EQ(client.code, 0) << client.out.toStdString();
        // The expected 3 matches the three recordings per day the generator was asked to write
        // with --per-day.
        EXPECT_EQ(client.out.trimmed(), "3");
    }
}

}  // namespace
