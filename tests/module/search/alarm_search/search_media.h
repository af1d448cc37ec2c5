// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sample recorder media for the search tests: written into the test's
// program folder and named in a drive table as "\\.\PHYSICALDRIVE<N>" and a
// drive letter, for the lifetime of the object.
#include "kel_test/media_set.h"

namespace search_test {

using Medium = kel_test::Medium;

class MediaSet {
public:
    // A medium of the second family: index only (no recording files), with
    // its device log and event records; drive letters from E: in turn.
    Medium* Add(int channels, int perDay, uint32_t seed, int days = 1) {
        recmedia::MediaSpec spec;
        spec.channels = channels;
        spec.days = days;
        spec.perDay = perDay;
        spec.seconds = 60;
        spec.gap = 30;
        spec.fast = true;
        spec.indexOnly = true;
        spec.pictures = spec.vehicleFiles = false;
        spec.seed = seed;
        return m_media.Add(spec, char('E' + m_count++));
    }

private:
    kel_test::MediaSet m_media;
    int m_count = 0;
};

}  // namespace search_test
