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
    arg.replace(u"%"_qs, u"%%"_qs);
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

bool registerPraxisUrlScheme(const UrlSchemeRegistration& r) {
    try {
        const auto entry = urlSchemeDesktopEntry(r.executablePath);
        if (!entry) {
            debugLog(u"⚠️ URL-Schema nicht registriert: der Programmpfad enthaelt Steuerzeichen."_qs);
            return false;
        }
        if (!QDir().mkpath(r.applicationsFolder)) throw std::runtime_error("the applications folder cannot be created");
        QSaveFile file(QDir(r.applicationsFolder).filePath(QString::fromLatin1(kDesktopFileName)));
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
        file.write(entry->toUtf8());
        if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
        if (r.xdgMimePath.isEmpty()) return false;
        QProcess p;
        p.setProgram(r.xdgMimePath);
        p.setArguments({u"default"_qs, QString::fromLatin1(kDesktopFileName), u"x-scheme-handler/"_qs + QString::fromLatin1(kUrlScheme)});
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForFinished(r.timeoutMs)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ URL-Schema nicht registriert: "_qs + QString::fromUtf8(e.what()));
        return false;
    }
}

bool registerPraxisUrlScheme() {
    return registerPraxisUrlScheme({QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                                    QCoreApplication::applicationFilePath(), QStandardPaths::findExecutable(u"xdg-mime"_qs)});
}

}  // namespace halvex
