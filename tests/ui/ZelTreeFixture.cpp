/*
 * Sets up a LinkConfigPage for interface tests over a temporary installation. The installation has
 * a bin folder with a PO.ini naming a data folder, and it gets the alarm catalogue and link
 * definitions written as files. setUpFixture must run first: it loads both documents through
 * DocumentOwner and builds the page. tearDownFixture releases page, documents, directories and
 * language table in that order. reloadPage replaces dialogs, questions and file choices with hooks
 * that record what was asked and answer from queued answers, m_yes and m_chosenFile. The remaining
 * helpers find and click tree nodes by their texts and render the tree, the catalogue and grid
 * columns as strings.
 */
#include "ZelTreeFixture.h"

void ZelTreeFixture::setUpFixture()
{
    FillLanguageTable(u"ENG"_s);
    m_dir = std::make_unique<QTemporaryDir>();
    m_root.setPath(m_dir->path());
    QVERIFY(m_root.mkpath(u"bin"_s));
    QVERIFY(m_root.mkpath(u"data"_s));
    QVERIFY(m_root.mkpath(u"PoData"_s));
    QVERIFY(writeFile(m_root.filePath(u"bin/PO.ini"_s),
                      "[Application]\ndatapath=" + m_root.filePath(u"data"_s).toUtf8() + "\n"));
    resetDirectories(m_root.filePath(u"bin"_s));
    Log::instance().setFileName(m_root.filePath(u"data/ZELPO.LOG"_s));
    QVERIFY(writeFile(poData(u"ZelDefs.xml"_s), kZelDefs));
    QVERIFY(writeFile(poData(u"LinkDefs.xml"_s), kLinkDefs));

    m_zelDefs = std::make_unique<DocumentOwner>("ZelDefs.xml", kZelDefsRoot);
    m_linkDefs = std::make_unique<DocumentOwner>("LinkDefs.xml", kLinkDefsRoot);
    QCOMPARE(m_zelDefs->open().outcome, OpenResult::Loaded);
    QCOMPARE(m_linkDefs->open().outcome, OpenResult::Loaded);

    // Recorded lists and queued answers are cleared so nothing carries over between tests. m_yes
    // starts true, so questions are accepted unless a test says otherwise.
    m_answers.clear();
    m_shown.clear();
    m_yes = true;
    m_questions.clear();
    m_messages.clear();
    m_chosenFile.clear();
    m_choices.clear();
    reloadPage();
}

void ZelTreeFixture::reloadPage()
{
    m_page = std::make_unique<LinkConfigPage>();
    m_page->resize(1100, 600);
    m_page->setDocuments(m_zelDefs.get(), m_linkDefs.get());
    ZelTreeInteraction& interaction = pane().interaction();
    // Every item dialog is snapshotted first. With no queued answer it is cancelled; otherwise the
    // front answer is taken off the queue and applied.
    interaction.runItemDialog = [this](TOKBottomDlg& dialog) {
        m_shown << snapshot(dialog);
        if (m_answers.empty()) {
            pressCancel()(dialog);
            return;
        }
        const DialogAnswer answer = m_answers.front();
        m_answers.pop_front();
        answer(dialog);
    };
    // Warnings and other questions are recorded with a prefix telling them apart, and answered
    // with m_yes.
    interaction.ask = [this](QMessageBox::Icon icon, const QString& text) {
        m_questions << (icon == QMessageBox::Warning ? u"warning: "_s : u"question: "_s) + text;
        return m_yes;
    };
    interaction.showMessage = [this](const QString& text) { m_messages << text; };
    m_page->interaction().confirm = [this](const QString& text) {
        m_questions << u"confirm: "_s + text;
        return m_yes;
    };
    // Each file choice is recorded. The returned path is m_chosenFile, which is empty until a test
    // sets it.
    interaction.chooseFile = [this](const FileChoice& choice) {
        m_choices << choice;
        return m_chosenFile;
    };
    // Tree and grid are filled before the page is shown, and the wait makes sure the window is
    // exposed before a test clicks into it.
    pane().FillZelTree();
    m_page->FillDefinitionsGrid(*m_linkDefs->document());
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void ZelTreeFixture::tearDownFixture()
{
    // The page is released before the documents it was given.
    m_page.reset();
    m_zelDefs.reset();
    m_linkDefs.reset();
    resetDirectories();
    m_dir.reset();
    resetLanguageTable();
}

ZelTreeItem* ZelTreeFixture::node(const QStringList& path) const
{
    // Starts at the single top-level node and follows path by exact column-0 text. With duplicate
    // texts the last match wins. A step that matches nothing leaves current null for the rest of
    // the path, so the result is null.
    QTreeWidgetItem* current = tree().topLevelItem(0);
    for (const QString& text : path) {
        // A location's alarm nodes are made when something looks at them.
        pane().makeAlarms(current);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; current && i < current->childCount(); ++i) {
            if (current->child(i)->text(0) == text)
                next = current->child(i);
        }
        current = next;
    }
    return static_cast<ZelTreeItem*>(current);
}

void ZelTreeFixture::click(const QStringList& path)
{
    ZelTreeItem* target = node(path);
    QVERIFY2(target, qPrintable(path.join(u'/')));
    // The parent is expanded and the item scrolled into view so its rectangle is non-empty and the
    // click lands on it.
    if (target->parent())
        target->parent()->setExpanded(true);
    tree().scrollToItem(target);
    const QRect area = tree().visualItemRect(target);
    QVERIFY(!area.isEmpty());
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, area.center());
    QCOMPARE(pane().selectedNode(), target);
}

QString treeTextOf(ZelTreePane& pane)
{
    const QTreeWidget& tree = pane.tvZelLoc();
    const std::function<QString(QTreeWidgetItem*)> text = [&](QTreeWidgetItem* item) {
        pane.makeAlarms(item);
        QString line = item->text(0);
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << text(item->child(i));
        if (!children.isEmpty())
            line += u" / "_s + children.join(u", "_s) + u" \\"_s;
        return line;
    };
    // Each node reads as its text, followed by " / " and its children's texts and a closing
    // backslash when it has any. Alarms are made first, so collapsed locations show them too.
    return tree.topLevelItemCount() == 1 ? text(tree.topLevelItem(0)) : u"(not one root)"_s;
}

QString ZelTreeFixture::treeText() const
{
    return treeTextOf(pane());
}

namespace {

QStringList attributeValues(XmlConstNode node)
{
    QStringList values;
    for (XmlConstAttribute attr = node.firstAttribute(); attr; attr = attr.nextAttribute())
        values << QString::fromUtf8(attr.value());
    return values;
}

// The whole tree below node: element names, attributes in order, text and children.
QString treeDump(XmlConstNode node)
{
    QString text = QString::fromUtf8(node.name()) + u'(';
    for (XmlConstAttribute attr = node.firstAttribute(); attr; attr = attr.nextAttribute())
        text += QString::fromUtf8(attr.name()) + u'=' + QString::fromUtf8(attr.value()) + u';';
    text += u")\""_s + QString::fromUtf8(node.text()) + u"\"{"_s;
    for (const XmlConstNode child : node.children()) {
        if (child.isElement())
            text += treeDump(child);
    }
    return text + u'}';
}

} // namespace

QString ZelTreeFixture::catalogue() const
{
    QString text;
    // Each location becomes a bracket holding its attribute values, each followed by a space, then
    // one parenthesised group of attribute values per alarm.
    for (const XmlConstNode location : m_zelDefs->document()->root().children()) {
        text += u'[';
        for (const QString& value : attributeValues(location))
            text += value + u' ';
        for (const XmlConstNode alarm : location.children())
            text += u'(' + attributeValues(alarm).join(u' ') + u')';
        text += u']';
    }
    // The catalogue is read again from disk and compared in full with memory, so an edit that was
    // not saved shows up as "(disk differs)".
    DocumentOwner disk("ZelDefs.xml", kZelDefsRoot);
    if (!disk.open().ok())
        return u"(unreadable on disk)"_s;
    const QString inMemory = treeDump(m_zelDefs->document()->root());
    const QString onDisk = treeDump(disk.document()->root());
    return inMemory == onDisk ? text : u"(disk differs) "_s + text;
}

// Collects one cell text per grid row in the given column, top to bottom.
QStringList ZelTreeFixture::columnCells(int column) const
{
    QStringList cells;
    for (int row = 0; row < grid().rowCount(); ++row)
        cells << grid().cellText(row, column);
    return cells;
}
