// The window beside a running service: an engine with its channel host in this process, real
// local sockets and both simulators, and MainWindows attached to it as the program makes them.
// The window shows the service's links, edits them through the page's own actions on the
// service's document, is told when its edit came on an outdated view, and outlives a service
// restart.
#include "EngineHarness.h"
#include "ForwardingFixtures.h"
#include "GridRows.h"

#include "attach/AttachedGateway.h"
#include "core/Language.h"
#include "forwarding/Gateway.h"
#include "service/ChannelHost.h"
#include "store/LinkDefs.h"
#include "store/XmlText.h"
#include "ui/MainWindow.h"
#include "ui/StatusBar.h"
#include "ui/pages/DefinitionsGrid.h"
#include "ui/pages/LinkConfigPage.h"
#include "ui/pages/ZelTreePane.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ForwardingFixtures;

namespace {

const QString kProgram = u"1.0.0"_s;
const QString kServiceGone =
    u"The ZelPO service does not run; this window shows what it held last"_s;

// Pcu1's Kas 3 and Kas 4, neither linked yet.
const QByteArray kUnlinked = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<ZelPOLinkDefs>
	<PO_Locations>
		<PO_loc pcu="Pcu1" text="Kas 3" zel_alarm="" zel_group="" />
		<PO_loc pcu="Pcu1" text="Kas 4" zel_alarm="" zel_group="" />
	</PO_Locations>
</ZelPOLinkDefs>
)";

QByteArray bytesOf(const DocumentOwner& owner)
{
    return owner.document() ? QByteArray::fromStdString(owner.document()->toLatin1().bytes)
                            : QByteArray();
}

// One window as the program makes it beside the service: never started, attached over the
// channel.
struct AttachedWindow
{
    Gateway unstarted;
    AttachedGateway service{kProgram};
    MainWindow window{unstarted};

    explicit AttachedWindow(const QString& channel) { window.attachTo(service, channel); }

    LinkConfigPage& page() { return *window.findChild<LinkConfigPage*>(); }
    DefinitionsGrid& grid() { return page().sgMain(); }
    int rowOf(const QString& text) { return gridRowOf(grid(), text); }
    QString zelAlarmOf(const QString& text) { return gridZelAlarmOf(grid(), text); }
    // The operator's way: the ZEL alarm clicked in the tree, the row selected, Assign pressed.
    bool assign(const QString& zelAlarmNode, const QString& rowText)
    {
        ZelTreePane& pane = page().zelTree();
        QTreeWidgetItem* location = child(pane.tvZelLoc().topLevelItem(0), u"Kas (12)"_s);
        QTreeWidgetItem* alarm = child(location, zelAlarmNode);
        const int row = rowOf(rowText);
        if (!alarm || row < 0)
            return false;
        pane.tvZelLoc().setCurrentItem(alarm);
        pane.tvZelLocClick();
        grid().selectRow(row);
        page().findChild<QToolButton*>(u"tbConnect"_s)->click();
        return true;
    }

private:
    static QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text)
    {
        if (!parent)
            return nullptr;
        parent->setExpanded(true); // a location makes its alarm nodes when opened
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        }
        return nullptr;
    }
};

} // namespace

class TstAttachedWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void windowShowsAndEditsTheServicesLinks();
    void editOnAnOutdatedViewIsRefused();
    void importGoesThroughTheService();
    void closingEndsTheViewOnly_data();
    void closingEndsTheViewOnly();
    void windowAttachesAgainAfterAServiceRestart();

private:
    void startService(const QByteArray& links);
    std::unique_ptr<AttachedWindow> attachedWindow();

    QTemporaryDir m_channelDir;
    std::unique_ptr<EngineHarness> m_harness;
    std::unique_ptr<ChannelHost> m_host;
};

void TstAttachedWindow::init()
{
    FillLanguageTable(u"ENG"_s);
    startService(kUnlinked);
}

void TstAttachedWindow::cleanup()
{
    m_host.reset();
    m_harness.reset();
    resetLanguageTable();
}

void TstAttachedWindow::startService(const QByteArray& links)
{
    m_harness = std::make_unique<EngineHarness>();
    m_harness->writeLinkDefs(links);
    m_harness->writeZelDefs(zelDefs(0, 0));
    m_harness->setAlarms(kOneAlarm);
    m_harness->create();
    m_host = std::make_unique<ChannelHost>(m_harness->engine(), kProgram);
    QVERIFY(m_host->listen(m_channelDir.filePath(u"zelpo.channel"_s)).ok());
    QVERIFY(m_harness->start());
}

std::unique_ptr<AttachedWindow> TstAttachedWindow::attachedWindow()
{
    auto window = std::make_unique<AttachedWindow>(m_channelDir.filePath(u"zelpo.channel"_s));
    QSignalSpy attached(&window->service, &AttachedGateway::attached);
    if (!window->service.isAttached() && !attached.wait(5000))
        return nullptr;
    return window;
}

void TstAttachedWindow::windowShowsAndEditsTheServicesLinks()
{
    const auto first = attachedWindow();
    const auto second = attachedWindow();
    QVERIFY(first && second);
    QCOMPARE(first->grid().rowCount(), 2);
    QCOMPARE(first->zelAlarmOf(u"Kas 3"_s), QString());
    QCOMPARE(first->window.statusBar().unlinkedText(), unlinkedCountText(2));

    // The editing window's copy took its edits at once; the answers bring only the versions.
    QSignalSpy followed(&first->service, &AttachedGateway::documentEdited);
    // Two assigns before the service answered the first: the second is not refused as made on
    // an outdated view.
    QVERIFY(first->assign(u"Kas 4 (4)"_s, u"Kas 3"_s));
    QVERIFY(first->assign(u"Kas 3 (3)"_s, u"Kas 4"_s));
    QCOMPARE(first->zelAlarmOf(u"Kas 3"_s), u"0012 - 04"_s);
    QCOMPARE(first->zelAlarmOf(u"Kas 4"_s), u"0012 - 03"_s);

    Engine& engine = m_harness->engine();
    const char* kas3 = "//PO_loc[@text='Kas 3']";
    const char* kas4 = "//PO_loc[@text='Kas 4']";
    QTRY_COMPARE(xmlAttribute(bytesOf(engine.linkDefs()), kas4, "zel_alarm"), u"0012 - 03"_s);
    QCOMPARE(xmlAttribute(bytesOf(engine.linkDefs()), kas3, "zel_alarm"), u"0012 - 04"_s);
    QTRY_COMPARE(xmlAttribute(m_harness->readPoData("LinkDefs.xml"), kas4, "zel_alarm"),
                 u"0012 - 03"_s);
    QCOMPARE(xmlAttribute(m_harness->readPoData("LinkDefs.xml"), kas3, "zel_alarm"),
             u"0012 - 04"_s);
    QTRY_COMPARE(second->zelAlarmOf(u"Kas 4"_s), u"0012 - 03"_s);
    QCOMPARE(second->zelAlarmOf(u"Kas 3"_s), u"0012 - 04"_s);
    QTRY_COMPARE(second->window.statusBar().unlinkedText(), unlinkedCountText(0));
    // The editing window's copy took each edit once: it is the service's document at its version.
    QCOMPARE(followed.size(), 0);
    QTRY_COMPARE(first->service.version(AttachedDocument::LinkDefs),
                 m_host->version(AttachedDocument::LinkDefs));
    QCOMPARE(bytesOf(first->service.replica(AttachedDocument::LinkDefs)),
             bytesOf(engine.linkDefs()));
    QCOMPARE(first->window.statusBar().currentMessage(), QString());
}

void TstAttachedWindow::editOnAnOutdatedViewIsRefused()
{
    const auto window = attachedWindow();
    QVERIFY(window);
    // The service links Kas 3 itself; the window assigns before it has heard of it.
    Engine& engine = m_harness->engine();
    QVERIFY(engine.linkDefs().edit([](XmlDocument& doc) {
        return AssignLink(doc, "Pcu1", "Kas 3", "0012 - 03", "", "", "");
    }));
    QVERIFY(engine.linkDefs().save());
    const quint64 serviceVersion = m_host->version(AttachedDocument::LinkDefs);
    QVERIFY(window->assign(u"Kas 4 (4)"_s, u"Kas 3"_s));

    QTRY_COMPARE(window->window.statusBar().currentMessage(),
                 u"The links were changed meanwhile; your change was not applied."_s);
    QTRY_COMPARE(window->zelAlarmOf(u"Kas 3"_s), u"0012 - 03"_s);
    QCOMPARE(window->service.version(AttachedDocument::LinkDefs), serviceVersion);
    QCOMPARE(bytesOf(window->service.replica(AttachedDocument::LinkDefs)),
             bytesOf(engine.linkDefs()));
    QCOMPARE(m_host->version(AttachedDocument::LinkDefs), serviceVersion);
    QCOMPARE(
        xmlAttribute(m_harness->readPoData("LinkDefs.xml"), "//PO_loc[@text='Kas 3']", "zel_alarm"),
        u"0012 - 03"_s);
}

// The operator imports in the window as ever; the service merges the file into its catalogue and
// both windows show it. A file it cannot take is told to the operator and changes nothing.
void TstAttachedWindow::importGoesThroughTheService()
{
    const auto first = attachedWindow();
    const auto second = attachedWindow();
    QVERIFY(first && second);
    ZelTreePane& pane = first->page().zelTree();
    auto* import = first->page().findChild<QToolButton*>(u"tbImport"_s);
    // Offered as in a window that forwards: beside the export, once the tool bar is laid out.
    first->window.show();
    auto* exportButton = first->page().findChild<QToolButton*>(u"tbExport"_s);
    QTRY_VERIFY(exportButton->isVisible());
    QVERIFY(import->isVisible());
    const QString exchange = m_channelDir.filePath(u"exchange.xml"_s);
    QString chosen = exchange;
    QStringList shown;
    pane.interaction().ask = [](QMessageBox::Icon, const QString&) { return true; };
    pane.interaction().chooseFile = [&chosen](const FileChoice&) { return chosen; };
    pane.interaction().showMessage = [&shown](const QString& text) { shown << text; };
    QSignalSpy finished(&pane, &ZelTreePane::importFinished);

    QFile broken(exchange);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("<ZelDefinitions><Location") > 0);
    broken.close();
    const QByteArray before = m_harness->readPoData("ZelDefs.xml");
    import->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(shown, QStringList{u"Incorrect file structure"_s});
    QCOMPARE(m_harness->readPoData("ZelDefs.xml"), before);
    QVERIFY(import->isEnabled());

    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(broken.write(R"(<ZelDefinitions><Location Code="30" Name="Kas dertig">)"
                         R"(<Alarm Code="2" Name="Vocht"/></Location></ZelDefinitions>)") > 0);
    broken.close();
    shown.clear();
    import->click();
    QVERIFY(!import->isEnabled());
    QVERIFY(finished.wait(10000));
    QCOMPARE(shown, QStringList());
    QVERIFY(import->isEnabled());
    QVERIFY(m_harness->readPoData("ZelDefs.xml").contains("Kas dertig"));
    // The window that asked shows the catalogue with the answer; the other gets it too.
    const auto locations = [](AttachedWindow& window) {
        QStringList names;
        const QTreeWidgetItem* root = window.page().zelTree().tvZelLoc().topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    };
    QVERIFY2(locations(*first).contains(u"Kas dertig (30)"_s),
             qPrintable(locations(*first).join(u',')));
    QTRY_VERIFY(locations(*second).contains(u"Kas dertig (30)"_s));

    // A file that is not there is told before anything is sent.
    chosen = m_channelDir.filePath(u"missing.xml"_s);
    import->click();
    QCOMPARE(finished.size(), 3);
    QCOMPARE(shown, QStringList{u"File not found: "_s + chosen});
}

void TstAttachedWindow::closingEndsTheViewOnly_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("question");
    QTest::newRow("ENG")
        << u"ENG"_s << u"Close this window? ZelPO goes on forwarding the alarms in the service."_s;
    QTest::newRow("NLD")
        << u"NLD"_s << u"Dit venster sluiten? ZelPO blijft de alarmen doorsturen in de service."_s;
}

void TstAttachedWindow::closingEndsTheViewOnly()
{
    QFETCH(QString, language);
    QFETCH(QString, question);
    FillLanguageTable(language);
    const auto window = attachedWindow();
    QVERIFY(window);
    QCOMPARE(window->window.exitQuestion(), question);
    QSignalSpy terminate(&window->window, &MainWindow::terminateRequested);
    window->window.setExitConfirmation([] { return false; });
    window->window.FormClose();
    QCOMPARE(terminate.size(), 0);
    window->window.setExitConfirmation([] { return true; });
    window->window.FormClose();
    QCOMPARE(terminate.size(), 1);
    QVERIFY(!m_harness->engine().closingRequested());
    QVERIFY(!window->unstarted.shutdownStarted());
}

void TstAttachedWindow::windowAttachesAgainAfterAServiceRestart()
{
    const auto window = attachedWindow();
    QVERIFY(window);
    QVERIFY(!window->window.statusBar().panelText().isEmpty());
    QVERIFY(window->window.statusBar().panelText() != kServiceGone);

    m_host.reset();
    m_harness.reset();
    QTRY_COMPARE(window->window.statusBar().panelText(), kServiceGone);
    // What it held last stays shown, and nothing is edited meanwhile.
    QCOMPARE(window->grid().rowCount(), 2);
    QVERIFY(window->assign(u"Kas 4 (4)"_s, u"Kas 3"_s));
    QCOMPARE(window->zelAlarmOf(u"Kas 3"_s), QString());
    QCOMPARE(window->window.statusBar().currentMessage(),
             u"The ZelPO service does not run; your change was not applied."_s);

    // The service comes back with a link made while it was away.
    startService(linkDefs(""));
    QSignalSpy attached(&window->service, &AttachedGateway::attached);
    QVERIFY(attached.wait(3 * MainWindow::kReattachIntervalMs + 5000));
    QCOMPARE(window->zelAlarmOf(u"Kas 3"_s), u"0012 - 03"_s);
    QCOMPARE(window->zelAlarmOf(u"Kas 4"_s), u"0012 - 04"_s);
    QTRY_VERIFY(window->window.statusBar().panelText() != kServiceGone);
    QCOMPARE(window->window.statusBar().unlinkedText(), unlinkedCountText(0));
}

QTEST_MAIN(TstAttachedWindow)
#include "tst_attachedwindow.moc"
