// Screenshot of the sample list showing what the sampler will get: plain names from files with accents
// and a loop that does not fit its sample, marked doubtful with its tooltip.
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "SampleTransferTestApp.h"
#include "Shots.h"

namespace {

bool ListChecks(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    std::vector<std::string> paths{t.MakeWav("Gr\xC3\xBC\xC3\x9F"
                                             "e aus K\xC3\xB6ln.wav"),
                                   t.MakeWav("Caf\xC3\xA9 Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                                             "e.wav")};
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(220.0, 44100, 3000));
    layout.withSmpl = true;
    layout.unityNote = 60;
    layout.loopCount = 1;
    layout.loopStart = 100;
    layout.loopEnd = 9000;
    paths.push_back(t.FilePath("Loop Too Long.wav"));
    kestrova::test::WriteFile(paths.back(), kestrova::test::BuildWav(layout));
    t.Page()->AddFiles(paths);
    CSampleListCtrl* list = t.List();
    const QRect cell = list->visualItemRect(list->item(2, 9));
    QToolTip::showText(list->viewport()->mapToGlobal(cell.center()), list->item(2, 9)->toolTip(),
                       list->viewport());
    return SaveGrab(t.Window(), file);
}

const ShotRegistrar kListChecks{{QStringLiteral("transfer-list-checks"), ListChecks}};

} // namespace
