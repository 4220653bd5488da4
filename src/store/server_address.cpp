#include "store/server_address.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <map>

#include <cstdio>

namespace kestrano {

namespace {

// A value in a key=value connection string, quoted when it needs to be.
QString quotedValue(const QString& value) {
    if (!value.isEmpty() && !value.contains(QLatin1Char(' ')) &&
        !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\'))) {
        return value;
    }
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A field of a password file line: ':' and '\' escaped.
QString passFileField(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("*");
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return out;
}

std::map<QString, QString> optionsOf(const QString& text, QString* error) {
    std::map<QString, QString> out;
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &message);
    if (!options) {
        if (error) {
            *error =
                message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
        }
        PQfreemem(message);
        return out;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val) out[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return out;
}

QString passFilePath() {
    const QByteArray set = qgetenv("PGPASSFILE");
    if (!set.isEmpty()) return QString::fromLocal8Bit(set);
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

}  // namespace

ServerAddress splitServerAddress(const QString& text) {
    ServerAddress address;
    if (text.trimmed().isEmpty()) {
        address.error = QStringLiteral("No server was given.");
        return address;
    }
    std::map<QString, QString> options = optionsOf(text.trimmed(), &address.error);
    if (options.empty()) {
        if (address.error.isEmpty()) address.error = QStringLiteral("The server says nothing.");
        return address;
    }
    if (auto p = options.find(QStringLiteral("password")); p != options.end()) {
        address.password = p->second;
        options.erase(p);
    }
    QStringList parts;
    for (const auto& [key, value] : options) parts << key + QLatin1Char('=') + quotedValue(value);
    address.connection = parts.join(QLatin1Char(' '));
    address.ok = true;
    return address;
}

bool keepServerPassword(const QString& connection, const QString& password, QString* error) {
    std::map<QString, QString> options = optionsOf(connection, error);
    auto value = [&](const char* key) {
        const auto found = options.find(QString::fromLatin1(key));
        return found == options.end() ? QString() : found->second;
    };
    QString host = value("host");
    if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) host = QStringLiteral("localhost");
    const QString port = value("port").isEmpty() ? QStringLiteral("5432") : value("port");
    const QString prefix = passFileField(host) + QLatin1Char(':') + passFileField(port) +
                           QLatin1Char(':') + passFileField(value("dbname")) + QLatin1Char(':') +
                           passFileField(value("user")) + QLatin1Char(':');
    const QString path = passFilePath();
    QStringList lines;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.startsWith(prefix)) lines << line;
        }
    }
    lines << prefix + passFileField(password);
    // Made for the owner alone before a byte of it is written, then put in
    // place whole.
    const QString temp = path + QStringLiteral(".kestrano-new");
    QFile::remove(temp);
    QFile file(temp);
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(text) == text.size() && file.flush();
    const QString why = file.errorString();
    file.close();
    if (!written ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        if (error) {
            *error = QStringLiteral("Cannot keep the server's password in %1: %2").arg(path, why);
        }
        return false;
    }
    return true;
}

}  // namespace kestrano
