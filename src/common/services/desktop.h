#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace common {

// How a file reaches the desktop's associated program. Tests put a recorder here so that no
// program is launched; an empty function restores the desktop.
using Opener = std::function<bool(const QUrl& url)>;
void setOpener(Opener opener);

// Opens a local file with the program the desktop associates with it. Refused (false) when the
// file does not exist or is of a kind the desktop would run rather than show.
bool openWithDesktop(const QString& path);

// Opens an http or https address in the desktop's browser; false for any other address.
bool openWebAddress(const QUrl& url);

// True for extensions the desktop would execute instead of opening as a document.
bool isLaunchableExtension(const QString& extension);

// A file name taken from data, usable as the last part of a path: no folders, no characters
// that file systems refuse or shells treat specially, no leading dots, at most 100 characters.
// Empty results become the fallback.
QString safeFileName(const QString& name, const QString& fallback = QStringLiteral("archivo"));

// An extension taken from data: letters and digits only, lower case, at most 10 characters,
// without the dot. Anything else gives "dat".
QString safeExtension(const QString& extension);

} // namespace common
