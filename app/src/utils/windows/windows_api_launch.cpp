#include "utils/async/compute.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_api.h"

#include "win32/launch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <variant>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("windowsapi");

// How long the desktop opener may take to accept a request.
constexpr std::chrono::seconds kOpenerLimit{5};

struct OpenRequest {
    std::string target;
};

struct StartRequest {
    std::vector<std::string> argv;
    std::string workingDir;
};

using LaunchRequest = std::variant<OpenRequest, StartRequest>;

// A scheme of two or more characters: "C:\..." is a drive, not a URI.
bool isUri(const QString &file) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(file).hasMatch();
}

// What launching the file means here; nothing when it cannot be launched (a missing file or
// working folder).
std::optional<LaunchRequest> requestFor(const QString &file, const std::optional<QString> &params,
                                        const std::optional<QString> &curDir) {
    if (isUri(file)) {
        return OpenRequest{file.toStdString()};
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
    const QString absolute = info.absoluteFilePath();
    if (!info.isFile() || !info.isExecutable()) {
        return OpenRequest{absolute.toStdString()};
    }
    StartRequest start{{absolute.toStdString()}, workingDir.toStdString()};
    for (auto &arg : win32::splitCommandLine(params.value_or(QString()).toStdString())) {
        start.argv.push_back(std::move(arg));
    }
    return start;
}

bool carryOut(const LaunchRequest &request) {
    if (const auto *open = std::get_if<OpenRequest>(&request)) {
        return win32::openWithOpener(open->target, kOpenerLimit);
    }
    const auto &start = std::get<StartRequest>(request);
    return win32::startDetached(start.argv, start.workingDir);
}

} // namespace

QCoro::Task<bool> WindowsAPI::launchApp(QString file, std::optional<QString> params,
                                        std::optional<QString> curDir) {
    log.d(kTag, QStringLiteral("launchApp ") + file + QStringLiteral(", params ") +
                    params.value_or(QStringLiteral("null")) + QStringLiteral(", curDir ") +
                    curDir.value_or(QStringLiteral("null")));
    auto request = requestFor(file, params, curDir);
    if (!request) {
        co_return false;
    }
    // Waiting for the opener blocks, so it happens on a worker thread of its own.
    co_return co_await _compute([](LaunchRequest launch) { return carryOut(launch); }, std::move(*request),
                                QStringLiteral("launchApp"));
}

} // namespace stelo
