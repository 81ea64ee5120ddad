// Files into the Sample Transfer page's list: the choosers, drops, and the conversion on the way in.
#include <QFileInfo>

#include "instrument/InstrumentIntake.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/ConversionSettings.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"

void CSampleTransferPage::OnOpenFiles() {
    const std::vector<std::string> paths = m_fileIntake.OpenFiles(this);
    if (!paths.empty()) AddFiles(paths);
}

void CSampleTransferPage::OnOpenFolder() {
    const std::vector<std::string> paths = m_fileIntake.OpenFolder(this);
    if (!paths.empty()) AddFiles(paths);
}

void CSampleTransferPage::AddFiles(const std::vector<std::string>& given) {
    if (IsTransferRunning()) return;        // the list must not change under a running batch
    if (m_pConversion->IsRunning()) return; // one intake at a time
    // Instruments among the files (a drop) add their regions, read after the files went in: one intake
    // on the worker or in the conversion at a time.
    std::vector<std::string> paths, instruments;
    for (const std::string& path : given)
        (IsInstrumentFileName(path) ? instruments : paths).push_back(path);
    AddWaveFiles(paths);
    for (const std::string& path : instruments) {
        if (!m_pConversion->IsRunning() && !m_worker.IsRunning()) {
            OpenInstrumentFile(path, false);
            continue;
        }
        SetStatus(QStringLiteral("%1 was not opened while %2; drop it again afterwards")
                      .arg(QFileInfo(QString::fromStdString(path)).fileName())
                      .arg(m_worker.IsRunning() ? QStringLiteral("another instrument is read")
                                                : QStringLiteral("files are converted")));
    }
}

void CSampleTransferPage::AddWaveFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (m_pApp) m_pConversion->SetSettings(LoadConvertSettings(m_pApp->QtSettings()));
    const bool convert = m_pConversion->Settings().m_bEnabled;
    m_model.List().SetConverter(convert ? &m_pConversion->Converter() : nullptr);
    if (convert &&
        m_pConversion->Begin(paths, this, [this](const std::vector<std::string>& done, bool cancelled) {
            AddConvertedFiles(done, cancelled);
        })) {
        // The list and its intake stay shut until the files are converted.
        SetWork(PageWork::Converting);
        SetStatus(QStringLiteral("Converting files the sampler cannot take as they are..."));
        return;
    }
    m_listSamples->EndEdit(true);
    m_model.AddReadFiles(paths);
    ShowConversionProblems();
}

void CSampleTransferPage::AddConvertedFiles(const std::vector<std::string>& paths, bool cancelled) {
    SetWork(PageWork::None);
    SetStatus(QString());
    if (cancelled) {
        m_pConversion->Converter().TakeProblems();
        m_model.List().UpdateCounts(false); // the Transfer button as the list has it
        SetStatus(QStringLiteral("Conversion cancelled; no file was added"));
        return;
    }
    m_listSamples->EndEdit(true);
    m_model.AddReadFiles(paths);
    ShowConversionProblems();
}

void CSampleTransferPage::ShowConversionProblems() {
    const std::vector<ConversionProblem> problems = m_pConversion->Converter().TakeProblemDetails();
    const std::vector<ConversionNotice> notices = m_pConversion->Converter().TakeNotices();
    if ((problems.empty() && notices.empty()) || !m_pApp) return;
    QString text;
    if (!problems.empty()) {
        text = problems.size() == 1 ? QString("This file could not be converted for the sampler:\n\n")
                                    : QString("These files could not be converted for the sampler:\n\n");
        for (const ConversionProblem& p : problems) {
            text += QString::fromStdString(p.m_strPath + ": " + p.m_strProblem);
            // The desktop program's words for what to do: its controls.
            if (p.m_eAdvice == ConversionAdvice::ChooseMixDown)
                text += " (\"More than two channels\" on the Preferences page)";
            else if (p.m_eAdvice == ConversionAdvice::ChooseAverageMixDown)
                text += " (\"Average all channels into mono\" on the Preferences page)";
            text += "\n";
        }
    }
    if (!notices.empty()) {
        if (!text.isEmpty()) text += "\n";
        text += notices.size() == 1 ? QString("This file was converted with changes:\n\n")
                                    : QString("These files were converted with changes:\n\n");
        bool clipped = false;
        for (const ConversionNotice& notice : notices) {
            for (const std::string& line : WarningTexts(notice.m_warnings))
                text += QString::fromStdString(notice.m_strPath + ": " + line) + "\n";
            clipped = clipped || notice.m_warnings.m_nClipped;
        }
        if (clipped)
            text += "\nTo lower the level instead of clipping, choose \"Lower the level of files that would "
                    "clip\" on the Preferences page and add the files again.\n";
    }
    text += "\nThe files themselves are unchanged.";
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, text);
}
