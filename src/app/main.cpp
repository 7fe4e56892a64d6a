// The desk: the main window with its login, the data module, the loading overlay and the access
// prompt, all alive until the main window closes.
#include "app/AppVersion.h"
#include "app/ConnectionFile.h"
#include "app/TfrmPermissaoAcesso.h"
#include "app/TWhatsappDesk.h"
#include "app/TfrmPrincipal.h"
#include "data/TTabelas.h"
#include "ui/TfrmLoading.h"
#include "whatsapp/WhatsappGatewayChoice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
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

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Ovreta: balcão de pedidos com robô de WhatsApp"));
    options.addHelpOption();
    const QCommandLineOption whatsappOption(
        QStringLiteral("whatsapp"),
        QStringLiteral("WhatsApp usado pelo robô: web (WhatsApp Web no Chromium) ou simulator."),
        QStringLiteral("web|simulator"));
    options.addOption(whatsappOption);
    options.process(app);

    QSettings local;
    QString choiceError;
    const ovreta::WhatsappGatewayKind kind = ovreta::ChooseWhatsappGateway(
        options.value(whatsappOption), local.value(QStringLiteral("whatsapp/gateway")).toString(), &choiceError);
    if (!choiceError.isEmpty()) qWarning("%s", qPrintable(choiceError));

    ovreta::TTabelas tabelas;
    ovreta::TfrmLoading loading;
    ovreta::TfrmPermissaoAcesso acesso(tabelas);
    ovreta::TfrmPrincipal principal(tabelas, loading, acesso, ovreta::DefaultConnectionFiles(),
                                    ovreta::ProgramVersion());
    // TInject1 and the bot live as long as the main window.
    new ovreta::TWhatsappDesk(principal,
                              ovreta::CreateWhatsappGateway(kind, ovreta::WhatsappWebSettingsFrom(local)));
    // Closing the main window ends the program, whatever other window is still up.
    QObject::connect(&principal, &ovreta::TfrmPrincipal::fechado, &app, &QApplication::quit);
    principal.show();
    return app.exec();
}
