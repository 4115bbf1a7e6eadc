/*
 * Shows and replaces a user's photograph and signature in a modal window. When the window opens,
 * readPictures fetches both pictures as base64 text. Each non-empty one is written with STR2FILE
 * to a file named by pictureFile in the session's temporary folder and drawn from there. Each
 * picture's Imagen button picks a JPEG file and shows it. Its Grabar button checks the file's size
 * against largestPicture, turns the file into base64 with FILE2STR and hands it to storePicture,
 * and the outcome is reported in a box.
 */
#include "common/screens/users_pictures.h"

#include "common/services/desktop.h"
#include "common/services/spreadsheet.h"
#include "common/services/users.h"
#include "common/window/kit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace common::users {

// The folder is created on each call, so the caller can write the file at once. The name is the
// prefix plus the trimmed login, cleaned by safeFileName, and it is appended to the folder text as
// it stands: a prefix of "foto_" and a login of " abc " give the folder followed by "foto_abc".
QString pictureFile(Session& s, const QString& prefix, const QString& login) {
    const QString folder = s.tempFolder();
    QDir().mkpath(folder);
    return folder +
           common::safeFileName(prefix + login.trimmed(), prefix + QStringLiteral("usuario"));
}

namespace {

// Size of both picture areas; each picture is scaled to fit inside it and keeps its proportions.
constexpr QSize kPictureSize(232, 170);

// One picture of the window: its area, the file chosen for it and its column.
struct Picture {
    // The column name handed to largestPicture and storePicture for this picture.
    const char* column;
    QLabel* area = nullptr;
    // The file picked in this window. A picture loaded from the database leaves it empty, so
    // Grabar answers with a stop box until Imagen has been used.
    QString chosen;
};

// A file that cannot be read as an image clears the area instead of leaving the previous picture
// in it.
void show(QLabel* area, const QString& file) {
    const QPixmap pixmap(file);
    if (pixmap.isNull()) {
        area->clear();
        return;
    }
    area->setPixmap(pixmap.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void picturesWindow(Session& s, const QString& login) {
    const QString user = login.trimmed();
    window::KitDialog dialog(QStringLiteral("frm_imagenesUsuario"),
                             QStringLiteral("Archivo imagenes de usuario: ") + user,
                             QSize(418, 551), false);
    // Escape is switched off for this dialog; Salir, which accepts it, is the way out.
    dialog.setEscCloses(false);

    Picture photo{"imagen_usuario"};
    Picture signature{"imagen_firma"};
    // Builds one picture's caption, area and two buttons at a vertical offset. The button handlers
    // hold references to the Picture and the dialog. Those references stay valid because every
    // click is handled inside runWindow, before these locals go out of scope.
    auto addPicture = [&](Picture& p, const QString& caption, const QString& suffix, int top) {
        auto* label = new QLabel(caption, &dialog);
        label->setObjectName(QStringLiteral("lbl_") + suffix);
        label->move(20, top);
        p.area = new QLabel(&dialog);
        p.area->setObjectName(QStringLiteral("lbl_imagen") + suffix);
        p.area->setFrameShape(QFrame::Box);
        p.area->setAlignment(Qt::AlignCenter);
        p.area->setGeometry(20, top + 22, kPictureSize.width(), kPictureSize.height());
        auto* choose = new QPushButton(QStringLiteral("Imagen"), &dialog);
        choose->setObjectName(QStringLiteral("btn_imagen") + suffix);
        choose->setGeometry(275, top + 40, 110, 30);
        auto* save = new QPushButton(QStringLiteral("Grabar"), &dialog);
        save->setObjectName(QStringLiteral("btn_grabar") + suffix);
        save->setGeometry(275, top + 80, 110, 30);

        QObject::connect(choose, &QPushButton::clicked, &dialog, [&dialog, &p] {
            // A non-native dialog that only accepts an existing .jpg file and starts in the
            // current directory.
            QFileDialog files(&dialog, QStringLiteral("Imagen a guardar"), QDir::currentPath(),
                              QStringLiteral("Ficheros jpg (*.jpg)"));
            files.setObjectName(QStringLiteral("frm_imagenAGuardar"));
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.setFileMode(QFileDialog::ExistingFile);
            files.setAcceptMode(QFileDialog::AcceptOpen);
            // Cancelling, or accepting with nothing selected, keeps the earlier choice and its
            // picture.
            if (window::runWindow(files) != QDialog::Accepted || files.selectedFiles().isEmpty())
                return;
            p.chosen = files.selectedFiles().constFirst();
            show(p.area, p.chosen);
        });
        QObject::connect(save, &QPushButton::clicked, &dialog, [&s, &p, user] {
            if (p.chosen.isEmpty()) {
                s.ui().stopBox(QStringLiteral("No se ha definido la imagen a grabar"));
                return;
            }
            // Refused before it is read or sent: the server would drop a statement larger than
            // it takes, and the connection with it.
            const qint64 bytes = QFileInfo(p.chosen).size();
            const qint64 largest = largestPicture(s, user, QString::fromLatin1(p.column));
            // A limit of zero or less skips the check. Example: a 300000-byte file against a limit
            // of 262144 is refused and shown as 293 KB (rounded up) against 256 KB.
            if (largest > 0 && bytes > largest) {
                s.ui().stopBox(QStringLiteral("La imagen (%1 KB) supera el máximo que acepta el "
                                              "servidor (%2 KB)")
                                   .arg((bytes + 1023) / 1024)
                                   .arg(largest / 1024));
                return;
            }
            // An empty base64 text counts as a failure, and no statement is sent.
            const QString base64 = common::FILE2STR(p.chosen);
            const bool stored =
                !base64.isEmpty() && storePicture(s, user, QString::fromLatin1(p.column), base64);
            if (stored)
                s.ui().infoBox(QStringLiteral("Imagen grabada correctamente"));
            else
                s.ui().stopBox(QStringLiteral("Error al grabar imagen"));
        });
    };
    addPicture(photo, QStringLiteral("Usuario"), QStringLiteral("Usuario"), 20);
    addPicture(signature, QStringLiteral("Firma"), QStringLiteral("Firma"), 240);
    auto* close = new QPushButton(QStringLiteral("Salir"), &dialog);
    close->setObjectName(QStringLiteral("btn_salir"));
    close->setGeometry(154, 480, 110, 34);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);

    const std::optional<UserPictures> pictures = readPictures(s, user);
    // A failed read still opens the window, with both areas empty.
    if (!pictures) {
        s.ui().stopBox(QStringLiteral("Error al recuperar imagenes"));
    } else {
        // Pairs each stored text with its file prefix and the Picture it is drawn in, so that both
        // go through the same loop.
        const struct {
            const QString& base64;
            const char* prefix;
            Picture& picture;
        } stored[] = {{pictures->photo, "foto_", photo},
                      {pictures->signature, "firma_", signature}};
        for (const auto& p : stored) {
            // A picture with no stored text leaves its area empty and writes no file.
            if (p.base64.isEmpty()) continue;
            const QString file = pictureFile(s, QString::fromLatin1(p.prefix), user);
            // The text is written to a file first and drawn from that file; if the write fails,
            // the area stays empty.
            if (common::STR2FILE(p.base64, file)) show(p.picture.area, file);
        }
    }
    window::runWindow(dialog);
}

} // namespace common::users
