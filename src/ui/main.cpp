#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/CMainFrame.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(kSettingsOrganisation));
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
    // Wayland shells match the window to res/kestrova.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrova"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI).");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption emulate(
        "emulate",
        "Use an emulated SCSI bus instead of the adapters, e.g. \"0:5=A3000,0:0=disk\" "
        "(adapter:target=device, comma separated)",
        "BUS");
    QCommandLineOption dump(
        "emulate-dump",
        "With --emulate: write what the emulated sampler received to DIR (one WAV file per "
        "sample and DIR/manifest.json) when the program ends",
        "DIR");
    QCommandLineOption memory(
        "emulate-memory",
        "With --emulate: the emulated sampler starts with the samples kept in DIR (when "
        "DIR/manifest.json exists) and keeps what it holds there when the program ends",
        "DIR");
    parser.addOption(emulate);
    parser.addOption(dump);
    parser.addOption(memory);
    parser.process(qapp);

    KestrovaAppOptions options;
    options.emulateBus = parser.value(emulate);
    options.emulateGiven = parser.isSet(emulate);
    options.emulateDumpDir = parser.value(dump);
    options.emulateMemoryDir = parser.value(memory);
    CKestrovaApp app(std::move(options));
    QApplication::setWindowIcon(QIcon(":/icons/kestrova.svg"));
    if (!app.Init()) {
        // Said on the terminal too: a wrong option is most often typed there.
        std::fprintf(stderr, "kestrova: %s\n", qPrintable(app.StartError()));
        QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle),
                              app.StartError() +
                                  "\n\nStart it as, for example: kestrova --emulate \"0:5=A3000,0:0=disk\"");
        return 2;
    }
    app.CreateMainWindow()->show();
    return qapp.exec();
}
