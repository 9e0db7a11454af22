/* A stand-in for a game launcher in a Windows prefix, registered there as the handler of the
 * launcher's addresses: "steam://rungameid/<id>" and "com.epicgames.launcher://apps/<id>?...".
 * It looks the id up in games.ini beside itself ([games] <id>=<path of the game's executable>),
 * starts the game in the game's folder and stays running until the game ends. For a Steam id it
 * marks the app as running in the registry meanwhile, as Steam does. Exit status: the game's, or
 * 2 for an address it does not know and 3 for a game it cannot start. */

#include <windows.h>

#include <wchar.h>

static const wchar_t kSteamPrefix[] = L"steam://rungameid/";
static const wchar_t kEpicPrefix[] = L"com.epicgames.launcher://apps/";

/* Copies the id after prefix up to the first of stops into id; false when address does not
 * start with prefix or the id is empty or too long. */
static BOOL idAfter(const wchar_t *address, const wchar_t *prefix, const wchar_t *stops, wchar_t *id,
                    size_t size) {
    const size_t prefixLength = wcslen(prefix);
    if (_wcsnicmp(address, prefix, prefixLength) != 0) {
        return FALSE;
    }
    const wchar_t *start = address + prefixLength;
    const size_t length = wcscspn(start, stops);
    if (length == 0 || length >= size) {
        return FALSE;
    }
    wmemcpy(id, start, length);
    id[length] = L'\0';
    return TRUE;
}

static void setSteamRunning(const wchar_t *appId, DWORD running) {
    wchar_t key[128];
    swprintf(key, 128, L"Software\\Valve\\Steam\\Apps\\%ls", appId);
    HKEY handle;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &handle, NULL) ==
        ERROR_SUCCESS) {
        RegSetValueExW(handle, L"Running", 0, REG_DWORD, (const BYTE *)&running, sizeof running);
        RegCloseKey(handle);
    }
}

/* The games.ini beside this program. */
static void catalogPath(wchar_t *path, DWORD size) {
    const DWORD length = GetModuleFileNameW(NULL, path, size);
    wchar_t *slash = wcsrchr(path, L'\\');
    if (length == 0 || length >= size || !slash || (size_t)(slash - path) + 11 >= size) {
        path[0] = L'\0';
        return;
    }
    wcscpy(slash + 1, L"games.ini");
}

static DWORD runGame(const wchar_t *exe) {
    wchar_t folder[MAX_PATH];
    wcsncpy(folder, exe, MAX_PATH - 1);
    folder[MAX_PATH - 1] = L'\0';
    wchar_t *slash = wcsrchr(folder, L'\\');
    if (slash) {
        *slash = L'\0';
    }
    wchar_t commandLine[MAX_PATH + 3];
    swprintf(commandLine, MAX_PATH + 3, L"\"%ls\"", exe);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(exe, commandLine, NULL, NULL, FALSE, 0, NULL, slash ? folder : NULL, &startup,
                        &process)) {
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    int count = 0;
    wchar_t **args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 2) {
        return 0;
    }
    wchar_t id[64];
    BOOL steam = idAfter(args[1], kSteamPrefix, L"/?", id, 64);
    if (!steam && !idAfter(args[1], kEpicPrefix, L"?/", id, 64)) {
        return 2;
    }
    wchar_t catalog[MAX_PATH];
    catalogPath(catalog, MAX_PATH);
    wchar_t exe[MAX_PATH];
    if (GetPrivateProfileStringW(L"games", id, L"", exe, MAX_PATH, catalog) == 0) {
        return 2;
    }
    if (steam) {
        setSteamRunning(id, 1);
    }
    const DWORD status = runGame(exe);
    if (steam) {
        setSteamRunning(id, 0);
    }
    return (int)status;
}
