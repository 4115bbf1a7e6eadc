// Process entry of the ORVAN client.
#include "core/settings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ORVAN"));
    QTextStream err(stderr);
    QString error;
    const auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        err << error << Qt::endl;
        return 1;
    }
    return 0;
}
