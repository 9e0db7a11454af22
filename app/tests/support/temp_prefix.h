#pragma once

// A temporary Windows prefix (WINEPREFIX) and sysroot (STELO_SYSROOT) for one test; the
// variables are put back when it goes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace stelo::test {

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

    ScopedEnv &env() { return m_env; }

    // Points the whole test process at a throw-away prefix before anything runs.
    static void installProcessDefault();

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

} // namespace stelo::test
