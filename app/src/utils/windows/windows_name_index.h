#pragma once

// A job that matches thousands of Windows names below one folder (the files a mod placed) would
// list a folder once a name, a cost that grows with the square of its files; an index lists each
// folder once while it lives. What the job deletes afterwards may still be listed: callers check
// what stands at a name before they act on it.

#include <QHash>
#include <QString>
#include <QStringList>

namespace stelo {

class WindowsNameIndex {
public:
    // host folder, as windowsNameVariants takes it.
    explicit WindowsNameIndex(QString folder);

    // What windowsNameVariants(folder, name) gives: every existing entry that the relative
    // Windows name matches when case is ignored, by its name relative to the folder; empty when
    // the name could leave the folder.
    QStringList variants(const QString &name);

private:
    // The names in the folder at relative ("" for the folder itself) by their case-folded form.
    const QMultiHash<QString, QString> &listing(const QString &relative);

    QString m_folder;
    QHash<QString, QMultiHash<QString, QString>> m_listings;
};

} // namespace stelo
