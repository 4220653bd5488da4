#pragma once

#include <QString>

namespace kestrano {

// User passwords are kept as salted Argon2id hashes, never in the clear.
QString hashPassword(const QString& password);
// Exact, case-sensitive comparison of a typed password with a stored hash.
// A stored value that is not a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& typed);

// A random password of letters and digits, for the database password.
QString randomPassword(int length);

}  // namespace kestrano
