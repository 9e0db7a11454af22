#pragma once

// The last stage of a thread's log pipeline: every line goes to the console and to the thread's
// daily file in the log folder, without its colour codes.

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace spdlog {
class logger;
}

namespace stelo {

class TorrinLogOutput {
public:
    // keepFileOpen: the UI thread keeps its file open through a stream flushed after every call;
    // workers write each call's lines to their file with one append of their own.
    TorrinLogOutput(bool keepFileOpen, QString threadName);
    ~TorrinLogOutput();
    TorrinLogOutput(const TorrinLogOutput &) = delete;
    TorrinLogOutput &operator=(const TorrinLogOutput &) = delete;

    // Prints the lines and appends them to the file of the given day. A log folder that cannot
    // be created leaves the lines on the console only; other write errors are thrown.
    void output(const QStringList &lines, const QDate &today);
    // Also writes out the held lines.
    void flush();

    // While holding, lines are kept and written out together by writeHeld, or when they reach
    // heldBytesLimit.
    static constexpr qsizetype heldBytesLimit = 64 * 1024;
    void setHolding(bool holding);
    void writeHeld();

    // "<year>-<month>-<day>.<thread>.log" without leading zeros; "<year>-<month>-<day>.log" for a
    // thread without a name.
    static QString fileName(const QDate &day, const QString &threadName);
    // Removes every escape sequence ESC [ <digits and semicolons> <letter>.
    static QString stripAnsi(const QString &line);
    // The application-support folder's "log" folder once the support folder is found, else the
    // own data folder's "log".
    static QString logFolder();
    // Forgets the application-support folder found so far (for tests that switch prefixes).
    static void forgetApplicationSupportDir();

    // A start that may still hand over to a running instance writes nothing into that instance's
    // data folder: while the files are shut, every thread's lines reach the console only and wait
    // in memory, and a thread writes them to their files with its first lines (or flush) after
    // the files are open again. Open unless shut.
    static void shutFiles();
    static void openFiles();

private:
    void write(const QStringList &lines, const QDate &day);
    void writeFile(const QStringList &lines, const QDate &day);
    void writeUnfiled();
    void writeKeptOpen(const QString &path, const QStringList &lines);
    void appendLines(const QString &path, const QStringList &lines);
    bool openForAppend(const QString &path);
    void closeAppendFile();
    static bool makeFolderOf(const QString &path);

    bool m_keepFileOpen;
    QString m_threadName;
    QDate m_day;
    QString m_dayFileName;
    QString m_filePath;
    std::shared_ptr<spdlog::logger> m_file;
    int m_fd = -1;
    bool m_holding = false;
    QStringList m_held;
    QDate m_heldDay;
    qsizetype m_heldBytes = 0;
    // Lines printed while the files were shut, with their day.
    QList<std::pair<QDate, QStringList>> m_unfiled;
};

} // namespace stelo
