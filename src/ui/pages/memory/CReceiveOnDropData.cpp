/*
 * Answers a drop target's request for text/uri-list: the first one calls the receive function and
 * keeps its URLs, and each is answered as encoded lines or as a list of URLs.
 */
#include "ui/pages/memory/CReceiveOnDropData.h"

QVariant CReceiveOnDropData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != QLatin1String("text/uri-list")) return {};
    if (!m_urls) m_urls = m_receive ? m_receive() : QList<QUrl>{};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
        QByteArray list;
        for (const QUrl& url : *m_urls)
            list += url.toEncoded() + "\r\n";
        if (type.id() == QMetaType::QString) return QString::fromUtf8(list);
        return list;
    }
    QVariantList urls;
    for (const QUrl& url : *m_urls)
        urls << url;
    return urls;
}
