// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogPage/LogDiskBox.h"

#include <QStandardItemModel>

#include <algorithm>
#include <vector>

#include "storage/DiskEnum.h"

// Fills the list at once, so the selector offers drives as soon as it is built.
CLogDiskBox::CLogDiskBox(QWidget* parent) : QComboBox(parent), m_model(new QStandardItemModel(this)) {
    setModel(m_model);
    GetWindowsDiskInfo();
}

// Rebuilds every item from scratch, so it can be called again to reload; if drive enumeration
// fails, the drive list is treated as empty and only the "Others " group can appear.
void CLogDiskBox::GetWindowsDiskInfo() {
    m_model->clear();
    DiskEnum disks;
    std::vector<int> numbers;
    if (disks.GetPhysicalDriveNumbers(&numbers) < 0) numbers.clear();

    // Each letter item reads like "(C:\)" and is of kind "Logic"; its position is just its index
    // within its group, because letter items are used by their text.
    auto addLetters = [&](const char* letters, int count) {
        for (int i = 0; i < count; ++i) {
            auto* item = new QStandardItem(QStringLiteral("(") + QChar(letters[i]) + QStringLiteral(":\\)"));
            item->setData(i, kPositionRole);
            item->setData(QStringLiteral("Logic"), kKindRole);
            item->setToolTip(item->text());
            m_model->appendRow(item);
        }
    };

    // Letters that lie on no enumerated drive come first, under "Others ".
    char others[26] = {};
    const int otherCount = disks.ListDriveLetters(numbers, others);
    if (otherCount > 0) {
        auto* item = new QStandardItem(tr("Others "));
        item->setToolTip(item->text());
        // The position equals the number of drives, which is past every drive's position, so this
        // item stands for no drive.
        item->setData(static_cast<int>(numbers.size()), kPositionRole);
        item->setData(QStringLiteral("Physical"), kKindRole);
        m_model->appendRow(item);
        addLetters(others, otherCount);
    }
    // Drives are listed by drive number, but each keeps its enumeration index as its position:
    // numbers {2, 0} put "Physical Disk 0" (position 1) before "Physical Disk 2" (position 0).
    std::vector<std::pair<int, int>> order;  // drive number, position
    for (size_t i = 0; i < numbers.size(); ++i) order.emplace_back(numbers[i], static_cast<int>(i));
    std::sort(order.begin(), order.end());
    for (const auto& drive : order) {
        auto* item = new QStandardItem(tr("Physical Disk ") + QString::number(drive.first) + QStringLiteral(" "));
        item->setToolTip(item->text());
        item->setData(drive.second, kPositionRole);
        item->setData(QStringLiteral("Physical"), kKindRole);
        m_model->appendRow(item);
        char letters[26] = {};
        // A drive's letters are listed directly under its item.
        const int count = disks.GetDriveLetterOfPhysicalDrive(drive.first, letters);
        if (count > 0) addLetters(letters, count);
    }
}
