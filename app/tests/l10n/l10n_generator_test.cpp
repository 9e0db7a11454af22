/*
 * Runs the built localisation generator as a separate process over small JSON catalogs written
 * into a temporary directory. It checks the generated accessor header and output files on success,
 * and the exit code and error text on failure. `generate` writes the English catalog, the German
 * catalog and the accessor manifest. It then passes the input directory, the output directory and
 * the two language names to the generator and collects its exit code and standard error. Each case
 * uses its own directory, so no output from one run can satisfy another.
 */
#include "support/owned_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// The path is formed at compile time from the build directory macro, so the generator must be
// built before these tests run.
const QString kGenerator = QStringLiteral(STELO_BINARY_DIR "/tools/l10ngen/stelo_l10ngen");

// Only the exit code and standard error are kept. Success is judged by the files under `out`.
struct GeneratorRun {
    int exitCode;
    QString errors;
};

// Runs the generator over an English and a German catalog written for the case.
GeneratorRun generate(const QTemporaryDir &dir, const QByteArray &english, const QByteArray &german,
                      const QByteArray &manifest = R"({"keysWithoutAccessor": ["intl_end"]})") {
    const auto write = [&](const char *name, const QByteArray &content) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    };
    write("en.json", english);
    write("de.json", german);
    write("accessors.json", manifest);
    test::OwnedProcess generator;
    // The arguments are the input directory, the output directory and the languages `de` and `en`.
    generator.start(kGenerator, {dir.path(), dir.filePath(QStringLiteral("out")), QStringLiteral("de"),
                                 QStringLiteral("en")});
    generator.waitForFinished();
    return {generator.exitCode(), QString::fromUtf8(generator.readAllStandardError())};
}

// The English catalog is the reference: one fixed text, one template with the single argument
// `{title}`, and the `intl_end` entry.
const QByteArray kEnglish = R"({"intl_end": "", "str_hello": "Hello", "str_welcome": "Welcome to {title}"})";

TEST(L10nGeneratorTest, WritesAccessorsCatalogsAndQmlTexts) {
    QTemporaryDir dir;
    const GeneratorRun run = generate(
        dir, kEnglish, R"({"intl_end": "", "str_hello": "Hallo", "str_welcome": "Willkommen bei {title}"})");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile header(dir.filePath(QStringLiteral("out/l10n/s.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray declarations = header.readAll();
    EXPECT_TRUE(declarations.contains("QString str_hello() const;"));
    // The template's parameter takes its name from the placeholder, so `{title}` becomes `const
    // QString &title`.
    EXPECT_TRUE(declarations.contains("QString str_welcome(const QString &title) const;"));
    // A key named in `keysWithoutAccessor` must not appear anywhere in the header.
    EXPECT_FALSE(declarations.contains("intl_end"));
    for (const char *file :
         {"out/intl/messages_de.cpp", "out/intl/messages_en.cpp", "out/intl/messages_catalogs.h",
          "out/l10n/s.cpp", "out/l10n/s_qml.h", "out/l10n/s_qml.cpp"}) {
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8(file)))) << file;
    }
}

TEST(L10nGeneratorTest, RejectsCatalogsThatBreakTheCommonRules) {
    struct Case {
        const char *name;
        QByteArray english;
        QByteArray german;
        QByteArray manifest;
        const char *message;
    };
    const QByteArray manifest = R"({"keysWithoutAccessor": ["intl_end"]})";
    // Each case breaks exactly one rule and expects a fragment of the error that names it, most
    // often the offending key.
    const Case cases[] = {
        {"missing key", kEnglish, R"({"intl_end": "", "str_welcome": "Willkommen bei {title}"})", manifest,
         "str_hello is missing"},
        {"extra key", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo", "str_bye": "Tschüss", "str_welcome": "{title}"})",
         manifest, "str_bye is not an English key"},
        {"fixed where English has a template", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo", "str_welcome": "Willkommen"})", manifest, "str_welcome"},
        {"another argument name", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo", "str_welcome": "Willkommen bei {name}"})", manifest,
         "str_welcome"},
        {"two arguments", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo", "str_welcome": "{title} bei {title}"})", manifest,
         "exactly one"},
        {"blank at the end", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo ", "str_welcome": "Willkommen bei {title}"})", manifest,
         "blank"},
        {"line break", kEnglish,
         R"({"intl_end": "", "str_hello": "Hal\nlo", "str_welcome": "Willkommen bei {title}"})", manifest,
         "line break"},
        {"stray brace", kEnglish,
         R"({"intl_end": "", "str_hello": "Hallo }", "str_welcome": "Willkommen bei {title}"})", manifest,
         "brace"},
        {"key that is no name", R"({"intl_end": "", "Str-Hello": "Hello"})",
         R"({"intl_end": "", "Str-Hello": "Hallo"})", manifest, "Str-Hello"},
        {"text that is no string", kEnglish, R"({"intl_end": "", "str_hello": 1, "str_welcome": "{title}"})",
         manifest, "not a JSON string"},
        {"invalid JSON", kEnglish, R"({"intl_end": "")", manifest, "de.json"},
        {"unknown key in the manifest", kEnglish, kEnglish, R"({"keysWithoutAccessor": ["str_gone"]})",
         "str_gone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const GeneratorRun run = generate(dir, c.english, c.german, c.manifest);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        // A rejected run must not leave a header behind, so a build never picks up half-checked
        // accessors.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/l10n/s.h"))));
    }
}

} // namespace
} // namespace stelo
