#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "ui/CKestrovaApp.h"
#include "ui/CMainFrame.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsOrganisation));
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
    QApplication::setWindowIcon(QIcon(":/icons/kestrova.svg"));

    QCommandLineParser parser;
    parser.setApplicationDescription("Send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI).");
    parser.addHelpOption();
    QCommandLineOption emulate("emulate", "Use an emulated SCSI bus instead of the real one, e.g. \"0:5=A3000,0:0=disk\".",
                               "BUS");
    QCommandLineOption dump("emulate-dump", "Write what the emulated bus received into DIR at exit.", "DIR");
    parser.addOption(emulate);
    parser.addOption(dump);
    parser.process(qapp);

    KestrovaAppOptions options;
    options.emulateBus = parser.value(emulate);
    options.emulateDumpDir = parser.value(dump);
    CKestrovaApp app(std::move(options));
    if (!app.Init()) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), app.StartError());
        return 2;
    }
    app.CreateMainWindow()->show();
    return qapp.exec();
}
