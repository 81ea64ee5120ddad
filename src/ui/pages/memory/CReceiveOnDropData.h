#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QMimeData>
#include <QUrl>

// The data of a drag out of the Sampler Memory page: file URLs, given when a drop target asks for them
// (once the samples being received into a folder of our own have come). Asked again, the same files.
class CReceiveOnDropData : public QMimeData {
    Q_OBJECT
  public:
    explicit CReceiveOnDropData(std::function<QList<QUrl>()> receive) : m_receive(std::move(receive)) {}

    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/uri-list");
    }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::function<QList<QUrl>()> m_receive;
    mutable std::optional<QList<QUrl>> m_urls;
};
