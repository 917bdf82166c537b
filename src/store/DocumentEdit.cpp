/*
 * Maps each edit to the document it changes: the four catalogue kinds go to ZelDefs, and every
 * other kind goes to LinkDefs.
 */
#include "DocumentEdit.h"

#include <type_traits>

EditedDocument editedDocument(const DocumentEdit& edit)
{
    return std::visit(
        [](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            // This is decided at compile time for each alternative, so a kind added to
            // DocumentEdit goes to LinkDefs unless it is listed here.
            constexpr bool catalogue = std::is_same_v<Kind, Edit::AddZelLocation> ||
                                       std::is_same_v<Kind, Edit::AddZelAlarm> ||
                                       std::is_same_v<Kind, Edit::EditZelItem> ||
                                       std::is_same_v<Kind, Edit::DeleteZelItem>;
            return catalogue ? EditedDocument::ZelDefs : EditedDocument::LinkDefs;
        },
        edit);
}
