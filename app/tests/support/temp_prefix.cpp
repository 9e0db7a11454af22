#include "support/temp_prefix.h"

#include "win32/environment.h"
#include "win32/prefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stelo::test {

void setProcessEnv(const char *name, const std::optional<QByteArray> &value) {
    const auto lock = win32::lockEnvironment();
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    for (const auto &[name, value] : m_saved) {
        setProcessEnv(name.constData(), value);
    }
}

void ScopedEnv::remember(const char *name) {
    const QByteArray key(name);
    if (m_saved.count(key) == 0) {
        m_saved[key] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
}

void ScopedEnv::set(const char *name, const QByteArray &value) {
    remember(name);
    setProcessEnv(name, value);
}

void ScopedEnv::unset(const char *name) {
    remember(name);
    setProcessEnv(name, std::nullopt);
}

TempPrefix::TempPrefix() {
    m_env.set("WINEPREFIX", m_dir.path().toUtf8());
    m_env.set("STELO_SYSROOT", sysroot().toUtf8());
    m_env.unset("USERPROFILE");
    m_env.unset("SystemDrive");
    QDir().mkpath(documents());
    QDir().mkpath(sysroot());
}

QString TempPrefix::userProfile() const {
    return QString::fromStdString(win32::userProfileDir().string());
}

QString writeFileAt(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        return {};
    }
    return path;
}

QByteArray readFileAt(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString TempPrefix::writeFile(const QString &relativePath, const QByteArray &content) const {
    return writeFileAt(root() + QLatin1Char('/') + relativePath, content);
}

void TempPrefix::addUserRegistryKeys(const QString &keys) const {
    QFile file(root() + QStringLiteral("/user.reg"));
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    if (isNew) {
        file.write("WINE REGISTRY Version 2\n");
    }
    file.write("\n" + keys.toUtf8());
}

void TempPrefix::installProcessDefault() {
    static QTemporaryDir processPrefix;
    setProcessEnv("WINEPREFIX", processPrefix.path().toUtf8());
    setProcessEnv("STELO_SYSROOT", (processPrefix.path() + QStringLiteral("/sysroot")).toUtf8());
    setProcessEnv("USERPROFILE", std::nullopt);
}

} // namespace stelo::test
