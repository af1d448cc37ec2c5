// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record types of search results: channels, files and per-channel lists.
#include "storage/Channel.h"
#include "storage/ChannelFiles.h"
#include "storage/SingleFile.h"
