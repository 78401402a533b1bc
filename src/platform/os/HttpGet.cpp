#include "platform/os/HttpGet.h"

#include "platform/db/ServerWait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

HttpResult httpGet(const QUrl &address, std::chrono::milliseconds timeLimit)
{
    HttpResult result;
    if (!address.isValid() || address.isRelative()) {
        result.error = QStringLiteral("Invalid address: %1").arg(address.toString());
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(timeLimit.count()));
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));

    // The transfer time-out restarts whenever bytes arrive; a server that trickles its answer
    // is stopped here as well.
    const QObject connections;
    QTimer::singleShot(timeLimit, &connections, [&reply] { reply->abort(); });
    // Waited for as a server is: the windows repaint, no click or key starts anything.
    holdInputWhile([&reply] { return reply->isFinished(); });

    // An error page is an answer too: its body is handed back with its status. Only an
    // exchange that ended before the whole answer was in is not.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = reply->error() == QNetworkReply::NoError
        || (status.isValid() && reply->error() > QNetworkReply::UnknownProxyError);
    if (!answered) {
        result.error = reply->errorString();
        return result;
    }
    result.status = status.toInt();
    result.body = reply->readAll();
    result.completed = true;
    return result;
}

bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https")
        && !address.host().isEmpty();
}
