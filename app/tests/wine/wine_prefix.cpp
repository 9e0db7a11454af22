#include "wine/wine_prefix.h"

#include "win32/launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace stelo::test {

using namespace std::chrono_literals;

WinePrefix::WinePrefix(TempPrefix &prefix)
    : m_prefix(prefix)
    , m_wine(win32::wineProgram()) {
    const QString home = prefix.root() + QStringLiteral("/home");
    QDir().mkpath(home);
    prefix.env().set("HOME", home.toUtf8());
    prefix.env().set("WINEDEBUG", "-all");
    prefix.env().set("WINEDLLOVERRIDES", "mscoree,mshtml=");
    prefix.env().unset("STELO_SYSROOT");
    prefix.env().unset("STELO_OPENER");
}

namespace {

std::string serverOf(const std::string &wine) {
    return (std::filesystem::path(wine).parent_path() / "wineserver").string();
}

} // namespace

WinePrefix::~WinePrefix() {
    if (m_wine) {
        win32::runAndWait({serverOf(*m_wine), "-k"}, {}, 60s);
    }
}

const char *WinePrefix::skipReason() {
    return "wine is not installed (Debian package wine, which scripts/install-deps.sh installs): the game "
           "start under Wine is not tested";
}

bool WinePrefix::boot() {
    return run({"wineboot", "-i"}, 240s);
}

bool WinePrefix::run(std::vector<std::string> args, std::chrono::seconds limit) {
    if (!m_wine) {
        return false;
    }
    args.insert(args.begin(), *m_wine);
    return win32::runAndWait(args, {}, limit);
}

bool WinePrefix::waitForServerEnd() {
    return m_wine && win32::runAndWait({serverOf(*m_wine), "-w"}, {}, 120s);
}

bool WinePrefix::importRegistry(const QByteArray &keys) {
    if (m_prefix.writeFile(QStringLiteral("drive_c/import.reg"), keys).isEmpty()) {
        return false;
    }
    return run({"reg", "import", "C:\\import.reg"}, 60s);
}

bool WinePrefix::copyProgram(const QString &name, const QString &pathInDriveC) {
    const QString target = m_prefix.driveC() + QLatin1Char('/') + pathInDriveC;
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    return QFile::copy(QStringLiteral(STELO_WINE_PROGRAMS "/") + name, target);
}

} // namespace stelo::test
