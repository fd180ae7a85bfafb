#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Qt's own conversions to and from std::string are compiled against the
// standard library Qt was built with; these inline ones work with whichever
// library the tests are built with, libc++ included.
inline std::string stdText(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

inline std::string stdText(const QString& text)
{
    return stdText(text.toUtf8());
}

inline QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}
