// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sample recorder media (recmedia::WriteMedium) written into the test's
// program folder and named in a test drive table (KEL_DRIVES) for the
// lifetime of the set: each as "disk <N>" ("\\.\PHYSICALDRIVE<N>") and,
// given a letter, as that removable drive. The tests of each layer say what
// their media hold (a recmedia::MediaSpec); the writing and the table are
// here.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "kel_test/test_support.h"
#include "recmedia/media_plan.h"

namespace kel_test {

struct Medium {
    int number = 0;          // disk number of the drive table
    char letter = 0;         // 0: no drive letter
    std::string root;        // "E:\"; empty without a letter
    std::string physical;    // "\\.\PHYSICALDRIVE<number>"
    std::string folder;      // where it lies on this machine
    recmedia::MediumInfo info;
};

// E: to Z: in turn, one letter per call for the whole test program: the
// storage registry outlives a test, so every medium of the process gets a
// letter of its own (a program that makes more media than there are letters
// starts again at E:, each test starting with no disk).
char NextLetter();

class MediaSet {
public:
    MediaSet() = default;
    ~MediaSet();
    MediaSet(const MediaSet&) = delete;
    MediaSet& operator=(const MediaSet&) = delete;

    // Writes `spec` into the program folder's `name` ("medium<N>" when
    // empty; its outDir is set here) and adds it to the table, with `letter`
    // (0: none). Null, with a test failure saying why, when it cannot be
    // written.
    Medium* Add(recmedia::MediaSpec spec, char letter, const QString& name = QString());

    // The table as given, in place of what the set wrote (its media stay on
    // the disk); the drives are read again.
    void SetTable(const QString& table);
    // Changes the table's file only, as an operator would, without the
    // drives being read again.
    void RewriteTable(const QString& table);

private:
    void Install();

    QString m_table;
    int m_disk = 0;
    std::vector<std::unique_ptr<Medium>> m_media;
    std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace kel_test
