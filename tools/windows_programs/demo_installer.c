/* A stand-in for a module's update installer. Built with STELO_INSTALLS_STEREO_FORGE, it installs
 * the depth module: it puts a copy of itself, which carries the module's new version in its
 * version resource, where the module's program lives (written beside it, then renamed into place,
 * so that nobody reads half a program), and exits. Without it, it installs nothing: the
 * application's own installers, since the application's version is part of its build. Exit
 * status 0, or 1 when the program cannot be put in place. */

#include <windows.h>

#ifdef STELO_INSTALLS_STEREO_FORGE
static const wchar_t kFolder[] = L"C:\\Program Files\\Stereo Forge";
static const wchar_t kProgram[] = L"C:\\Program Files\\Stereo Forge\\Stereo Forge.exe";
static const wchar_t kPartial[] = L"C:\\Program Files\\Stereo Forge\\Stereo Forge.exe.part";

static int install(void) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return 1;
    }
    if (!CreateDirectoryW(kFolder, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return 1;
    }
    if (!CopyFileW(self, kPartial, FALSE)) {
        return 1;
    }
    if (!MoveFileExW(kPartial, kProgram, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(kPartial);
        return 1;
    }
    return 0;
}
#else
static int install(void) {
    return 0;
}
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return install();
}
