// The desk: the main window with its login, the data module, the loading overlay and the access
// prompt, all alive until the main window closes.
#include "app/AppVersion.h"
#include "app/ConnectionFile.h"
#include "app/TfrmPermissaoAcesso.h"
#include "app/TfrmPrincipal.h"
#include "data/TTabelas.h"
#include "ui/TfrmLoading.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovreta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ovreta"));
    QApplication::setOrganizationName(QStringLiteral("ovreta"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Qt's own texts (standard buttons, context menus) in Portuguese when the translation exists.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    ovreta::TTabelas tabelas;
    ovreta::TfrmLoading loading;
    ovreta::TfrmPermissaoAcesso acesso(tabelas);
    ovreta::TfrmPrincipal principal(tabelas, loading, acesso, ovreta::DefaultConnectionFiles(),
                                    ovreta::ProgramVersion());
    // Closing the main window ends the program, whatever other window is still up.
    QObject::connect(&principal, &ovreta::TfrmPrincipal::fechado, &app, &QApplication::quit);
    principal.show();
    return app.exec();
}
