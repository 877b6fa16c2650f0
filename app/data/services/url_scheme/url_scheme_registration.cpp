/*
 * Makes the program the user's handler for its link scheme on Linux desktops. The executable path
 * is escaped into a desktop entry, the entry is compared with the one on disk and replaced only if
 * it differs, and xdg-mime then sets it as the default. The entry has to exist before xdg-mime is
 * pointed at it. Exceptions derived from std::exception end as a debug line and a Failed result.
 */
#include "data/services/url_scheme/url_scheme_registration.h"

#include "core/debug_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace halvex {

std::optional<QString> desktopExecArgument(const QString& argument) {
    static const QString reserved = u" \t\"'\\><~|&;$*?#()`"_qs;
    for (QChar c : argument)
        if (c.category() == QChar::Other_Control) return std::nullopt;
    // An empty argument needs quotes too, or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c)) quote = true;
    QString arg;
    if (quote) {
        arg += u'"';
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') arg += u'\\';
            arg += c;
        }
        arg += u'"';
    } else {
        arg = argument;
    }
    // Doubling keeps a percent sign in the path from being read as a field code such as the %u
    // added to the entry.
    arg.replace(u"%"_qs, u"%%"_qs);
    // This must run after the quoting so that it also covers the backslashes added there: $
    // becomes \$ and then \\$, and a single backslash in the path ends up as four.
    arg.replace(u"\\"_qs, u"\\\\"_qs);  // the key's value is a string: its backslashes are escaped once more
    return arg;
}

std::optional<QString> urlSchemeDesktopEntry(const QString& executablePath) {
    const auto exec = desktopExecArgument(executablePath);
    if (!exec) return std::nullopt;
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Name=halvex\n"
           u"Exec="_qs +
           *exec +
           u" %u\n"
           u"Terminal=false\n"
           u"NoDisplay=true\n"
           u"MimeType=x-scheme-handler/"_qs +
           QString::fromLatin1(kUrlScheme) + u";\n"_qs;
}

namespace {

// Tells whether the defaults group already lists our entry first for the scheme. An unreadable
// file or a missing key gives false, which leads to running xdg-mime again.
bool mimeAppsListNamesUs(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool inDefaults = false;
    const QString wanted = u"x-scheme-handler/"_qs + QString::fromLatin1(kUrlScheme);
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Each group header updates the flag, so the same key in another group is ignored.
            inDefaults = line == u"[Default Applications]"_qs;
            continue;
        }
        if (!inDefaults || line.section(u'=', 0, 0).trimmed() != wanted) continue;
        // The first matching line decides. The value may list several entries separated by
        // semicolons and only the first counts; an empty list yields an empty string, which does
        // not match.
        return line.section(u'=', 1).split(u';', Qt::SkipEmptyParts).value(0).trimmed() == QString::fromLatin1(kDesktopFileName);
    }
    return false;
}

}  // namespace

UrlSchemeResult registerPraxisUrlScheme(const UrlSchemeRegistration& r) {
    try {
        const auto entry = urlSchemeDesktopEntry(r.executablePath);
        if (!entry) {
            debugLog(u"⚠️ URL-Schema nicht registriert: der Programmpfad enthaelt Steuerzeichen."_qs);
            return UrlSchemeResult::Failed;
        }
        const QString entryPath = QDir(r.applicationsFolder).filePath(QString::fromLatin1(kDesktopFileName));
        const QByteArray content = entry->toUtf8();
        QFile existing(entryPath);
        const bool entryCurrent = existing.open(QIODevice::ReadOnly) && existing.readAll() == content;
        existing.close();
        if (entryCurrent && !r.mimeAppsList.isEmpty() && mimeAppsListNamesUs(r.mimeAppsList)) return UrlSchemeResult::Current;
        if (!entryCurrent) {
            if (!QDir().mkpath(r.applicationsFolder)) throw std::runtime_error("the applications folder cannot be created");
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failure
            // leaves the old entry whole. An earlier write error also makes commit return false.
            QSaveFile file(entryPath);
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
            file.write(content);
            if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
        }
        // The entry is already in place here; Failed means that the default handler could not be
        // set.
        if (r.xdgMimePath.isEmpty()) return UrlSchemeResult::Failed;
        auto* p = new QProcess;
        p->setProgram(r.xdgMimePath);
        p->setArguments({u"default"_qs, QString::fromLatin1(kDesktopFileName), u"x-scheme-handler/"_qs + QString::fromLatin1(kUrlScheme)});
        p->setStandardInputFile(QProcess::nullDevice());
        p->setStandardOutputFile(QProcess::nullDevice());
        // The process has no parent and must delete itself, since it may outlive this call.
        // deleteLater waits for the event loop, so p stays valid for the exitStatus call below.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        // finished is not emitted for a program that never started, so that case needs its own
        // deletion.
        QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) p->deleteLater();
        });
        p->start();
        if (!r.wait) return UrlSchemeResult::Registering;
        const bool finished = p->waitForFinished(r.timeoutMs);
        if (!finished) p->kill();
        return finished && p->exitStatus() == QProcess::NormalExit ? UrlSchemeResult::Registered : UrlSchemeResult::Failed;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ URL-Schema nicht registriert: "_qs + QString::fromUtf8(e.what()));
        return UrlSchemeResult::Failed;
    }
}

UrlSchemeResult registerPraxisUrlScheme() {
    return registerPraxisUrlScheme({QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                                    QCoreApplication::applicationFilePath(), QStandardPaths::findExecutable(u"xdg-mime"_qs),
                                    QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/mimeapps.list"_qs,
                                    false});
}

}  // namespace halvex
