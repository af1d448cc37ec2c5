// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_test/media_set.h"

#include <gtest/gtest.h>

#include <atomic>

#include "wincompat/drives.h"

namespace kel_test {
namespace {

// The drive table file sits directly in the current test's program folder, so each test gets a
// table of its own and loses it when that folder is dropped.
QString TablePath() { return ProgramFolder() + "/drives.txt"; }

}  // namespace

// The counter is shared by every thread and never reset; 'Z' - 'E' + 1 gives 22 letters, so call
// 25 gives 'E' + 25 % 22 = 'H' and call 23 starts again at 'E'.
char NextLetter() {
    static std::atomic<int> next{0};
    return static_cast<char>('E' + next++ % ('Z' - 'E' + 1));
}

MediaSet::~MediaSet() {
    // KEL_DRIVES gets its earlier value back before the reload, so the drives are read again from
    // the table that was named before this set, such as the test main's empty one.
    m_env.reset();
    wincompat::ReloadDriveTable();
}

Medium* MediaSet::Add(recmedia::MediaSpec spec, char letter, const QString& name) {
    auto m = std::make_unique<Medium>();
    // The number goes up before the medium is written, so a failed Add leaves a gap: if the second
    // call fails, the third medium is disk 3.
    m->number = ++m_disk;
    m->letter = letter;
    if (letter) m->root = std::string(1, letter) + ":\\";
    m->physical = "\\\\.\\PHYSICALDRIVE" + std::to_string(m->number);
    m->folder = (ProgramFolder() + "/" + (name.isEmpty() ? "medium" + QString::number(m->number) : name)).toStdString();
    spec.outDir = m->folder;
    std::string error;
    if (!recmedia::WriteMedium(spec, &m->info, &error)) {
        ADD_FAILURE() << "medium not written: " << error;
        return nullptr;
    }
    const QString folder = QString::fromStdString(m->folder);
    m_table += QString("disk %1 %2\n").arg(m->number).arg(folder);
    // A lettered medium adds a second line that names the same folder under its letter and disk
    // number as a removable vfat drive.
    if (letter) m_table += QString("letter %1 %2 removable vfat %3\n").arg(QChar(letter)).arg(m->number).arg(folder);
    m_media.push_back(std::move(m));
    // The whole table is written again on every Add, so each earlier medium keeps its line.
    Install();
    return m_media.back().get();
}

void MediaSet::SetTable(const QString& table) {
    m_table = table;
    Install();
}

void MediaSet::RewriteTable(const QString& table) {
    // No reload here, so the drives read at the last Install stay in effect while the file on disk
    // differs.
    EXPECT_TRUE(WriteFile(TablePath(), table.toUtf8()));
}

void MediaSet::Install() {
    EXPECT_TRUE(WriteFile(TablePath(), m_table.toUtf8()));
    // The variable is set only on the first install and then kept, so later installs just write
    // the file and reload it.
    if (!m_env) m_env.reset(new ScopedEnv("KEL_DRIVES", TablePath().toStdString()));
    wincompat::ReloadDriveTable();
}

}  // namespace kel_test
