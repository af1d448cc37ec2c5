// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hand-over files that the viewer writes for the batch downloader and
// the batch downloader reads: "DiskFile.xml" (the selected disks) and
// "SearchedFile.xml" (the found files, one "PlaybackFilesOfChannel" element
// per channel), both declared and encoded "GB2312". Writer and reader are
// here together so that they agree.
#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "storage/ChannelFiles.h"

// The file names, in the program folder.
extern const char kHandOverChannelsFile[];   // "SearchedFile.xml"
extern const char kHandOverDisksFile[];      // "DiskFile.xml"

// The bytes of "SearchedFile.xml": every record's XML form inside the root
// "SearchedFile" (null records are skipped).
QByteArray HandOverChannelsText(const std::vector<const ChannelFiles*>& records);
// The bytes of "DiskFile.xml": one "Disk" element with its "DiskName" per
// disk path, in the order given, inside the root "DiskInfos".
QByteArray HandOverDisksText(const std::vector<std::string>& disks);

// Writes both files into `folder` (ending in a separator). Each is written
// whole into a new file beside the one it is to replace, and only then do
// they replace the old ones: a folder that takes them only in part (a full
// disk) keeps the previous lists as they were. False on a failure, with the
// path of the file that could not be written in `failedFile` and the errno in
// `error` (both when not null); the new files made are removed.
bool WriteHandOverFiles(const QString& folder, const std::vector<const ChannelFiles*>& records,
                        const std::vector<std::string>& disks, QString* failedFile, int* error);

// The "DiskName" text of every child of the root, in file order. False (and
// `error` set when not null) when the file cannot be read, is refused by the
// toolkit's XML check (ziraz/xmlguard.h) or does not parse.
bool ReadHandOverDisks(const QString& path, std::vector<std::string>* disks, QString* error);

// The channel records of the file, in file order; children of the root that
// are not "PlaybackFilesOfChannel" are counted in `unknown` (when not null).
// The file records of each ChannelFiles belong to the caller. False (and
// `error` set; no records) when the file cannot be read, is refused or does
// not parse. Read as a stream: time and memory grow with the records only.
bool ReadHandOverChannels(const QString& path, std::vector<std::unique_ptr<ChannelFiles>>* records, int* unknown,
                          QString* error);

// Takes the file records of `records` that can be downloaded: those whose
// start and end are given (not 0xFFFFFFFF) and not reversed. The others are
// deleted and left out of their record's list; the kept ones go into `owned`
// (the records' lists point into it). Returns how many were left out.
int TakeUsableFiles(std::vector<std::unique_ptr<ChannelFiles>>* records,
                    std::vector<std::unique_ptr<APT_QMR::CSingleFile>>* owned);

// What the batch downloader takes from the hand-over files of a folder.
struct HandOverBatch {
    std::vector<std::string> disks;                            // "DiskFile.xml", sorted
    std::vector<std::unique_ptr<ChannelFiles>> records;        // "SearchedFile.xml", usable files only
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> files;  // the file records the records list
    // A file that is there but cannot be read, and why (a missing file
    // gives an empty list).
    bool disksUnreadable = false;
    bool channelsUnreadable = false;
    QString disksError;
    QString channelsError;
    int unknownEntries = 0;   // children of "SearchedFile" that are no channel record
    int unusableFiles = 0;    // file records left out (TakeUsableFiles)
};

// Reads both hand-over files of `folder` (ending in a separator). The disks
// come first and are judged (QorAutoStorage::JudgeDiskTypes): the storage
// layer picks its library by the judged type of a disk path, so every path
// is judged before any record is used.
HandOverBatch ReadHandOverBatch(const QString& folder);
