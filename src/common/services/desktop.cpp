/*
 * Decides what may be handed to the desktop and cleans file names taken from data. Files and web
 * addresses that pass the checks go to the Opener set with setOpener, or to QDesktopServices when
 * none is set.
 */
#include "common/services/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

namespace common {

namespace {

// One Opener for the whole program, empty until setOpener is called; every open goes through it.
Opener& opener() {
    static Opener o;
    return o;
}

} // namespace

void setOpener(Opener o) {
    opener() = std::move(o);
}

// Compared in lower case, so "EXE" and "Exe" count as launchable.
bool isLaunchableExtension(const QString& extension) {
    static const QSet<QString> launchable = {
        QStringLiteral("exe"),  QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"),  QStringLiteral("scr"),     QStringLiteral("msi"),
        QStringLiteral("pif"),  QStringLiteral("lnk"),     QStringLiteral("vbs"),
        QStringLiteral("vbe"),  QStringLiteral("js"),      QStringLiteral("jse"),
        QStringLiteral("wsf"),  QStringLiteral("wsh"),     QStringLiteral("ps1"),
        QStringLiteral("hta"),  QStringLiteral("jar"),     QStringLiteral("sh"),
        QStringLiteral("bash"), QStringLiteral("desktop"), QStringLiteral("appimage"),
        QStringLiteral("run"),  QStringLiteral("bin"),     QStringLiteral("elf"),
        QStringLiteral("py"),   QStringLiteral("pl"),      QStringLiteral("rb"),
        QStringLiteral("reg"),  QStringLiteral("cpl"),     QStringLiteral("msc"),
        QStringLiteral("so"),   QStringLiteral("dll"),     QStringLiteral("deb"),
        QStringLiteral("rpm"),  QStringLiteral("command"), QStringLiteral("app"),
    };
    return launchable.contains(extension.toLower());
}

bool openWithDesktop(const QString& path) {
    const QFileInfo info(path);
    // Only an existing file passes. The suffix is what follows the last dot, so "informe.pdf.exe"
    // is refused as "exe".
    if (!info.isFile() || isLaunchableExtension(info.suffix())) return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool openWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Needs a valid address with a host and the http or https scheme; "file:" and "mailto:"
    // addresses are refused.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

// Each control character or listed special character becomes "_": "../etc/x" becomes ".._etc_x",
// and then, with the leading dots stripped, "_etc_x".
QString safeFileName(const QString& name, const QString& fallback) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) ||
            QStringLiteral("/\\:*?\"<>|$`;&!%~{}[]'").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    // Stripping repeats until neither character leads, so "-.-x" becomes "x".
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    out.truncate(100);
    // Trimmed again because cutting at 100 characters can leave a trailing blank.
    out = out.trimmed();
    return out.isEmpty() ? fallback : out;
}

QString safeExtension(const QString& extension) {
    QString e = extension.trimmed();
    if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    // ".JPG" gives "jpg". An empty text, one over ten characters, "tar.gz" (because of the dot) or
    // any non-ASCII letter gives "dat".
    if (e.isEmpty() || e.size() > 10) return QStringLiteral("dat");
    for (const QChar c : e)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return QStringLiteral("dat");
    return e.toLower();
}

} // namespace common
