#include "manager/environment/environment_sources.h"

#include "build_config.h"

namespace stelo {
namespace {

// An ELF file has no version resource: the running executable's version is the project
// version compiled in.
EnvironmentSources::Version compiledInVersion() {
    return {qint64(build::versionMajor) * 1'000'000 + qint64(build::versionMinor) * 10'000 +
                qint64(build::versionPatch) * 1'000 + build::versionTweak,
            QStringLiteral("%1.%2.%3.%4")
                .arg(build::versionMajor)
                .arg(build::versionMinor)
                .arg(build::versionPatch)
                .arg(build::versionTweak)};
}

} // namespace

EnvironmentSources EnvironmentSources::machine() {
    EnvironmentSources sources;
    sources.executableVersion = &compiledInVersion;
    sources.windowsInfo = &DeviceInfo::windowsInfo;
    sources.manufacture = [] {
        return QString();
    };
    sources.productName = [] {
        return QString();
    };
    sources.localMachineValue = [](const QString &, const QString &) {
        return QString();
    };
    sources.motherBoardSn = [] {
        return QString();
    };
    sources.allMonitorsInfo = [] {
        return QList<MonitorInfo>();
    };
    sources.lastModUrl = [] {
        return QString();
    };
    sources.defaultModJsonUrl = [] {
        return QString();
    };
    return sources;
}

} // namespace stelo
