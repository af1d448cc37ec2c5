// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The track playback page: a start and an end date-time, a (hidden) disk
// chooser with its "Load Disk" button, above an empty track area. The disk list
// follows the attached physical disks.
#include "common/DiskTreeBox.h"
#include "ziraz/controls.h"

namespace ziraz {
class DateTimeEdit;
}

class TrackPlaybackWidget : public ziraz::Widget {
    Q_OBJECT
public:
    explicit TrackPlaybackWidget(QWidget* parent = nullptr);
    ~TrackPlaybackWidget() override;

    int physicalDiskCount() const { return m_diskCount; }

public slots:
    // Rebuilds the list of physical disks.
    void onReloadDisk();

private:
    void setupUi();

    // The widgets the page works with; labels, layouts and the load button
    // belong to the page through Qt parenthood.
    struct Form {
        ziraz::DateTimeEdit* startTimeEdit = nullptr;
        ziraz::DateTimeEdit* endTimeEdit = nullptr;
        QWidget* diskWidget = nullptr;
        ziraz::ComboBox* diskCombox = nullptr;
        QWidget* mapWidget = nullptr;
    } ui;

    DiskLettersRecord m_records[kDiskLettersRecordCount];
    int m_diskCount = 0;
};
