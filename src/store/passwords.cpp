/*
 * Wraps libsodium for user passwords: each call starts the library once, then hashes into Argon2
 * string form, checks a typed password against such a string, or draws random characters.
 */
#include "store/passwords.h"

#include "store/database.h"

#include <sodium.h>

#include <QByteArray>

namespace kestrano {

namespace {
void ensureSodium() {
    // Runs once per process; if the start failed, every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw DbError(-1, QStringLiteral("The password library could not start."));
}
}  // namespace

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw DbError(-1, QStringLiteral("Out of memory while protecting the password."));
    }
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& typed) {
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // A value without the Argon2 prefix, such as a plain password, is refused before libsodium
    // sees it.
    if (!hash.startsWith("$argon2")) return false;
    const QByteArray plain = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) ==
           0;
}

QString randomPassword(int length) {
    ensureSodium();
    // I, O, l, 0 and 1 are left out. size drops the closing NUL, and randombytes_uniform picks
    // each index evenly below it.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const quint32 size = sizeof(alphabet) - 1;
    QString out;
    for (int i = 0; i < length; ++i) out += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return out;
}

}  // namespace kestrano
