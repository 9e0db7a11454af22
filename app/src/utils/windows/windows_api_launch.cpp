#include "utils/async/compute.h"
#include "utils/file/bounded_read.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "win32/launch.h"
#include "win32/prefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>

#include <unistd.h>

namespace stelo {
namespace {

// How long the desktop opener may take to accept a request.
constexpr std::chrono::seconds kOpenerLimit{5};

// One program to run: waited for (accepted when it exited 0 within the limit) or started and
// left running (accepted when it started).
struct LaunchRequest {
    std::vector<std::string> argv;
    std::string workingDir;
    win32::EnvOverrides env;
    std::optional<std::chrono::milliseconds> waitLimit;
};

// A scheme of two or more characters: "C:\..." is a drive, not a URI.
bool isUri(const QString &file) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(file).hasMatch();
}

// The addresses a game launcher installed in the prefix answers.
bool isLauncherAddress(const QString &uri) {
    static const QRegularExpression scheme(QStringLiteral("^(steam|com\\.epicgames\\.launcher|vortia):"),
                                           QRegularExpression::CaseInsensitiveOption);
    return scheme.match(uri).hasMatch();
}

// A Windows program is a regular file that begins with the "MZ" of its DOS header; what stands at
// the path is opened without blocking, so a FIFO there never holds the launch.
bool isWindowsProgram(const QString &path) {
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return false;
    }
    char magic[2] = {};
    const bool program = ::read(fd, magic, sizeof magic) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    ::close(fd);
    return program;
}

win32::EnvOverrides wineEnvironment() {
    return {"WINEPREFIX=" + win32::prefixRoot().string()};
}

LaunchRequest toOpener(const std::string &target) {
    return {{win32::openerProgram(), target}, {}, {}, kOpenerLimit};
}

// With an opener named by STELO_OPENER everything goes to it, as without Wine.
std::optional<std::string> wineInUse() {
    return win32::openerOverridden() ? std::nullopt : win32::wineProgram();
}

std::optional<LaunchRequest> uriRequest(const QString &uri) {
    const auto wine = wineInUse();
    if (wine && isLauncherAddress(uri)) {
        return LaunchRequest{
            {*wine, "start", uri.toStdString()}, {}, wineEnvironment(), win32::kWineStartLimit};
    }
    return toOpener(uri.toStdString());
}

// A Windows program runs under Wine; any other program (a test's fake installer) directly.
std::optional<LaunchRequest> programRequest(const QFileInfo &info, bool windowsProgram,
                                            const QString &workingDir, const std::optional<QString> &params) {
    const QString absolute = info.absoluteFilePath();
    LaunchRequest start{{absolute.toStdString()}, workingDir.toStdString(), {}, {}};
    if (windowsProgram) {
        const auto wine = win32::wineProgram();
        if (!wine) {
            log.w(kWindowsApiTag,
                  QStringLiteral("launchApp ") + absolute +
                      QStringLiteral(": a Windows program needs Wine (STELO_WINE or wine on PATH)"));
            return std::nullopt;
        }
        start.argv.insert(start.argv.begin(), *wine);
        start.env = wineEnvironment();
        if (start.workingDir.empty()) {
            start.workingDir = info.absolutePath().toStdString();
        }
    }
    for (auto &arg : win32::splitCommandLine(params.value_or(QString()).toStdString())) {
        start.argv.push_back(std::move(arg));
    }
    return start;
}

// What launching the file means here; nothing when it cannot be launched (a missing file or
// working folder, a Windows program without Wine).
std::optional<LaunchRequest> requestFor(const QString &file, const std::optional<QString> &params,
                                        const std::optional<QString> &curDir) {
    if (isUri(file)) {
        return uriRequest(file);
    }
    QString workingDir;
    if (curDir && !curDir->isEmpty()) {
        workingDir = hostPath(*curDir);
        if (!QFileInfo(workingDir).isDir()) {
            return std::nullopt;
        }
    }
    const QString path = hostPath(file);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(workingDir.isEmpty() ? QDir::current() : QDir(workingDir), path);
    if (!info.exists()) {
        return std::nullopt;
    }
    const bool windowsProgram =
        info.isFile() && !win32::openerOverridden() && isWindowsProgram(info.absoluteFilePath());
    if (!info.isFile() || (!info.isExecutable() && !windowsProgram)) {
        return toOpener(info.absoluteFilePath().toStdString());
    }
    return programRequest(info, windowsProgram, workingDir, params);
}

bool carryOut(const LaunchRequest &request) {
    if (request.waitLimit) {
        return win32::runAndWait(request.argv, request.env, *request.waitLimit);
    }
    return win32::startDetached(request.argv, request.workingDir, request.env);
}

struct LaunchCall {
    QString file;
    std::optional<QString> params;
    std::optional<QString> curDir;
};

bool launch(const LaunchCall &call) {
    const auto request = requestFor(call.file, call.params, call.curDir);
    return request && carryOut(*request);
}

} // namespace

QCoro::Task<bool> WindowsAPI::launchApp(QString file, std::optional<QString> params,
                                        std::optional<QString> curDir) {
    log.d(kWindowsApiTag, QStringLiteral("launchApp ") + file + QStringLiteral(", params ") +
                              params.value_or(QStringLiteral("null")) + QStringLiteral(", curDir ") +
                              curDir.value_or(QStringLiteral("null")));
    // Looking at the file and waiting for the opener block, so they happen on a worker thread.
    LaunchCall call{std::move(file), std::move(params), std::move(curDir)};
    co_return co_await _compute(launch, std::move(call), QStringLiteral("launchApp"));
}

} // namespace stelo
