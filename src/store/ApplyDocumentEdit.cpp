/*
 * Applies one DocumentEdit to its target document by visiting the variant with Applier, which has
 * one overload per kind of edit and calls the matching store function. List edits run through
 * applyEach, which records the list positions whose change returned true. The catalogue-wide link
 * clean-ups need zelDefs and report no change without it. Catalogue edits count as changed only on
 * ZelEditOutcome::Done and always carry their outcome.
 */
#include "ApplyDocumentEdit.h"

#include "ZelLinkUpkeep.h"

namespace {

// The link edits change list entries one by one; each entry whose element changed is told.
template <typename Entries, typename Change>
EditResult applyEach(const Entries& entries, Change&& change)
{
    EditResult result;
    // Positions are ints because changedEntries holds ints; for a list [a, b, c] where only b
    // changes, changedEntries is {1}.
    for (int at = 0; at < int(entries.size()); ++at) {
        if (change(entries[std::size_t(at)]))
            result.changedEntries.push_back(at);
    }
    // An empty list gives no positions and so changed is false.
    result.changed = !result.changedEntries.empty();
    return result;
}

EditResult linkResult(bool changed)
{
    return EditResult{changed, {}, std::nullopt};
}

EditResult zelResult(ZelEditOutcome outcome)
{
    // Any outcome other than Done leaves changed false, but the outcome is still returned for the
    // caller.
    return EditResult{outcome == ZelEditOutcome::Done, {}, outcome};
}

// One overload per kind of edit, on the document it targets.
struct Applier
{
    XmlDocument& target;
    // May be null; only the two clean-ups below read it.
    const XmlDocument* zelDefs;

    EditResult operator()(const Edit::AssignLinks& edit) const
    {
        return applyEach(edit.links, [&](const Edit::LinkAssignmentEntry& entry) {
            return assignLinkAt(target, entry.key, entry.zelAlarm, entry.zelGroup,
                                entry.exceptText);
        });
    }
    EditResult operator()(const Edit::AssignGeneralExceptions& edit) const
    {
        return applyEach(edit.exceptions, [&](const Edit::GeneralExceptionEntry& entry) {
            return AssignGeneralException(target, entry.nr, entry.text, entry.zelAlarm,
                                          entry.zelGroup);
        });
    }
    EditResult operator()(const Edit::RemoveLinks& edit) const
    {
        return applyEach(edit.keys, [&](const LinkKey& key) { return removeLinkAt(target, key); });
    }
    EditResult operator()(const Edit::ClearLinksOf& edit) const
    {
        // With zelDefs null the && short-circuits, so clearLinksOf is never called and the result
        // reports no change.
        return linkResult(zelDefs && clearLinksOf(target, *zelDefs, edit.deleted));
    }
    EditResult operator()(const Edit::ClearDanglingLinks&) const
    {
        return linkResult(zelDefs && clearDanglingLinks(target, *zelDefs));
    }
    EditResult operator()(const Edit::RenumberZelLinks& edit) const
    {
        return linkResult(renumberZelLinks(target, edit.from, edit.to));
    }
    EditResult operator()(const Edit::AddZelLocation& edit) const
    {
        return zelResult(addZelLocation(target, edit.data));
    }
    EditResult operator()(const Edit::AddZelAlarm& edit) const
    {
        return zelResult(addZelAlarm(target, edit.location, edit.data));
    }
    EditResult operator()(const Edit::EditZelItem& edit) const
    {
        return zelResult(editZelItem(target, edit.key, edit.data));
    }
    EditResult operator()(const Edit::DeleteZelItem& edit) const
    {
        return zelResult(deleteZelItem(target, edit.key));
    }
};

} // namespace

EditResult applyDocumentEdit(XmlDocument& target, const XmlDocument* zelDefs,
                             const DocumentEdit& edit)
{
    return std::visit(Applier{target, zelDefs}, edit);
}
