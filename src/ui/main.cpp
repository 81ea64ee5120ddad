#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/CMainFrame.h"

namespace {

// The last string of each entry names its value, which is also what makes the option expect one.
struct Options {
    QCommandLineOption emulate{
        "emulate",
        "Use an emulated SCSI bus instead of the adapters, e.g. \"0:5=A3000,0:0=disk\" "
        "(adapter:target=device, comma separated)",
        "BUS"};
    QCommandLineOption dump{
        "emulate-dump",
        "With --emulate: write what the emulated sampler received to DIR (one WAV file per "
        "sample and DIR/manifest.json) when the program ends",
        "DIR"};
    QCommandLineOption memory{
        "emulate-memory",
        "With --emulate: the emulated sampler starts with the samples kept in DIR (when "
        "DIR/manifest.json exists) and keeps what it holds there when the program ends",
        "DIR"};
};

// Must run before the parser's process, because --version prints the name and version set here.
void Describe(QCommandLineParser& parser, Options& options) {
    QCoreApplication::setOrganizationName(QString::fromUtf8(kSettingsOrganisation));
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
    parser.setApplicationDescription(
        "Send WAV files to a Yamaha A3000/A4000/A5000 sampler over SCSI (SMDI).");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.emulate);
    parser.addOption(options.dump);
    parser.addOption(options.memory);
}

// --help and --version are answered without a window system (over SSH, in a package build).
bool AsksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // After a bare -- the rest are plain arguments, so "kestrova -- --help" goes on to the
        // normal start.
        if (a == "--") return false;
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

} // namespace

// A wrong option is said before the window system is asked for: without a display the program would
// end in Qt's abort instead.
bool ArgumentsParse(int argc, char** argv) {
    QCommandLineParser parser;
    Options options;
    Describe(parser, options);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (parser.parse(arguments)) return true;
    std::fprintf(stderr, "kestrova: %s\n(kestrova --help lists the options)\n",
                 qPrintable(parser.errorText()));
    return false;
}

int main(int argc, char** argv) {
    if (!ArgumentsParse(argc, argv)) return 1;
    if (AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        Options options;
        Describe(parser, options);
        parser.process(core); // prints and ends the program
        return 0;
    }
    QApplication qapp(argc, argv);
    // Wayland shells match the window to its desktop file (res/) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestrova.Kestrova"));
    QCommandLineParser parser;
    Options opts;
    Describe(parser, opts);
    parser.process(qapp);
    const QCommandLineOption& emulate = opts.emulate;
    const QCommandLineOption& dump = opts.dump;
    const QCommandLineOption& memory = opts.memory;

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
