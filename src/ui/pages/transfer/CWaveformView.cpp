#include "ui/pages/transfer/CWaveformView.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include "ui/widgets/ColorMix.h"

namespace {} // namespace

CWaveSummaryCache::CWaveSummaryCache(QObject* parent)
    : QObject(parent), m_alive(std::make_shared<bool>(true)) {}

// Queued results hold a copy of this flag and drop themselves once it is false.
CWaveSummaryCache::~CWaveSummaryCache() {
    *m_alive = false;
}

// Size and modification time belong to the key, so a file that was changed on disk counts as a new
// one: it is read again, even if the earlier reading failed.
QString CWaveSummaryCache::Key(const QString& path) const {
    const QFileInfo info(path);
    return path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

bool CWaveSummaryCache::Failed(const QString& path) const {
    return m_failed.count(Key(path)) != 0;
}

// Null means either still reading or failed; Failed tells the two apart. The pending entry keeps
// repeated calls, such as those from quick selection changes, from starting a second reading of
// the same file.
std::shared_ptr<const WaveSummary> CWaveSummaryCache::Find(const QString& path) {
    const QString key = Key(path);
    if (auto it = m_done.find(key); it != m_done.end()) return it->second;
    if (m_failed.count(key) || m_pending.count(key)) return nullptr;
    m_pending[key] = true;
    QPointer<CWaveSummaryCache> self(this);
    std::shared_ptr<bool> alive = m_alive;
    // The task itself works only on its own copies and does not touch the cache. The result is
    // handed over by the queued call.
    QThreadPool::globalInstance()->start([self, alive, key, path] {
        auto summary = std::make_shared<WaveSummary>();
        const bool ok = SummariseWaveFile(path.toStdString(), kColumns, *summary);
        // Back on the window's thread; the cache may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, alive, key, path, ok, summary] {
                if (!*alive || !self) return;
                self->m_pending.erase(key);
                if (ok)
                    self->Keep(key, summary);
                else
                    self->m_failed[key] = true;
                // Sent after a failure too, so the view can replace "Reading ...". It must come
                // last: the receiver calls Find at once and needs the result already stored and
                // the pending entry gone.
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    });
    return nullptr;
}

void CWaveSummaryCache::Keep(const QString& key, std::shared_ptr<const WaveSummary> summary) {
    // A few hundred files are kept (some 32 KB each); beyond that the oldest reading goes.
    if (m_order.size() >= kKeep) {
        // front() is a reference into the queue, so the map entry has to go before the pop. A view
        // that still holds the dropped summary keeps it alive through its shared pointer.
        m_done.erase(m_order.front());
        m_order.pop_front();
    }
    m_done[key] = std::move(summary);
    m_order.push_back(key);
}

CWaveformView::CWaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waveformView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Waveform"));
    m_playTimer.setInterval(30);
    // Each tick asks the callback whether the sound still plays; an unset callback counts as
    // stopped. The repaint after it also removes the line once playback has ended.
    connect(&m_playTimer, &QTimer::timeout, this, [this] {
        if (!m_isPlaying || !m_isPlaying()) StopPlayhead();
        update();
    });
    connect(&m_cache, &CWaveSummaryCache::ready, this, [this](const QString& path) {
        // Results for samples that are no longer selected stay in the cache and do not disturb the
        // view.
        if (path == m_sample.path) Request();
    });
}

QSize CWaveformView::sizeHint() const {
    return {640, fontMetrics().height() * 7};
}

QSize CWaveformView::minimumSizeHint() const {
    return {200, fontMetrics().height() * 4};
}

// With the same path, a changed loop or padding keeps the waveform and a running playhead. A new
// path drops both, so the old picture is never shown for the new file.
void CWaveformView::SetSample(const WaveformSample& sample) {
    const bool same = sample.path == m_sample.path;
    m_sample = sample;
    if (!same) {
        m_summary.reset();
        StopPlayhead();
    }
    Request();
    update();
}

void CWaveformView::Clear() {
    m_sample = WaveformSample{};
    m_summary.reset();
    StopPlayhead();
    update();
}

void CWaveformView::Request() {
    // Hidden, the view reads nothing; showEvent asks again.
    if (!isVisible() || m_sample.path.isEmpty()) return;
    m_summary = m_cache.Find(m_sample.path);
    update();
}

void CWaveformView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_summary) Request();
}

// The clock gives the position and the timer only triggers repaints, so late ticks do not make the
// line lag.
void CWaveformView::StartPlayhead() {
    if (m_sample.path.isEmpty()) return;
    m_playClock.start();
    m_playTimer.start();
    update();
}

void CWaveformView::StopPlayhead() {
    if (!m_playTimer.isActive()) return;
    m_playTimer.stop();
    update();
}

// Maps a frame to an x position; frames past the end land on the right edge. With 1000 frames on
// 500 pixels, frame 250 lies 125 pixels from the left. No frames at all gives the left edge
// instead of a division by zero.
double CWaveformView::FrameX(const WaveformModel& m, uint32_t frame) const {
    if (m_sample.audioFrames == 0) return m.audio.left();
    const double f = std::min<double>(frame, m_sample.audioFrames);
    return m.audio.left() + m.audio.width() * f / m_sample.audioFrames;
}

WaveformModel CWaveformView::Model() const {
    WaveformModel m;
    const QRectF plot = QRectF(rect()).adjusted(1, 1, -1, -1);
    m.audio = plot;
    if (m_sample.padFrames > 0 && m_sample.audioFrames > 0) {
        // The zero tail is a few frames: it gets a strip wide enough to see.
        const double natural =
            plot.width() * m_sample.padFrames / (m_sample.audioFrames + m_sample.padFrames);
        const double tail = std::max(natural, 6.0);
        m.audio.setRight(plot.right() - tail);
        m.zeroTail = QRectF(m.audio.right(), plot.top(), tail, plot.height());
    }
    if (m_sample.looped && m_sample.audioFrames > 0) {
        m.hasLoop = true;
        m.loopStartFrame = std::min(m_sample.loopStart, m_sample.audioFrames - 1);
        m.loopEndFrame = std::clamp(m_sample.loopEnd, m.loopStartFrame, m_sample.audioFrames - 1);
        m.loopStartX = FrameX(m, m.loopStartFrame);
        // The end is the loop's last frame: the line stands after it.
        m.loopEndX = FrameX(m, m.loopEndFrame + 1);
    }
    m.summaryReady = m_summary != nullptr;
    m.channels = m_summary ? m_summary->channels : 0;
    m.playing = m_playTimer.isActive();
    if (m.playing && m_sample.sampleRate > 0) {
        const double frame = double(m_playClock.elapsed()) * m_sample.sampleRate / 1000.0;
        m.playheadX = FrameX(m, uint32_t(std::min<double>(frame, m_sample.audioFrames)));
    }
    return m;
}

void CWaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    const QColor highlight = pal.color(QPalette::Highlight);
    p.fillRect(rect(), base);
    p.setPen(QPen(ColorMix(base, text, 0.35), 0));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const WaveformModel m = Model();
    auto message = [&](const QString& s) {
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter, s);
    };
    if (m_sample.path.isEmpty()) return message(QStringLiteral("Select a sample to see its waveform"));
    if (m.hasLoop) {
        p.fillRect(QRectF(m.loopStartX, m.audio.top(), m.loopEndX - m.loopStartX, m.audio.height()),
                   ColorMix(base, highlight, 0.22));
    }
    if (!m.summaryReady) {
        return message(m_cache.Failed(m_sample.path) ? QStringLiteral("The file cannot be read")
                                                     : QStringLiteral("Reading ..."));
    }
    const WaveSummary& s = *m_summary;
    const int channels = std::max<int>(1, s.channels);
    const double laneHeight = m.audio.height() / channels;
    const int columns = s.Width();
    const int pixels = std::max(1, int(m.audio.width()));
    const QColor wave = ColorMix(text, highlight, 0.35);
    for (int ch = 0; ch < s.channels && columns > 0; ++ch) {
        const double mid = m.audio.top() + laneHeight * (ch + 0.5);
        const double scale = (laneHeight / 2 - 1) / 32768.0;
        p.setPen(QPen(ColorMix(base, text, 0.25), 0));
        p.drawLine(QPointF(m.audio.left(), mid), QPointF(m.audio.right(), mid));
        p.setPen(QPen(wave, 0));
        const std::vector<WaveColumn>& col = s.columns[size_t(ch)];
        for (int x = 0; x < pixels; ++x) {
            // The summary's columns that fall on this pixel, at least one.
            const int first = int(int64_t(x) * columns / pixels);
            const int last = std::max(first + 1, int(int64_t(x + 1) * columns / pixels));
            int lo = INT16_MAX, hi = INT16_MIN;
            for (int c = first; c < last && c < columns; ++c) {
                lo = std::min<int>(lo, col[size_t(c)].min);
                hi = std::max<int>(hi, col[size_t(c)].max);
            }
            if (lo > hi) continue;
            const double px = m.audio.left() + x + 0.5;
            p.drawLine(QPointF(px, mid - hi * scale), QPointF(px, mid - lo * scale + 0.01));
        }
    }
    if (!m.zeroTail.isEmpty()) {
        // The appended zero frames: hatched, so they read as added rather than as silence in the file.
        p.fillRect(m.zeroTail, QBrush(ColorMix(base, text, 0.5), Qt::BDiagPattern));
        p.setPen(QPen(ColorMix(base, text, 0.5), 0, Qt::DashLine));
        p.drawLine(m.zeroTail.topLeft(), m.zeroTail.bottomLeft());
    }
    if (m.hasLoop) {
        p.setPen(QPen(highlight, 2));
        p.drawLine(QPointF(m.loopStartX, m.audio.top()), QPointF(m.loopStartX, m.audio.bottom()));
        p.drawLine(QPointF(m.loopEndX, m.audio.top()), QPointF(m.loopEndX, m.audio.bottom()));
        const QString loop = QStringLiteral("Loop");
        const QRectF label(m.loopStartX + 3, m.audio.top() + 1, fontMetrics().horizontalAdvance(loop) + 6,
                           fontMetrics().height());
        QColor plate = base;
        plate.setAlphaF(0.8f);
        p.fillRect(label, plate);
        p.setPen(text);
        p.drawText(label, Qt::AlignCenter, loop);
    }
    const QString caption = m.hasLoop ? QStringLiteral("%1 frames, loop %2 to %3")
                                            .arg(m_sample.audioFrames)
                                            .arg(m.loopStartFrame)
                                            .arg(m.loopEndFrame)
                                      : QStringLiteral("%1 frames, no loop").arg(m_sample.audioFrames);
    QString full = caption;
    if (m_sample.padFrames > 0) full += QStringLiteral(", +%1 zero frames sent").arg(m_sample.padFrames);
    p.setPen(pal.color(QPalette::PlaceholderText));
    // The caption on a plate of the base colour, so the waveform under it does not hide it.
    const QRectF room = m.audio.adjusted(4, 2, -4, -2);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, int(room.width()) - 6);
    const double textWidth = fontMetrics().horizontalAdvance(shown) + 6;
    const QRectF plate(room.right() - textWidth, room.bottom() - fontMetrics().height(), textWidth,
                       fontMetrics().height());
    QColor plateColour = base;
    plateColour.setAlphaF(0.8f);
    p.fillRect(plate, plateColour);
    p.drawText(plate, Qt::AlignCenter, shown);
    if (m.playing) {
        p.setPen(QPen(text, 2));
        p.drawLine(QPointF(m.playheadX, m.audio.top()), QPointF(m.playheadX, m.audio.bottom()));
    }
}
