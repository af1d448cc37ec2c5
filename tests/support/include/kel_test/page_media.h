// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sample recorder media for the page tests (the test links kel_test_media),
// named in a drive table as "\\.\PHYSICALDRIVE<N>" and (optionally) a drive
// letter.
#include <QString>

#include <functional>

#include "kel_test/media_set.h"

namespace page_test {

using Medium = kel_test::Medium;

class MediaSet {
public:
    // `adjust` may change the MediaSpec before it is written; `letter` 0 leaves
    // the disk without a drive letter.
    Medium* Add(uint32_t seed, char letter, const std::function<void(recmedia::MediaSpec&)>& adjust = nullptr) {
        recmedia::MediaSpec spec;
        spec.channels = 2;
        spec.perDay = 4;
        spec.seconds = 60;
        spec.gap = 30;
        spec.fast = true;
        spec.indexOnly = true;
        spec.pictures = spec.vehicleFiles = false;
        spec.seed = seed;
        if (adjust) adjust(spec);
        return m_media.Add(spec, letter);
    }

private:
    kel_test::MediaSet m_media;
};

}  // namespace page_test
