// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player library loaded at run time, for code that needs a few of its
// calls now and then and must work without it otherwise: the disk library
// (its play calls).
// Such code includes vintrel/vintrel.h for the types and the calls'
// signatures, links no player and keeps a table of the calls it uses:
//
//   #define MY_PLAYER_CALLS(X) X(GetPort) X(FreePort)
//   struct MyCalls { MY_PLAYER_CALLS(VINTREL_CALL_MEMBER) };
//
// filled once from the library OpenPlayer returns, each member by
// vintrel_loader::Resolve(library, "GetPort", &calls.GetPort, &missing); it
// then calls calls.GetPort(...) where it would call Ostrum_GetPort(...).
#include <string>

#include "vintrel/vintrel.h"

namespace vintrel_loader {

// Opens the player library (VINTREL_LIBRARY_NAME): beside the file that holds
// the code at `anchor` (an address in the caller's own library or program),
// in its "lib/" and "../lib/" folders, then along the library search path, which for a program's code
// includes the program's run path. When the process holds the player already
// (a program linked with it), that one is returned. The library stays loaded
// for the rest of the process: its threads and ports outlive any one call.
// Null when it cannot be loaded; `*why` then says why.
void* OpenPlayer(const void* anchor, std::string* why);

// The address of the player's call "Ostrum_<name>" in an opened player; null
// when the library lacks it.
void* PlayerCall(void* library, const char* name);

// Sets `*call` to the player's "Ostrum_<name>"; false when the library lacks
// it, which also appends " Ostrum_<name>" to `*missing`.
template <typename Call>
bool Resolve(void* library, const char* name, Call* call, std::string* missing) {
    *call = reinterpret_cast<Call>(PlayerCall(library, name));
    if (*call) return true;
    *missing += std::string(" Ostrum_") + name;
    return false;
}

}  // namespace vintrel_loader

// A member of a table of player calls: `name` is the call without its
// "Ostrum_" prefix, the member has the call's own type.
#define VINTREL_CALL_MEMBER(name) decltype(&Ostrum_##name) name = nullptr;
