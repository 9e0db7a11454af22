// Build-time generator of the interface texts. The catalog files (one JSON object per locale, key to
// text, a template holding one "{name}" where its argument goes) are the single source: from them it
// writes the accessors of S with their English defaults, the compiled-in catalogs and the QML text
// object, so that keys, defaults and catalogs cannot drift apart. A catalog that breaks the rules
// every catalog shares stops the build with the file and key named.
//
// Usage: stelo_l10ngen <catalog dir> <output dir> <locale>...   (locales in the loader's order)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// A fixed text keeps all of its text in before. A template is split around its one placeholder:
// for example "Hello {name}!" gives before "Hello ", placeholder "name" and after "!".
struct Text {
    QString before;      // the whole text of a fixed entry
    QString after;       // a template's text after its argument
    QString placeholder; // a template's argument name; empty for a fixed text
    bool isTemplate() const { return !placeholder.isEmpty(); }
};

// One locale's parsed catalog; file is the path used in every error message about it.
struct Catalog {
    QString locale;
    QString file;
    std::map<QString, Text> texts; // ordered by UTF-16 code units, as the catalogs are stored
};

// Read from accessors.json. keysWithoutAccessor stay in the catalogs but get no accessor.
// templatesWithEmptyArgument get an accessor whose argument defaults to an empty string.
struct Manifest {
    QSet<QString> keysWithoutAccessor;
    QSet<QString> templatesWithEmptyArgument;
};

// Every catalog error ends here as an exception, which main prints before exiting with status 1.
// [[noreturn]] lets callers go on as if the check passed.
[[noreturn]] void fail(const QString &where, const QString &what) {
    throw std::runtime_error((where + QStringLiteral(": ") + what).toStdString());
}

// An unreadable file, bad JSON (with its offset) and a top-level value that is not an object each
// stop the build with the path named.
QJsonObject readObject(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, file.errorString());
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        fail(path, QStringLiteral("offset %1: %2").arg(error.offset).arg(error.errorString()));
    }
    if (!document.isObject()) {
        fail(path, QStringLiteral("not a JSON object"));
    }
    return document.object();
}

Text parseText(const QString &where, const QString &raw) {
    // Line breaks are refused, so the literal() calls below only ever see other control
    // characters.
    if (raw.contains(QLatin1Char('\n')) || raw.contains(QLatin1Char('\r'))) {
        fail(where, QStringLiteral("line break in text"));
    }
    // Only the first match counts. The name must start with a lower-case letter, so "{count}"
    // matches, while "{Count}" or "{1}" do not and end in the brace error below.
    static const QRegularExpression placeholder(QStringLiteral("\\{([a-z][A-Za-z]*)\\}"));
    const QRegularExpressionMatch match = placeholder.match(raw);
    if (!match.hasMatch()) {
        if (raw.contains(QLatin1Char('{')) || raw.contains(QLatin1Char('}'))) {
            fail(where, QStringLiteral("brace outside a placeholder"));
        }
        // This rule applies only to fixed texts. A template may keep a blank next to its argument,
        // as in "Hello {name}".
        if (raw != raw.trimmed()) {
            fail(where, QStringLiteral("blank at the start or end of a fixed text"));
        }
        return {raw, {}, {}};
    }
    Text text{raw.left(match.capturedStart()), raw.mid(match.capturedEnd()), match.captured(1)};
    // A second placeholder or a stray brace is left in before or after. For "{a} and {b}", after
    // is " and {b}", which fails here.
    if ((text.before + text.after).contains(QLatin1Char('{')) ||
        (text.before + text.after).contains(QLatin1Char('}'))) {
        fail(where, QStringLiteral("a template takes exactly one argument"));
    }
    return text;
}

Catalog readCatalog(const QString &dir, const QString &locale) {
    Catalog catalog{locale, dir + QLatin1Char('/') + locale + QStringLiteral(".json"), {}};
    // Keys become C++ function names and QML property names in the generated code, hence the
    // lower-case identifier pattern.
    static const QRegularExpression keyPattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    const QJsonObject object = readObject(catalog.file);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString where = catalog.file + QStringLiteral(": ") + it.key();
        if (!keyPattern.match(it.key()).hasMatch()) {
            fail(where, QStringLiteral("a key is lower-case letters, digits and '_'"));
        }
        if (!it.value().isString()) {
            fail(where, QStringLiteral("the text is not a JSON string"));
        }
        // std::map keeps the entries sorted by QString's comparison of UTF-16 code units, which
        // fixes the order of every generated table and accessor.
        catalog.texts[it.key()] = parseText(where, it.value().toString());
    }
    return catalog;
}

// A missing array gives an empty set. A non-string entry turns into an empty string, which then
// fails readManifest's key check.
QSet<QString> stringSet(const QJsonObject &object, const QString &name) {
    QSet<QString> set;
    for (const QJsonValue &value : object.value(name).toArray()) {
        set.insert(value.toString());
    }
    return set;
}

Manifest readManifest(const QString &dir, const Catalog &english) {
    const QString path = dir + QStringLiteral("/accessors.json");
    const QJsonObject object = readObject(path);
    Manifest manifest{stringSet(object, QStringLiteral("keysWithoutAccessor")),
                      stringSet(object, QStringLiteral("templatesWithEmptyArgument"))};
    // Both lists are checked against the English keys, so a misspelt key in the manifest stops the
    // build.
    for (const QString &key : manifest.keysWithoutAccessor + manifest.templatesWithEmptyArgument) {
        if (english.texts.count(key) == 0) {
            fail(path, key + QStringLiteral(" is not a key of the catalogs"));
        }
    }
    // Only a template can have its argument default to empty.
    for (const QString &key : manifest.templatesWithEmptyArgument) {
        if (!english.texts.at(key).isTemplate()) {
            fail(path, key + QStringLiteral(" is not a template"));
        }
    }
    return manifest;
}

// Every catalog holds the English keys, and a key is a template with the same argument everywhere.
void checkAgainstEnglish(const Catalog &catalog, const Catalog &english) {
    // A fixed text has an empty placeholder. An English fixed text given as a template in another
    // catalog, or the reverse, therefore fails the argument check too.
    for (const auto &[key, text] : english.texts) {
        const auto found = catalog.texts.find(key);
        if (found == catalog.texts.end()) {
            fail(catalog.file, key + QStringLiteral(" is missing"));
        }
        if (found->second.placeholder != text.placeholder) {
            fail(catalog.file + QStringLiteral(": ") + key,
                 QStringLiteral("argument \"%1\" where English has \"%2\"")
                     .arg(found->second.placeholder, text.placeholder));
        }
    }
    // A key only a translation has would have no accessor, so it is refused.
    for (const auto &[key, text] : catalog.texts) {
        if (english.texts.count(key) == 0) {
            fail(catalog.file, key + QStringLiteral(" is not an English key"));
        }
    }
}

// A C++ string literal of the text (the compiler reads the sources as UTF-8).
QString literal(const QString &text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            // Always writing three octal digits keeps a digit that follows in the text from being
            // read as part of the escape, since an octal escape takes at most three digits.
            out += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Rewrites a file only when its content changes, so that an unchanged catalog rebuilds nothing.
void writeIfChanged(const QString &path, const QString &content) {
    const QByteArray bytes = content.toUtf8();
    QFile existing(path);
    // When the file cannot be opened, or its bytes differ, control falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return;
    }
    // The read handle is closed before the same path is opened again for writing.
    existing.close();
    QFile file(path);
    // A short write is treated as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        fail(path, file.errorString());
    }
}

const QString kBanner = QStringLiteral(
    "// Generated by stelo_l10ngen from app/src/l10n/catalogs; edit the catalogs, not this file.\n");

// The locale goes into the generated C++ identifier as it is, so "en" gives messages_en.
QString catalogFunction(const QString &locale) {
    return QStringLiteral("messages_") + locale;
}

QString catalogSource(const Catalog &catalog) {
    QString out = kBanner;
    // The texts live in the function: the catalogs of all locales compile together in a batch.
    out += QStringLiteral("#include \"intl/messages_catalogs.h\"\n\nnamespace stelo::intl {\n\n"
                          "const MessageLookup &%1()\n{\n    static const MessageSource kMessages[] = {\n")
               .arg(catalogFunction(catalog.locale));
    // Each row holds the key, the text before the argument, and the text after it, or nullptr when
    // the text is fixed.
    for (const auto &[key, text] : catalog.texts) {
        out += QStringLiteral("        {u%1, u%2, %3},\n")
                   .arg(literal(key), literal(text.before),
                        text.isTemplate() ? QStringLiteral("u") + literal(text.after)
                                          : QStringLiteral("nullptr"));
    }
    // The table and its lookup are function-local statics, built on the first call to the locale's
    // function.
    out += QStringLiteral("    };\n"
                          "    static const MessageLookup messages(QStringLiteral(%1), kMessages);\n"
                          "    return messages;\n}\n\n} // namespace stelo::intl\n")
               .arg(literal(catalog.locale));
    return out;
}

// Declares one function per locale and lists them in kCatalogModules in command-line order, which
// is the order the loader tries them.
QString catalogsHeader(const std::vector<Catalog> &catalogs) {
    QString out = QStringLiteral("#pragma once\n\n") + kBanner;
    out += QStringLiteral("\n#include \"l10n/message_lookup.h\"\n\nnamespace stelo::intl {\n\n");
    for (const Catalog &catalog : catalogs) {
        out += QStringLiteral("const MessageLookup &%1();\n").arg(catalogFunction(catalog.locale));
    }
    out += QStringLiteral("\nstruct CatalogModule {\n    const char16_t *localeName;\n"
                          "    const MessageLookup &(*messages)();\n};\n\n"
                          "// The locales that have a catalog, in the order the loader tries them.\n"
                          "inline constexpr CatalogModule kCatalogModules[] = {\n");
    for (const Catalog &catalog : catalogs) {
        out +=
            QStringLiteral("    {u%1, &%2},\n").arg(literal(catalog.locale), catalogFunction(catalog.locale));
    }
    return out + QStringLiteral("};\n\n} // namespace stelo::intl\n");
}

struct Accessor {
    QString key;
    Text english;
    bool emptyArgument;
    // A template named in templatesWithEmptyArgument has no required parameter, but its
    // declaration in s.h still takes an argument that defaults to empty.
    bool hasParameter() const { return english.isTemplate() && !emptyArgument; }
};

// Accessors follow the English catalog's key order. Keys in keysWithoutAccessor stay in every
// catalog but get no function.
std::vector<Accessor> accessorsOf(const Catalog &english, const Manifest &manifest) {
    std::vector<Accessor> accessors;
    for (const auto &[key, text] : english.texts) {
        if (!manifest.keysWithoutAccessor.contains(key)) {
            accessors.push_back({key, text, manifest.templatesWithEmptyArgument.contains(key)});
        }
    }
    return accessors;
}

QString sHeader(const std::vector<Accessor> &accessors) {
    QString out = QStringLiteral("#pragma once\n\n") + kBanner;
    out += QStringLiteral(
        "\n#include <QString>\n\nnamespace stelo {\n\nclass Locale;\n\n"
        "// The texts of the interface: one accessor per message key, each carrying its English text,\n"
        "// which it returns when the current catalog has no entry for the key.\n"
        "class S {\npublic:\n"
        "    // Makes the catalog of the locale current (English texts when there is none) and returns\n"
        "    // the instance that every caller reads; QML texts follow through their change signal.\n"
        "    static const S &load(const Locale &locale);\n"
        "    // The instance of the latest load; before the first load every accessor gives English.\n"
        "    static const S &current();\n\n");
    // A key takes one of three shapes: "greeting(const QString &name)" for a template, the same
    // with "= QString()" for an empty-argument template, and "title()" for a fixed text.
    for (const Accessor &accessor : accessors) {
        if (accessor.hasParameter()) {
            out += QStringLiteral("    QString %1(const QString &%2) const;\n")
                       .arg(accessor.key, accessor.english.placeholder);
        } else if (accessor.emptyArgument) {
            // The argument is left empty where the text is shown whole; a view that puts a link
            // in its place fills it.
            out += QStringLiteral("    QString %1(const QString &%2 = QString()) const;\n")
                       .arg(accessor.key, accessor.english.placeholder);
        } else {
            out += QStringLiteral("    QString %1() const;\n").arg(accessor.key);
        }
    }
    return out + QStringLiteral("};\n\n} // namespace stelo\n");
}

// Each accessor passes intl::message its English text and its key. For a template the English
// default is built by concatenation, so "Hello {name}!" becomes QStringLiteral("Hello ") + name +
// QStringLiteral("!"), followed by the argument list. Empty parts are left out of the
// concatenation.
QString sSource(const std::vector<Accessor> &accessors) {
    QString out = kBanner;
    out += QStringLiteral("#include \"l10n/s.h\"\n\n#include \"l10n/intl_lookup.h\"\n\nnamespace stelo {\n");
    for (const Accessor &accessor : accessors) {
        const Text &text = accessor.english;
        if (!text.isTemplate()) {
            out +=
                QStringLiteral("\nQString S::%1() const\n{\n"
                               "    return intl::message(QStringLiteral(%2), QStringLiteral(\"%1\"));\n}\n")
                    .arg(accessor.key, literal(text.before));
            continue;
        }
        const QString &argument = text.placeholder;
        out += QStringLiteral("\nQString S::%1(const QString &%2) const\n{\n").arg(accessor.key, argument);
        QStringList parts;
        if (!text.before.isEmpty()) {
            parts.append(QStringLiteral("QStringLiteral(%1)").arg(literal(text.before)));
        }
        parts.append(argument);
        if (!text.after.isEmpty()) {
            parts.append(QStringLiteral("QStringLiteral(%1)").arg(literal(text.after)));
        }
        out += QStringLiteral("    return intl::message(%1, QStringLiteral(\"%2\"), {%3});\n}\n")
                   .arg(parts.join(QStringLiteral(" + ")), accessor.key, argument);
    }
    return out + QStringLiteral("\n} // namespace stelo\n");
}

// Accessors with an empty-argument template are called without an argument, so the table reads
// them with the default empty string.
QString accessorTable(const std::vector<Accessor> &accessors) {
    QString out = QStringLiteral("#pragma once\n\n") + kBanner;
    out += QStringLiteral(
        "\n// Every accessor of S by its key, for tests that walk all of them.\n\n"
        "#include \"l10n/s.h\"\n\n#include <QList>\n\nnamespace stelo {\n\n"
        "struct SAccessor {\n    QString key;\n    bool isTemplate;\n    bool takesArgument;\n"
        "    QString (*read)(const S &s, const QString &argument);\n};\n\n"
        "inline const QList<SAccessor> &sAccessors()\n{\n    static const QList<SAccessor> accessors = {\n");
    for (const Accessor &accessor : accessors) {
        const QString call = accessor.hasParameter() ? QStringLiteral("s.%1(argument)").arg(accessor.key)
                                                     : QStringLiteral("s.%1()").arg(accessor.key);
        out += QStringLiteral("        {QStringLiteral(\"%1\"), %2, %3, [](const S &s, const QString &%4) { "
                              "return %5; }},\n")
                   .arg(accessor.key,
                        accessor.english.isTemplate() ? QStringLiteral("true") : QStringLiteral("false"),
                        accessor.hasParameter() ? QStringLiteral("true") : QStringLiteral("false"),
                        accessor.hasParameter() ? QStringLiteral("argument") : QStringLiteral("/*argument*/"),
                        call);
    }
    return out + QStringLiteral("    };\n    return accessors;\n}\n\n} // namespace stelo\n");
}

// Every property shares the one textsChanged signal, so a single S.load refreshes all of them.
QString qmlHeader(const std::vector<Accessor> &accessors) {
    QString out = QStringLiteral("#pragma once\n\n") + kBanner;
    out += QStringLiteral(
        "\n#include <QObject>\n#include <QString>\n#include <QtQml/qqmlregistration.h>\n\n"
        "namespace stelo {\n\n"
        "// The texts of S for QML, as the singleton S. Every property notifies after each S.load, so\n"
        "// bindings follow a change of language. A template with an argument gives its text with \"%1\"\n"
        "// where the argument goes, for QML's String.arg().\n"
        "class SQml : public QObject {\n    Q_OBJECT\n    QML_NAMED_ELEMENT(S)\n    QML_SINGLETON\n");
    for (const Accessor &accessor : accessors) {
        out += QStringLiteral("    Q_PROPERTY(QString %1 READ %1 NOTIFY textsChanged)\n").arg(accessor.key);
    }
    out += QStringLiteral("\npublic:\n    explicit SQml(QObject *parent = nullptr);\n\n");
    for (const Accessor &accessor : accessors) {
        out += QStringLiteral("    QString %1() const;\n").arg(accessor.key);
    }
    return out + QStringLiteral("\nsignals:\n    void textsChanged();\n};\n\n} // namespace stelo\n");
}

QString qmlSource(const std::vector<Accessor> &accessors) {
    QString out = kBanner;
    out += QStringLiteral(
        "#include \"s_qml.h\"\n\n#include \"l10n/s.h\"\n#include \"l10n/s_load_notifier.h\"\n\n"
        "namespace stelo {\n\nSQml::SQml(QObject *parent) : QObject(parent)\n{\n"
        "    connect(&SLoadNotifier::instance(), &SLoadNotifier::loaded, this, &SQml::textsChanged);\n"
        "}\n");
    for (const Accessor &accessor : accessors) {
        // A parameter accessor is called with the literal "%1", so QML receives the text with "%1"
        // in place of the argument. The marker survives the .arg below because QString::arg with
        // several arguments substitutes in a single pass.
        const QString argument =
            accessor.hasParameter() ? QStringLiteral("QStringLiteral(\"%1\")") : QString();
        out += QStringLiteral("\nQString SQml::%1() const { return S::current().%1(%2); }\n")
                   .arg(accessor.key, argument);
    }
    return out + QStringLiteral("\n} // namespace stelo\n");
}

// Every catalog and the manifest are read and checked before anything is written. A failing
// catalog therefore leaves the previous outputs untouched.
void generate(const QString &catalogDir, const QString &outDir, const QStringList &locales) {
    std::vector<Catalog> catalogs;
    for (const QString &locale : locales) {
        catalogs.push_back(readCatalog(catalogDir, locale));
    }
    const auto english = std::find_if(catalogs.begin(), catalogs.end(),
                                      [](const Catalog &c) { return c.locale == QStringLiteral("en"); });
    if (english == catalogs.end()) {
        fail(catalogDir, QStringLiteral("no English catalog among the locales"));
    }
    for (const Catalog &catalog : catalogs) {
        checkAgainstEnglish(catalog, *english);
    }
    const std::vector<Accessor> accessors = accessorsOf(*english, readManifest(catalogDir, *english));

    // mkpath's result is not checked here; a directory that could not be made shows up as a failed
    // open in writeIfChanged.
    QDir().mkpath(outDir + QStringLiteral("/intl"));
    QDir().mkpath(outDir + QStringLiteral("/l10n"));
    for (const Catalog &catalog : catalogs) {
        writeIfChanged(outDir + QStringLiteral("/intl/") + catalogFunction(catalog.locale) +
                           QStringLiteral(".cpp"),
                       catalogSource(catalog));
    }
    writeIfChanged(outDir + QStringLiteral("/intl/messages_catalogs.h"), catalogsHeader(catalogs));
    writeIfChanged(outDir + QStringLiteral("/l10n/s.h"), sHeader(accessors));
    writeIfChanged(outDir + QStringLiteral("/l10n/s.cpp"), sSource(accessors));
    writeIfChanged(outDir + QStringLiteral("/l10n/s_accessor_table.h"), accessorTable(accessors));
    writeIfChanged(outDir + QStringLiteral("/l10n/s_qml.h"), qmlHeader(accessors));
    writeIfChanged(outDir + QStringLiteral("/l10n/s_qml.cpp"), qmlSource(accessors));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // At least one locale is needed: the program name, the two directories and one locale make
    // four arguments.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: stelo_l10ngen <catalog dir> <output dir> <locale>...\n");
        return 2;
    }
    try {
        generate(args.at(1), args.at(2), args.mid(3));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stelo_l10ngen: %s\n", error.what());
        // A catalog or file error exits with 1, which is distinct from the 2 used for a usage
        // error.
        return 1;
    }
    return 0;
}
