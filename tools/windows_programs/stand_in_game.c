/* A stand-in for a game: it runs for STELO_GAME_SECONDS seconds, without a window, and exits 0. */

#include <windows.h>

#ifndef STELO_GAME_SECONDS
#define STELO_GAME_SECONDS 60
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    Sleep(STELO_GAME_SECONDS * 1000);
    return 0;
}
