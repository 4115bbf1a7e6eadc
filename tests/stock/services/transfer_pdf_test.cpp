/*
 * Checks that PDF_TRANSFER writes a transfer to a PDF file named after its number, and that the
 * file's text shows the header, both line types and a formatted quantity. It also checks that a
 * transfer with no lines prints a no-data mark instead. The fixture empties the tables it uses and
 * seeds two warehouses, one product and one input. It points the session's work directory at a
 * temporary directory, which is removed with the fixture.
 */
#include "stock/ledger/ledger.h"
#include "stock/services/transfers.h"
#include "support/db_fixture.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace stock;
using sql::Sql;

namespace {

// Runs pdftotext with -layout and "-" as the output, so the text comes back on stdout. A run that
// takes over 20 seconds or exits with nonzero status returns an empty string, so every contains
// check fails instead of the test hanging.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TransferPdf : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The generated file is expected under workDir, which the endsWith check below relies on.
        session->settings().workDir = dir.path();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t : {"bodegas", "prodvtas", "prodcmp", "trfbodc", "trfbodi"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Planta',1),"
             "(2,'Central',1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG')");
    }
    QTemporaryDir dir;
};

TEST_F(TransferPdf, TheDocumentReadsBackWithItsHeaderAndLines) {
    TransferHeader h;
    h.origin = 1;
    h.destination = 2;
    h.subject = QStringLiteral("Envío semanal");
    const int number = createTransfer(*session, h);
    ASSERT_NE(number, 0);
    // One product line (type 'P', with formula 001) and one input line (type 'I', empty formula)
    // are inserted straight into the table, bypassing the service.
    exec(Sql("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad) values (")
         << number << ",'P','LAD000001','001',1234.5),(" << number << ",'I','101000001','',7)");
    const QString path = PDF_TRANSFER(*session, number);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("transfer_") + QString::number(number) +
                              QStringLiteral(".pdf")));
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Nº Transferencia: ") + QString::number(number)));
    EXPECT_TRUE(text.contains(QStringLiteral("Bod. Origen: Planta")));
    EXPECT_TRUE(text.contains(QStringLiteral("Asunto: Envío semanal")));
    EXPECT_TRUE(text.contains(QStringLiteral("Estado: En Edición")));
    EXPECT_TRUE(text.contains(QStringLiteral("LADRILLO ROJO")));
    // 1234.5 must print with a dot for thousands and a comma for decimals, at two places:
    // "1.234,50".
    EXPECT_TRUE(text.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("ARCILLA")));
    EXPECT_FALSE(text.contains(QStringLiteral("SIN DATOS")));

    // A transfer without lines says so.
    exec(Sql("delete from trfbodi where n_transfer=") << number);
    // The same number is rendered again once its lines are gone.
    EXPECT_TRUE(pdfText(PDF_TRANSFER(*session, number)).contains(QStringLiteral("SIN DATOS...")));
}

} // namespace
