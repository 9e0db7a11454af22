#pragma once

// A temporary Windows prefix (WINEPREFIX) and sysroot (STELO_SYSROOT) for one test; the
// variables are put back when it goes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace stelo::test {

// Sets a process environment variable, or removes it when value is nothing, holding off both the
// platform layer's readers (workers resolving prefix paths, programs being started) and Qt's own.
void setProcessEnv(const char *name, const std::optional<QByteArray> &value);

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv();

    void set(const char *name, const QByteArray &value);
    void unset(const char *name);

private:
    void remember(const char *name);
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// Writes a file at a host path (creating folders) and returns the path; "" when it cannot.
QString writeFileAt(const QString &path, const QByteArray &content);
// The bytes of a file, "<missing>" when it cannot be read.
QByteArray readFileAt(const QString &path);

// text as a quoted string of the registry's text form, backslashes and quotes escaped.
inline QString registryString(const QString &text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

class TempPrefix {
public:
    TempPrefix();

    // The prefix folder, its drive C:, and the prefix user's profile folder.
    QString root() const { return m_dir.path(); }
    QString driveC() const { return root() + QStringLiteral("/drive_c"); }
    QString userProfile() const;
    QString documents() const { return userProfile() + QStringLiteral("/Documents"); }
    // A sysroot folder beside the prefix, for /sys, /proc and /etc fixtures.
    QString sysroot() const { return m_dir.path() + QStringLiteral("/sysroot"); }

    // Writes a file under the prefix (creating folders) and returns its full path.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;

    // Appends keys in the registry's text form to user.reg (HKEY_CURRENT_USER), starting the file
    // when there is none, so that several launchers' fixtures share one registry.
    void addUserRegistryKeys(const QString &keys) const;

    ScopedEnv &env() { return m_env; }

    // Points the whole test process at a throw-away prefix before anything runs.
    static void installProcessDefault();

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

} // namespace stelo::test
