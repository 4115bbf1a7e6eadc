#pragma once

#include <QCryptographicHash>
#include <QString>

namespace common {

// MD5 hex digest of a login password as stored in usuarios.password_md5. Stored digests are of
// the password's Windows-1252 bytes, as the other programs of the group compute them; the
// digest is worked out here so that the password itself never travels in a statement.
inline QString passwordDigest(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
}

} // namespace common
