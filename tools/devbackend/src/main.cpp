// The local backend the developer build and the demo talk to. Started by scripts/run.sh before
// the application.

#include "demo_prefix.h"
#include "demo_sysroot.h"
#include "demo_videos.h"
#include "dev_backend.h"
#include "dimension/dimension.h"
#include "ota_demo_files.h"
#include "utils/windows/windows_utils.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local backend answering from the demo data set"));
    parser.addHelpOption();
    // The default is given as a string, so the parse below checks the default and a typed value
    // the same way.
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default %1).").arg(STELO_DEVBACKEND_PORT),
        QStringLiteral("port"), QString::number(STELO_DEVBACKEND_PORT));
    const QCommandLineOption prefixOption(
        QStringLiteral("demo-prefix"),
        QStringLiteral("Folder of the demo Windows prefix; its demo files are written at start."),
        QStringLiteral("dir"));
    const QCommandLineOption sysrootOption(
        QStringLiteral("demo-sysroot"),
        QStringLiteral("Folder of the demo machine's hardware facts (STELO_SYSROOT); written at start."),
        QStringLiteral("dir"));
    const QCommandLineOption forcedAppUpdateOption(
        QStringLiteral("forced-app-update"),
        QStringLiteral("Also offer a forced update of the application itself."));
    parser.addOption(portOption);
    parser.addOption(prefixOption);
    parser.addOption(sysrootOption);
    parser.addOption(forcedAppUpdateOption);
    parser.process(app);
    // Set before the backend exists, since OtaDemoFiles reads this flag each time it builds the
    // QueryOTA offers.
    stelo::devbackend::OtaDemoFiles::setForcedAppUpdate(parser.isSet(forcedAppUpdateOption));

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    // toUInt fails on text and negatives and the range check rejects what a quint16 cannot hold,
    // so the cast below keeps the number given; a usage error exits with 2, a failure at run time
    // with 1.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "devbackend: --port needs a number from 0 to 65535" << Qt::endl;
        return 2;
    }
    // Stays empty without --demo-prefix, in which case the report endpoint only logs lines and
    // writes no file.
    QString reportFile;
    if (parser.isSet(prefixOption)) {
        const QString prefix = QDir(parser.value(prefixOption)).absolutePath();
        // The demo folder holds the prefix; the reported usage lines go beside it.
        reportFile = QFileInfo(prefix).dir().filePath(QStringLiteral("reports.log"));
        try {
            stelo::devbackend::DemoPrefix::write(prefix);
            // The game list lies in the application-support folder, which the application finds
            // through the prefix and the edition it was built as, like this backend.
            qputenv("WINEPREFIX", prefix.toLocal8Bit());
            // The edition is set after WINEPREFIX is exported, so the support folder resolved on
            // the next line lies inside this prefix; DemoVideos::write relies on both as well.
            stelo::Dimension::getInstance().initDimension();
            stelo::devbackend::DemoPrefix::writeGameList(stelo::WindowsUtils::getApplicationSupportDir());
            stelo::devbackend::DemoVideos::write(prefix);
        } catch (const std::exception &error) {
            err << "devbackend: cannot write the demo prefix " << prefix << ": " << error.what() << Qt::endl;
            return 1;
        }
        out << "devbackend: demo prefix " << prefix << ", usage reports to " << reportFile << Qt::endl;
    }
    if (parser.isSet(sysrootOption)) {
        const QString sysroot = QDir(parser.value(sysrootOption)).absolutePath();
        try {
            // Independent of the prefix: either, both or neither may be written, and a failure
            // ends the program before the server starts.
            stelo::devbackend::DemoSysroot::write(sysroot);
        } catch (const std::exception &error) {
            err << "devbackend: cannot write the demo sysroot " << sysroot << ": " << error.what()
                << Qt::endl;
            return 1;
        }
        out << "devbackend: demo sysroot " << sysroot << Qt::endl;
    }

    try {
        // The backend lives inside the try so it exists for the whole event loop; an exception
        // from construction, listening or the loop is reported with exit code 1.
        stelo::devbackend::DevBackend backend(out, reportFile);
        if (backend.listen(static_cast<quint16>(port)) == 0) {
            err << "devbackend: cannot listen on 127.0.0.1:" << port << Qt::endl;
            return 1;
        }
        out << "devbackend: listening on " << backend.origin() << Qt::endl;
        return app.exec();
    } catch (const std::exception &error) {
        err << "devbackend: " << error.what() << Qt::endl;
        return 1;
    }
}
