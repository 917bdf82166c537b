/*
 * Draws the tray picture at run time as a dark square with "PO", and lays the status-bar image for
 * the link state over its lower right corner. The icon owns a three-entry context menu. "Open"
 * calls TrayX1DblClick, and the other two entries are passed on as signals. A single click or a
 * double click on the icon also restores the window. The tool tip is rebuilt from the title, the
 * status text and the unlinked line whenever one of them changes, so those setters can be called
 * in any order.
 */
#include "TrayIcon.h"

#include "StatusBar.h"

#include "StatusIconPanel.h"

#include "core/Language.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

QPixmap programPicture()
{
    // PictureSize square, so the status image can be placed against its lower right corner.
    QPixmap pixmap(TrayIcon::PictureSize, TrayIcon::PictureSize);
    pixmap.fill(QColor(43, 32, 78));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("PO"));
    return pixmap;
}

// The status image in the lower right corner keeps the icon recognisable as ours.
QIcon pictureForState(StatusIcon icon)
{
    QPixmap pixmap = programPicture();
    // A state that has no image leaves the plain program picture.
    if (const QImage* image = StatusIconPanel::imageFor(icon)) {
        QPainter painter(&pixmap);
        // The offset is PictureSize minus the image's size, so the image's lower right corner
        // meets the pixmap's.
        const int corner = TrayIcon::PictureSize - StatusIconPanel::ImageSize;
        painter.drawImage(QPoint(corner, corner), *image);
    }
    return QIcon(pixmap);
}

} // namespace

TrayIcon::TrayIcon(QWidget* window)
    : QSystemTrayIcon(window), m_window(window), m_menu(new QMenu(window))
{
    setObjectName(QStringLiteral("TrayX1"));
    setIcon(pictureForState(StatusIcon::None));
    m_menu->setObjectName(QStringLiteral("TrayX1Menu"));
    // The action's triggered signal calls the slot directly.
    m_open = m_menu->addAction(QString(), this, &TrayIcon::TrayX1DblClick);
    m_open->setObjectName(QStringLiteral("actTrayOpen"));
    m_startService = m_menu->addAction(QString(), this, &TrayIcon::startServiceRequested);
    m_startService->setObjectName(QStringLiteral("actTrayStartService"));
    // Hidden until setStartServiceOffered(true).
    m_startService->setVisible(false);
    m_exit = m_menu->addAction(QString(), this, &TrayIcon::exitRequested);
    m_exit->setObjectName(QStringLiteral("actTrayExit"));
    // Captions start in English until applyCaptions(true) is called.
    applyCaptions(false);
    setContextMenu(m_menu);
    connect(this, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger, usually a single click, restores the window just as a double click
                // does.
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                    TrayX1DblClick();
            });
}

// The menu is the window's child, so the window deletes it.
TrayIcon::~TrayIcon() = default;

QIcon TrayIcon::programIcon()
{
    return QIcon(programPicture());
}

void TrayIcon::hideWindow()
{
    // Without a notification area a hidden window could not be reached again, so it is only
    // minimised.
    if (available())
        m_window->hide();
    else
        m_window->showMinimized();
}

void TrayIcon::TrayX1DblClick()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void TrayIcon::showLinkState(StatusIcon icon)
{
    // The picture is drawn only when the state changes. The constructor already drew None, which
    // matches the initial m_shownLinkState.
    if (icon == m_shownLinkState)
        return;
    m_shownLinkState = icon;
    setIcon(pictureForState(icon));
}

void TrayIcon::setTitle(const QString& title)
{
    m_title = title;
    updateToolTip();
}

void TrayIcon::setStatusText(const QString& text)
{
    m_statusText = text;
    updateToolTip();
}

void TrayIcon::applyCaptions(bool dutch)
{
    m_open->setText(dutch ? QStringLiteral("Openen") : QStringLiteral("Open"));
    m_exit->setText(dutch ? QStringLiteral("Afsluiten") : QStringLiteral("Exit"));
}

void TrayIcon::setStartServiceOffered(bool offered)
{
    m_startService->setText(LangText(120, QStringLiteral("Start the ZelPO service")));
    m_startService->setVisible(offered);
}

void TrayIcon::showUnlinkedCount(int count)
{
    m_unlinkedText = unlinkedCountText(count);
    updateToolTip();
}

void TrayIcon::updateToolTip()
{
    QString tip = m_title;
    // Empty lines are left out. With title "X", an empty status and "Not linked: 2", the tip is
    // "X\nNot linked: 2".
    for (const QString& line : {m_statusText, m_unlinkedText}) {
        if (!line.isEmpty())
            tip += QLatin1Char('\n') + line;
    }
    setToolTip(tip);
}
