/*
 * Builds the status bar from a link-state icon panel, two fixed-width labels and a start-service
 * button that starts hidden. Each label's text is copied into its tool tip, so text that is cut
 * off can still be read. The shown link state lives in the StatusIconPanel, and shownLinkState
 * reads it back from there. unlinkedCountText is also used by the tray icon, so both show the same
 * wording.
 */
#include "StatusBar.h"

#include "StatusIconPanel.h"

#include "core/Language.h"

#include <QToolButton>

#include <algorithm>

namespace {

constexpr int SparePanelWidth = 50;

QLabel* panel(QWidget* parent, const char* name, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedWidth(width);
    return label;
}

} // namespace

QString unlinkedCountText(int count)
{
    // Zero or a negative count gives an empty text; 3 gives language text 113, a space and "3".
    if (count <= 0)
        return {};
    return LangText(113, QStringLiteral("Not linked:")) + QLatin1Char(' ') + QString::number(count);
}

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent), m_icon(new StatusIconPanel(this)), m_text(panel(this, "sBarPanel1", 400)),
      m_spare(panel(this, "sBarPanel2", SparePanelWidth)), m_startService(new QToolButton(this))
{
    setObjectName(QStringLiteral("sBar"));
    setSizeGripEnabled(false);
    addWidget(m_icon);
    addWidget(m_text);
    addWidget(m_spare);
    m_startService->setObjectName(QStringLiteral("btnStartService"));
    m_startService->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Stays hidden until setStartServiceOffered(true).
    m_startService->hide();
    addPermanentWidget(m_startService);
    connect(m_startService, &QToolButton::clicked, this, &StatusBar::startServiceRequested);
}

void StatusBar::setStartServiceOffered(bool offered)
{
    // The caption is read again on each call, so a language change shows the next time it is
    // offered.
    const QString caption = LangText(120, QStringLiteral("Start the ZelPO service"));
    m_startService->setText(caption);
    m_startService->setAccessibleName(caption);
    m_startService->setVisible(offered);
}

void StatusBar::setPanelText(const QString& text)
{
    m_text->setText(text);
    m_text->setToolTip(text);
}

void StatusBar::showLinkState(StatusIcon icon)
{
    m_icon->setShownLinkState(icon);
}

// With count 0 the text is empty and the width falls back to 50; a text whose size hint is 80
// makes the panel 80 wide.
void StatusBar::showUnlinkedCount(int count)
{
    const QString text = unlinkedCountText(count);
    m_spare->setText(text);
    m_spare->setToolTip(text);
    // The panel grows to its text and keeps its own width when empty.
    m_spare->setFixedWidth(std::max(SparePanelWidth, m_spare->sizeHint().width()));
}

StatusIcon StatusBar::shownLinkState() const
{
    return m_icon->shownLinkState();
}
