/*
 * Builds the ZelMeld connection page: two fixed-width panels stacked in a column, settings above
 * and test sender below, beside the traffic list, which takes the remaining width. applyCaptions
 * fills every text and then gives each field an accessible name taken from its label, so it runs
 * only after both panels exist. showSettings and readSettings move the host, port and watchdog id
 * between Settings and the fields. The send button emits the three raw test fields and logs the
 * line built from them; the clear button empties only the list.
 */
#include "ZelSettingsPage.h"

#include "DiagnosticList.h"
#include "SettingsPanel.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "link/ZelMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Both panels use this width so that the column stays one width and the list gets all spare width.
constexpr int PanelWidth = 330;

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setText(text);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* push = new QPushButton(parent);
    push->setObjectName(QLatin1String(name));
    return push;
}

// A field without a caption is named by the label beside it, without its trailing blank.
void nameBy(QWidget* field, const QLabel* label)
{
    field->setAccessibleName(label->text().trimmed());
}

} // namespace

ZelSettingsPage::ZelSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tbsIP"));
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(buildSettingsPanel());
    // The stretch of 1 gives the test panel the column's spare height, so the settings panel keeps
    // its natural height.
    column->addWidget(buildTestPanel(), 1);

    m_lbxDebug = new DiagnosticList(this);
    m_lbxDebug->setObjectName(QStringLiteral("lbxDebug"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(column);
    // The list's stretch of 1 against the column's 0 makes every extra pixel of width go to the
    // list.
    layout->addWidget(m_lbxDebug, 1);

    // The connections come after both build calls because the buttons are created there; before
    // that these pointers are still null.
    connect(m_sendButton, &QPushButton::clicked, this, &ZelSettingsPage::SendButtonClick);
    connect(m_btnClear, &QPushButton::clicked, this, &ZelSettingsPage::btnClearClick);
    connect(m_btnSaveSettings, &QPushButton::clicked, this,
            &ZelSettingsPage::saveSettingsRequested);
    // Called last because it writes every label and the list's accessible name, and nameBy reads
    // label texts set earlier in the same call.
    applyCaptions();
}

QWidget* ZelSettingsPage::buildSettingsPanel()
{
    auto* panel = new SettingsPanel("pnlSettings", this);
    panel->setFixedWidth(PanelWidth);
    m_label10 = panel->addHeading("Label10");
    m_edtAddress = lineEdit(panel, "edtAddress", QStringLiteral("127.0.0.1"));
    m_label11 = panel->addLabel("Label11");
    // The buddy link lets the label's shortcut put focus in the address field; the other rows get
    // theirs from addLabelledRow.
    m_label11->setBuddy(m_edtAddress);
    panel->addWidget(m_edtAddress);

    // Typing stops at four digits; a longer port stored by hand is still shown whole, so
    // that saving does not cut it.
    m_maskEdit1 = lineEdit(panel, "MaskEdit1", QStringLiteral("8132"));
    m_maskEdit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_maskEdit1));
    m_maskEdit1->setFixedWidth(70);
    m_label12 = panel->addLabelledRow("Label12", m_maskEdit1);

    m_spinEdit1 = new QSpinBox(panel);
    m_spinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // One digit, 0 to 9, with 1 as the starting id until showSettings sets the stored one.
    m_spinEdit1->setRange(0, 9);
    m_spinEdit1->setValue(1);
    m_spinEdit1->setFixedWidth(70);
    m_lblID = panel->addLabelledRow("lblID", m_spinEdit1);
    m_lblID->setWordWrap(true);

    panel->addSpacing(6);
    m_label13 = panel->addLabel("Label13");
    m_btnSaveSettings = button(panel, "btnSaveSettings");
    // Stays hidden until setSaveOffered(true) is called.
    m_btnSaveSettings->hide();
    panel->addWidget(m_btnSaveSettings, Qt::AlignLeft);
    return panel;
}

QWidget* ZelSettingsPage::buildTestPanel()
{
    auto* panel = new SettingsPanel("pnlTest", this);
    panel->setFixedWidth(PanelWidth);
    m_label9 = panel->addHeading("Label9");

    // Six digits, as ZelMeld numbers its locations.
    m_medtLocatie = lineEdit(panel, "medtLocatie", {});
    // Each '0' in the mask allows one digit, so the field takes up to six digits. The text is set
    // after the mask so that it is fitted to the mask.
    m_medtLocatie->setInputMask(QStringLiteral("000000"));
    m_medtLocatie->setText(QStringLiteral("000001"));
    m_medtLocatie->setFixedWidth(90);
    m_lblInvoer = panel->addLabelledRow("lblInvoer", m_medtLocatie);
    m_medtInput = lineEdit(panel, "medtInput", QStringLiteral("01"));
    m_medtInput->setFixedWidth(90);
    m_label3 = panel->addLabelledRow("Label3", m_medtInput);
    m_medtStat = lineEdit(panel, "medtStat", QStringLiteral("A"));
    m_medtStat->setFixedWidth(90);
    m_label4 = panel->addLabelledRow("Label4", m_medtStat);

    m_sendButton = button(panel, "SendButton");
    m_btnClear = button(panel, "btnClear");
    auto* buttons = new QWidget(panel);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 6, 0, 0);
    row->addWidget(m_sendButton);
    row->addWidget(m_btnClear);
    panel->addWidget(buttons);
    panel->addStretch();
    return panel;
}

void ZelSettingsPage::applyCaptions()
{
    m_label10->setText(LangText(72, QStringLiteral("Settings:")) + u' ');
    m_label11->setText(LangText(73, QStringLiteral("ZEL-Pro server hostname or IP address:")));
    m_label12->setText(LangText(74, QStringLiteral("IP port")));
    m_label13->setText(
        LangText(82, QStringLiteral("After changing settings, ZelPO MUST be restarted.")));
    m_label9->setText(LangText(75, QStringLiteral("Test")) + u' ');
    m_lblInvoer->setText(LangText(76, QStringLiteral("Location")));
    m_label3->setText(LangText(77, QStringLiteral("Alarm")));
    m_label4->setText(LangText(78, QStringLiteral("State")));
    m_sendButton->setText(LangText(79, QStringLiteral("Send test")));
    m_btnClear->setText(LangText(80, QStringLiteral("Clear window")));
    m_btnSaveSettings->setText(LangText(117, QStringLiteral("Save settings")));
    m_lblID->setText(LangText(88, QStringLiteral("Zel watchdog ID (each tcp/IP client that "
                                                 "connects to ZEL must have a different id):")));

    // Must follow the setText calls above. For example, the port field becomes "IP port", and a
    // label with a trailing blank is trimmed.
    nameBy(m_edtAddress, m_label11);
    nameBy(m_maskEdit1, m_label12);
    nameBy(m_spinEdit1, m_lblID);
    nameBy(m_medtLocatie, m_lblInvoer);
    nameBy(m_medtInput, m_label3);
    nameBy(m_medtStat, m_label4);
    // Nothing on the page names the list but the page's own caption.
    m_lbxDebug->setAccessibleName(LangText(57, QStringLiteral("ZEL-Pro tcp/IP settings")));
}

void ZelSettingsPage::showSettings(const Settings& settings)
{
    m_edtAddress->setText(settings.zelHost);
    // The number is shown in full, so five stored digits such as 81320 survive a save even though
    // typing stops at four.
    m_maskEdit1->setText(QString::number(settings.zelPort));
    m_spinEdit1->setValue(settings.watchdogId);
}

void ZelSettingsPage::readSettings(Settings& settings) const
{
    settings.zelHost = m_edtAddress->text();
    settings.zelPort = portFromText(m_maskEdit1->text());
    settings.watchdogId = m_spinEdit1->value();
}

void ZelSettingsPage::setSaveOffered(bool offered)
{
    m_btnSaveSettings->setVisible(offered);
}

int ZelSettingsPage::watchdogId() const
{
    // Reads the spin box as it stands now, so an id changed but not yet saved is returned at once.
    return m_spinEdit1->value();
}

void ZelSettingsPage::SendButtonClick()
{
    const QString location = m_medtLocatie->text();
    const QString input = m_medtInput->text();
    const QString state = m_medtStat->text();
    // The signal carries the fields untouched, while the log line is the message built by
    // ZelMessage::test with a "SendIP button " prefix.
    Q_EMIT testMessageRequested(location, input, state);
    writeRawLogLine(QStringLiteral("SendIP button ") + ZelMessage::test(location, input, state));
}

void ZelSettingsPage::btnClearClick()
{
    // Only the traffic list is emptied; the test fields keep what the operator typed.
    m_lbxDebug->clear();
}
