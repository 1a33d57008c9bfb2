#pragma once

#include <QCryptographicHash>
#include <QJsonArray>
#include <QString>

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

// The conversions every dump shares: TagLib's texts as Qt's, and binary values by their MD5.
namespace DumpValues {

inline QString str(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

inline QJsonArray list(const TagLib::StringList &strings)
{
    QJsonArray array;
    for (const auto &s : strings)
        array.append(str(s));
    return array;
}

inline QString md5(const TagLib::ByteVector &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(bytes.data(), int(bytes.size())), QCryptographicHash::Md5).toHex());
}

} // namespace DumpValues
