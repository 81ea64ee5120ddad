#include "ui/app/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

CQtSoundPlayer::CQtSoundPlayer() = default;

CQtSoundPlayer::~CQtSoundPlayer() {
    if (m_pEffect) m_pEffect->stop();
}

bool CQtSoundPlayer::HasOutput() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void CQtSoundPlayer::Play(const std::string& path) {
    if (!HasOutput()) return;
    // A new effect per file: the old one stops, and a file that cannot be played is simply not heard.
    m_pEffect = std::make_unique<QSoundEffect>(QMediaDevices::defaultAudioOutput());
    m_pEffect->setSource(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    m_pEffect->setLoopCount(1);
    m_pEffect->play();
}

void CQtSoundPlayer::Stop() {
    if (m_pEffect) m_pEffect->stop();
    m_pEffect.reset();
}

bool CQtSoundPlayer::IsPlaying() {
    if (!m_pEffect) return false;
    if (m_pEffect->isPlaying()) return true;
    // Still loading: it starts as soon as it is ready.
    return m_pEffect->status() == QSoundEffect::Loading;
}
