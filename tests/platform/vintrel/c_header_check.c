// SPDX-License-Identifier: GPL-3.0-or-later
/* The player's header must compile as plain C, included alone (built with
 * -std=c11 -pedantic-errors -Werror into the library's test). */
#include "vintrel/vintrel.h"

#if !defined(VINTREL_VERSION_MAJOR) || !defined(VINTREL_VERSION_MINOR) || !defined(VINTREL_VERSION)
#error "no version numbers"
#endif

/* The records are types of their own names, the window a widget pointer. */
typedef OSTRUM_BOOL (*PlayFn)(int, OSTRUM_HWND);
typedef OSTRUM_BOOL (*GetPlayedTimeFn)(int, OSTRUM_FILE_TIME*);
typedef OSTRUM_BOOL (*SetDisplayRegionFn)(int, uint32_t, const OSTRUM_RECT*, OSTRUM_HWND, OSTRUM_BOOL);
typedef OSTRUM_BOOL (*StopSoundFn)(void);

int vintrel_c_header_check(void);
int vintrel_c_header_check(void)
{
    PlayFn play = Ostrum_Play;
    GetPlayedTimeFn played = Ostrum_GetPlayedTime;
    SetDisplayRegionFn region = Ostrum_SetDisplayRegion;
    StopSoundFn stop = Ostrum_StopSound;
    QWidget* widget = 0;
    OSTRUM_HWND window = widget;
    OSTRUM_ADDITION_DATA data = {OSTRUM_ADDITION_VEHICLE, 0, 0, 0, 0};
    (void)window;
    return play != 0 && played != 0 && region != 0 && stop != 0 && data.dataType == OSTRUM_ADDITION_VEHICLE;
}
