#pragma once

#include <list>
#include <string>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include "base/OperationProgress.h"
#include "instrument/InstrumentRegion.h"
#include "samples/SampleEntry.h"

class CSampleTransferPage;
struct SfzOverwrite;

// The Sample Transfer page's list as an instrument file: Open (read on the page's worker with a progress
// dialog and Cancel, the preset and layer asked for), Save and Save As.
class CInstrumentFileActions : public QObject {
    Q_OBJECT
  public:
    explicit CInstrumentFileActions(CSampleTransferPage* page);

    void OnOpenInstrument();
    // false: nothing was saved (a question was declined, the chooser cancelled, the write failed).
    bool OnSaveInstrument();
    bool OnSaveInstrumentAs();
    // Unsaved work is asked about before `before` ("quitting"): Save, Discard or Cancel. true: go on.
    bool ConfirmUnsavedWork(const QString& before);
    void OpenInstrumentFile(const std::string& path, bool replace, const std::string& preset);
    bool IsOpening() const { return m_pDialog != nullptr; }
    const OperationProgress& Progress() const { return m_progress; }

  private:
    bool SaveTo(const std::string& path);
    static QString ForeignFileText(const std::string& path, const SfzOverwrite& file);
    void ShowProgress(const OperationProgress& progress);
    // The instrument was read on the worker: the layer question, then the conversion, then the list.
    void OnRead(InstrumentContent content, const std::string& path, bool replace);
    void TakeIn(const InstrumentContent& content, const std::string& path, bool replace);
    // After the samples were converted: the regions go into the list.
    void AddContent(const InstrumentContent& content, const std::string& path, bool replace,
                    const std::list<SampleEntry>& before);
    // Shows `text` in a warning box.
    void Warn(const QString& text);

    CSampleTransferPage* m_page;
    QPointer<QProgressDialog> m_pDialog; // while an instrument is read
    OperationProgress m_progress;
};
