// SPDX-License-Identifier: GPL-3.0-or-later
#include "vintrel/player_loader.h"

#include <dlfcn.h>

namespace vintrel_loader {
namespace {

// Folder of the file that holds the code at `anchor`, with a trailing slash;
// empty when it cannot be told.
std::string FolderOf(const void* anchor) {
    Dl_info info{};
    if (!anchor || !dladdr(anchor, &info) || !info.dli_fname) return std::string();
    const std::string path(info.dli_fname);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void* OpenPlayer(const void* anchor, std::string* why) {
    const std::string folder = FolderOf(anchor);
    if (!folder.empty()) {
        // Beside it (the disk library), then where the programs' run paths
        // lead: "lib/" below an installed program, "../lib/" from a program
        // of the build. Tried by name because a run path is not always
        // followed: a program built with a sanitizer has dlopen called from
        // the sanitizer's run-time, which has none.
        for (const char* below : {"", "lib/", "../lib/"}) {
            const std::string path = folder + below + VINTREL_LIBRARY_NAME;
            if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
        }
    }
    // Called from this file's code, which is linked into the caller's own
    // module: the search follows that module's run path.
    if (void* library = dlopen(VINTREL_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* error = dlerror();
    if (why) *why = error ? error : VINTREL_LIBRARY_NAME ": cannot be loaded";
    return nullptr;
}

void* PlayerCall(void* library, const char* name) {
    return library ? dlsym(library, (std::string("Ostrum_") + name).c_str()) : nullptr;
}

}  // namespace vintrel_loader
