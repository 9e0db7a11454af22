/* A stand-in for a game: it runs for STELO_GAME_SECONDS seconds, without a window, and exits 0.
 * Built with STELO_GAME_QUIT_FILE, it also ends as soon as a file named like the program plus
 * ".quit" appears beside it, so a test can end the game at the moment it chooses. */

#include <windows.h>

#ifndef STELO_GAME_SECONDS
#define STELO_GAME_SECONDS 60
#endif

#ifdef STELO_GAME_QUIT_FILE
static void waitForQuitFile(void) {
    WCHAR quitFile[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(NULL, quitFile, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        Sleep(STELO_GAME_SECONDS * 1000);
        return;
    }
    lstrcatW(quitFile, L".quit");
    for (DWORD waited = 0; waited < STELO_GAME_SECONDS * 1000; waited += 100) {
        if (GetFileAttributesW(quitFile) != INVALID_FILE_ATTRIBUTES) {
            return;
        }
        Sleep(100);
    }
}
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
#ifdef STELO_GAME_QUIT_FILE
    waitForQuitFile();
#else
    Sleep(STELO_GAME_SECONDS * 1000);
#endif
    return 0;
}
