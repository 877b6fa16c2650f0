#include "command_line.h"

#include "single_instance.h"

#include <QStringDecoder>

namespace halvex::host {

QStringList argumentsFromArgv(int argc, const char* const* argv) {
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(argv[i]));
        out << (decoder.hasError() ? QString() : text);
    }
    return out;
}

std::optional<QString> handOffLink(const QStringList& arguments) {
    if (arguments.size() != 1 || !arguments.front().startsWith(QString::fromLatin1(kAppLinkPrefix), Qt::CaseSensitive))
        return std::nullopt;
    return arguments.front();
}

}  // namespace halvex::host
