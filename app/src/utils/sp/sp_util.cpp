#include "utils/sp/sp_util.h"

#include "utils/async/compute.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QSaveFile>

#include <memory>
#include <stdexcept>

namespace stelo {
namespace {

const QString kSpUtilTag = QStringLiteral("SpUtil");
// Every member of the file carries this prefix before its key.
const QString kPrefix = QStringLiteral("stelo.p.");

// Only a file that is not valid JSON is beyond saving; one that cannot be read now may be fine
// later, so it is kept.
class InvalidStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isInvalidStore(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const InvalidStoreError &) {
        return true;
    } catch (...) {
        return false;
    }
}

struct WriteResult {
    bool ok = false;
    QString error;
};

struct WriteJob {
    QString path;
    QByteArray bytes;
};

WriteResult writeJob(const WriteJob &job) {
    WriteResult result;
    result.ok = SpUtil::writeFileAtomically(job.path, job.bytes, &result.error);
    return result;
}

// Any JSON value may stand at the top of the file, but only an object holds preferences. The
// parser takes only arrays and objects, so the content is read as the one element of an array.
// skipped counts the bytes taken off the file's start, for the offset in the message.
QJsonValue parseTopValue(const QString &path, const QByteArray &bytes, qsizetype skipped) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw InvalidStoreError(QStringLiteral("%1 is not valid JSON: %2 at offset %3")
                                    .arg(path, error.errorString())
                                    .arg(skipped + qMax(0, error.offset - 1))
                                    .toStdString());
    }
    return document.array().first();
}

QJsonObject readStore(const QString &path) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    QByteArray bytes = file.readAll();
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const qsizetype skipped = bytes.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    bytes.remove(0, skipped);
    if (bytes.isEmpty()) {
        return {};
    }
    const QJsonValue top = parseTopValue(path, bytes, skipped);
    if (!top.isObject()) {
        log.w(kSpUtilTag, path + QStringLiteral(" holds no JSON object, starting empty"));
        return {};
    }
    QJsonObject prefs;
    const QJsonObject stored = top.toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key().startsWith(kPrefix)) {
            prefs.insert(it.key().mid(kPrefix.size()), it.value());
        }
    }
    return prefs;
}

} // namespace

SpUtil &SpUtil::getInstance() {
    static auto *instance = new SpUtil();
    return *instance;
}

SpUtil::SpUtil()
    : m_lastWrite(QtFuture::makeReadyFuture()) {}

QString SpUtil::defaultFilePath() {
    return WindowsUtils::getApplicationSupportDir() + QLatin1Char('/') + fileName();
}

bool SpUtil::writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder ") + folder;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QCoro::Task<> SpUtil::initInternal() {
    if (m_path.isEmpty()) {
        m_path = defaultFilePath();
    }
    m_prefs = readStore(m_path);
    m_open = true;
    co_return;
}

QCoro::Task<> SpUtil::initError(std::exception_ptr error, StackTrace stackTrace) {
    co_await BaseAsyncMgr::initError(error, stackTrace);
    if (!isInvalidStore(error)) {
        log.w(kSpUtilTag, QStringLiteral("keep spFile %1; the store stays closed for this run").arg(m_path));
        co_return;
    }
    log.d(kSpUtilTag, QStringLiteral("to delete spFile ") + m_path);
    QFile file(m_path);
    if (!file.remove()) {
        log.w(kSpUtilTag, QStringLiteral("delete %1 error").arg(m_path), file.errorString());
    }
    co_await initInternal();
}

QString SpUtil::getString(const QString &key, const QString &defaultValue) const {
    const QJsonValue value = m_prefs.value(key);
    return value.isString() ? value.toString() : defaultValue;
}

bool SpUtil::getBool(const QString &key) const {
    return m_prefs.value(key).toBool(false);
}

qint64 SpUtil::getInt(const QString &key) const {
    return m_prefs.value(key).toInteger(0);
}

QCoro::Task<bool> SpUtil::setString(QString key, QString value) {
    return set(std::move(key), QJsonValue(value));
}

QCoro::Task<bool> SpUtil::setBool(QString key, bool value) {
    return set(std::move(key), QJsonValue(value));
}

QCoro::Task<bool> SpUtil::setInt(QString key, qint64 value) {
    return set(std::move(key), QJsonValue(value));
}

QCoro::Task<bool> SpUtil::set(QString key, QJsonValue value) {
    if (!m_open) {
        log.w(kSpUtilTag, QStringLiteral("set %1 while the store is not open").arg(key));
        co_return false;
    }
    m_prefs.insert(key, value);
    co_return co_await writeAll();
}

QCoro::Task<bool> SpUtil::writeAll() {
    // Each write waits for the one before and then writes the memory copy of its own moment, so
    // the last write to end always carries the newest values.
    const QFuture<void> previous = m_lastWrite;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_lastWrite = done->future();
    const OwnerGuard guard(this);
    co_await previous;
    if (!guard) {
        done->finish();
        co_return false;
    }
    const QString path = m_path;
    // On a worker so the UI thread never waits for the disk. The job is a named local: GCC
    // destroys a braced temporary inside a co_await expression twice.
    WriteJob job{path, serialised()};
    const WriteResult result = co_await _compute(writeJob, std::move(job), QStringLiteral("spWriter"));
    done->finish();
    if (!result.ok) {
        log.w(kSpUtilTag, QStringLiteral("write %1 failed").arg(path), result.error);
    }
    co_return result.ok;
}

QByteArray SpUtil::serialised() const {
    QJsonObject file;
    for (auto it = m_prefs.begin(); it != m_prefs.end(); ++it) {
        file.insert(kPrefix + it.key(), it.value());
    }
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

} // namespace stelo
