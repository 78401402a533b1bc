/*
 * Wraps the status bar's labels, frame and progress bar held in Parts. showServer, showUser and
 * showDatabase fill the connection parts, showNotConnected empties them and brings back the start
 * hint, and connectionStatus copies the current state for a window that repeats it. Progress is
 * shown with showProgress and put away with finishProgress, which shrinks its label to zero width.
 */
#include "StatusArea.h"

#include "LanguageTexts.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

namespace {
constexpr int progressWidth = 170;
}

StatusArea::StatusArea(const Parts &parts)
    : m_parts(parts)
{
}

void StatusArea::showProgress(int position, const char *textKey)
{
    QProgressBar *bar = m_parts.progress;
    QLabel *label = m_parts.progressText;
    bar->setValue(position);
    bar->setVisible(true);
    // The fixed bar width and the label's width limits undo finishProgress, which left the label
    // at width zero.
    bar->setFixedWidth(progressWidth);
    label->setMinimumWidth(100);
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->show();
    // With a null key the label keeps its previous text, so repeated calls can move the bar
    // without looking the text up again.
    if (textKey)
        label->setText(textOf(textKey));
}

void StatusArea::finishProgress()
{
    m_parts.progress->setValue(0);
    m_parts.progress->hide();
    m_parts.progressText->setText(QString());
    m_parts.progressText->setFixedWidth(0);
    m_parts.progressText->hide();
}

void StatusArea::showServer(const QPixmap &picture, const QString &text)
{
    // A null picture leaves the previous one in place, so a change of text alone keeps the icon.
    if (!picture.isNull())
        m_parts.serverPicture->setPixmap(picture);
    m_parts.server->setText(text);
}

void StatusArea::clearServer()
{
    m_parts.serverPicture->clear();
    m_parts.server->clear();
}

void StatusArea::showUser(const QPixmap &picture, const QString &text)
{
    if (!picture.isNull())
        m_parts.userPicture->setPixmap(picture);
    m_parts.user->setText(text);
}

void StatusArea::showDatabase(const QPixmap &picture, const QString &text)
{
    if (!picture.isNull())
        m_parts.databasePicture->setPixmap(picture);
    m_parts.database->setText(text);
    // Showing a database gives the separator its width back; showNotConnected sets it to zero.
    m_parts.separator->setFixedWidth(2);
}

void StatusArea::showConnectionParts(bool connected)
{
    QLabel *const parts[] = { m_parts.serverPicture, m_parts.server, m_parts.userPicture,
        m_parts.user, m_parts.databasePicture, m_parts.database };
    for (QLabel *part : parts)
        part->setVisible(connected);
}

void StatusArea::hideStartHint()
{
    m_parts.startHint->hide();
}

void StatusArea::showNotConnected()
{
    for (QLabel *part : { m_parts.userPicture, m_parts.databasePicture, m_parts.serverPicture,
             m_parts.user, m_parts.database, m_parts.server })
        part->clear();
    showConnectionParts(false);
    m_parts.separator->setFixedWidth(0);
    m_parts.startHint->show();
}

ConnectionStatus StatusArea::connectionStatus() const
{
    const auto picture = [](const QLabel *label) {
        // Shown is read with isHidden, so the answer does not depend on whether the status bar
        // itself is visible.
        return ConnectionStatus::Part { label->pixmap(), QString(), !label->isHidden() };
    };
    const auto text = [](const QLabel *label) {
        return ConnectionStatus::Part { QPixmap(), label->text(), !label->isHidden() };
    };
    return { picture(m_parts.serverPicture), text(m_parts.server), picture(m_parts.userPicture),
        text(m_parts.user), picture(m_parts.databasePicture), text(m_parts.database),
        !m_parts.separator->isHidden(), m_parts.separator->width() };
}
