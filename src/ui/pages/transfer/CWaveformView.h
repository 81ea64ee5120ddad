#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "samples/WaveSummary.h"

// What the waveform view shows of one entry: its file and the facts of the list's own reading.
struct WaveformSample {
    QString path;
    uint32_t audioFrames = 0; // frames of the file, without the zero tail
    uint32_t padFrames = 0;   // zero frames the transfer appends
    uint32_t sampleRate = 0;
    bool looped = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
};

// Where the view draws what, at its present size: the one model both painting and tests read.
struct WaveformModel {
    QRectF audio;    // the frames of the file
    QRectF zeroTail; // the appended zero frames; empty when none
    bool hasLoop = false;
    double loopStartX = 0;
    double loopEndX = 0;
    uint32_t loopStartFrame = 0;
    uint32_t loopEndFrame = 0;
    bool summaryReady = false;
    int channels = 0;
    bool playing = false;
    double playheadX = 0;
};

// Summaries of files at a fixed number of columns, read on a pool thread and kept per file
// (a file changed on disk is read again).
class CWaveSummaryCache : public QObject {
    Q_OBJECT
  public:
    static constexpr int kColumns = 4096;
    static constexpr size_t kKeep = 256;
    explicit CWaveSummaryCache(QObject* parent = nullptr);
    ~CWaveSummaryCache() override;
    // The summary, or null while it is read (ready() follows) or when the file cannot be read.
    std::shared_ptr<const WaveSummary> Find(const QString& path);
    bool Failed(const QString& path) const;

  signals:
    void ready(const QString& path);

  private:
    QString Key(const QString& path) const;
    void Keep(const QString& key, std::shared_ptr<const WaveSummary> summary);
    std::map<QString, std::shared_ptr<const WaveSummary>> m_done;
    std::map<QString, bool> m_pending; // key -> true while being read
    std::map<QString, bool> m_failed;
    std::deque<QString> m_order; // keys of m_done, oldest first
    std::shared_ptr<bool> m_alive;
};

// The selected entry's sample: min/max columns per channel, the loop's start and end lines with the
// region between them shaded, the zero tail of an unlooped sample, and a playhead while it plays.
// Nothing is read while the view is hidden.
class CWaveformView : public QWidget {
    Q_OBJECT
  public:
    explicit CWaveformView(QWidget* parent = nullptr);

    void SetSample(const WaveformSample& sample);
    void Clear();
    const WaveformSample& Sample() const { return m_sample; }
    bool HasSample() const { return !m_sample.path.isEmpty(); }
    void StartPlayhead();
    void StopPlayhead();
    bool PlayheadRunning() const { return m_playTimer.isActive(); }
    WaveformModel Model() const;
    CWaveSummaryCache& Cache() { return m_cache; }
    // Asked on every tick of the playhead: false stops it.
    void SetPlayingQuery(std::function<bool()> query) { m_isPlaying = std::move(query); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Request();
    double FrameX(const WaveformModel& m, uint32_t frame) const;

    WaveformSample m_sample;
    std::shared_ptr<const WaveSummary> m_summary;
    CWaveSummaryCache m_cache;
    QTimer m_playTimer;
    QElapsedTimer m_playClock;
    std::function<bool()> m_isPlaying;
};
