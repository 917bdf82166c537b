/*
 * Turns the link document into the flat rows of the definition grid. Each location gives a
 * location row followed by a row for each exception under it, and the general exceptions come
 * after all locations. RowWriter fills a row's cells, mapping 1-based columns to 0-based slots,
 * and records in a bitmask which columns the row may widen. definitionColumnWidths sizes the
 * columns from the headers and the widening cells. shareGridWidth then spreads any spare grid
 * width over the Pcu, Location and Alarm columns.
 */
#include "DefinitionRows.h"

#include "store/LinkDefs.h"

#include <algorithm>

namespace X = LinkDefsXml;
namespace C = DefinitionColumn;

namespace {

// A pcu the office server did not give.
constexpr char PcuNotGiven[] = "-\\-";
// A ZEL alarm or group of "0" means none on a location row.
constexpr char NoneAssigned[] = "0";

// Holds a reference to the row, so it must not outlive the row it writes.
class RowWriter
{
public:
    explicit RowWriter(DefinitionRow& row) : m_row(row) {}

    void write(int column, const QString& text, bool widens)
    {
        // Columns are 1-based: column 1 goes to cells[0], and widening it sets bit 0.
        m_row.cells[column - 1] = text;
        if (widens)
            m_row.widening |= std::uint8_t(1u << (column - 1));
    }
    // Writes the attribute when present and widens its column; "0" shows empty when zeroHides.
    void writeAttribute(int column, XmlConstNode node, const char* name, bool zeroHides)
    {
        const XmlConstAttribute attr = node.attribute(name);
        // An absent attribute leaves the cell empty and does not widen the column.
        if (!attr)
            return;
        const bool hidden = zeroHides && std::string_view(attr.value()) == NoneAssigned;
        write(column, hidden ? QString() : QString::fromUtf8(attr.value()), true);
    }
    // The ZEL alarm or group as the row shows it, widening its column when widens.
    void writeAssigned(int column, XmlConstNode node, const char* name, bool zeroHides, bool widens)
    {
        const XmlConstAttribute attr = node.attribute(name);
        if (!attr)
            return;
        const bool none = zeroHides && std::string_view(attr.value()) == NoneAssigned;
        // Any column other than ZelAlarm is taken as the group.
        AssignedRef& value = column == C::ZelAlarm ? m_row.zelAlarm : m_row.zelGroup;
        // With zeroHides, a stored "0" becomes an empty AssignedRef, so both the cell and the
        // row's value show none.
        value = none ? AssignedRef{} : AssignedRef::fromStored(attr.value());
        write(column, value.cellText(), widens);
    }

private:
    DefinitionRow& m_row;
};

QString alarmCell(XmlConstNode exception)
{
    // The Nr attribute is present because forEachException only visits elements that have one. Nr
    // 12 with text "Fan" gives "12: Fan", and a missing text gives "12: ".
    QString cell = QString::fromUtf8(exception.attribute(X::Nr).value()) + u": ";
    if (const XmlConstAttribute text = exception.attribute(X::Text))
        cell += QString::fromUtf8(text.value());
    return cell;
}

// The Alarm, ZEL Alarm and Group cells of an exception; a ZEL alarm "0" shows as stored.
void writeException(RowWriter& row, XmlConstNode exception)
{
    row.write(C::Alarm, alarmCell(exception), true);
    row.writeAssigned(C::ZelAlarm, exception, X::ZelAlarm, false, false);
    // Only the Group cell widens its column here; the ZEL alarm cell of an exception does not.
    row.writeAssigned(C::Group, exception, X::ZelGroup, true, true);
}

std::string attributeText(XmlConstNode node, const char* name)
{
    return node.attribute(name).value();
}

DefinitionRow locationRow(XmlConstNode location)
{
    DefinitionRow row;
    // The key keeps the raw stored pcu, including the not-given marker, although the cell shows it
    // empty.
    row.key = {DefinitionKey::Location,
               attributeText(location, X::Pcu),
               attributeText(location, X::Text),
               {}};
    RowWriter writer(row);
    if (const XmlConstAttribute pcu = location.attribute(X::Pcu)) {
        const bool notGiven = std::string_view(pcu.value()) == PcuNotGiven;
        writer.write(C::Pcu, notGiven ? QString() : QString::fromUtf8(pcu.value()), true);
    }
    writer.writeAttribute(C::Location, location, X::Text, false);
    // The marker does not widen the Alarm column, so only the header and exception rows size that
    // column.
    writer.write(C::Alarm, QString::fromUtf16(LocationRowAlarmMarker), false);
    writer.writeAssigned(C::ZelAlarm, location, X::ZelAlarm, true, true);
    writer.writeAssigned(C::Group, location, X::ZelGroup, true, true);
    return row;
}

template <typename Visit> void forEachException(XmlConstNode parent, const Visit& visit)
{
    for (XmlConstNode child = parent.firstChild(); child; child = child.nextSibling()) {
        // Non-element children and elements without Nr produce no row.
        if (child.isElement() && child.attribute(X::Nr))
            visit(child);
    }
}

void appendLocations(std::vector<DefinitionRow>& rows, XmlConstNode locations)
{
    for (XmlConstNode location = locations.firstChild(); location;
         location = location.nextSibling()) {
        if (!location.isElement())
            continue;
        rows.push_back(locationRow(location));
        // An index is kept instead of a reference because push_back inside the lambda can
        // reallocate rows.
        const std::size_t locationIndex = rows.size() - 1;
        forEachException(location, [&](XmlConstNode exception) {
            DefinitionRow row;
            row.key = rows[locationIndex].key;
            row.key.kind = DefinitionKey::LocationException;
            row.key.nr = attributeText(exception, X::Nr);
            RowWriter writer(row);
            // An exception row repeats its location's shown Pcu and Location cells without
            // widening those columns.
            writer.write(C::Pcu, rows[locationIndex].cell(C::Pcu), false);
            writer.write(C::Location, rows[locationIndex].cell(C::Location), false);
            writeException(writer, exception);
            rows.push_back(std::move(row));
        });
    }
}

void appendGeneralExceptions(std::vector<DefinitionRow>& rows, XmlConstNode exceptions,
                             const QString& generalExceptionText)
{
    forEachException(exceptions, [&](XmlConstNode exception) {
        DefinitionRow row;
        // A general exception's key carries only its nr.
        row.key = {DefinitionKey::GeneralException, {}, {}, attributeText(exception, X::Nr)};
        RowWriter writer(row);
        writer.write(C::Pcu, QString::fromUtf16(GeneralExceptionPcu), false);
        // The Location cell holds the caller's general-exception text and widens that column.
        writer.write(C::Location, generalExceptionText, true);
        writeException(writer, exception);
        rows.push_back(std::move(row));
    });
}

} // namespace

std::vector<DefinitionRow> buildDefinitionRows(const XmlDocument& linkDefs,
                                               const QString& generalExceptionText)
{
    std::vector<DefinitionRow> rows;
    const XmlConstNode root = linkDefs.root();
    // Locations come first and general exceptions last, which sets the grid's row order.
    appendLocations(rows, FindChildNode(root, X::Locations));
    appendGeneralExceptions(rows, FindChildNode(root, X::GeneralExceptions), generalExceptionText);
    return rows;
}

std::array<int, DefinitionDataColumns>
definitionColumnWidths(const std::vector<DefinitionRow>& rows, const QStringList& headers,
                       const std::function<int(const QString&)>& textWidth)
{
    std::array<int, DefinitionDataColumns> widths{};
    // Headers are indexed from 1 like the columns, so headers[0] is never used. A missing header
    // counts as empty text, plus 22 pixels of padding.
    for (int column = 1; column <= DefinitionDataColumns; ++column)
        widths[column - 1] = textWidth(headers.value(column)) + 22;
    for (const DefinitionRow& row : rows) {
        for (int column = 1; column <= DefinitionDataColumns; ++column) {
            // A widening cell needs its text width plus 15 pixels.
            if (row.widens(column))
                widths[column - 1] = std::max(widths[column - 1], textWidth(row.cell(column)) + 15);
        }
        // Each non-location row caps the Alarm width found so far, header included, at
        // AlarmColumnMaxWidth.
        if (!row.isLocation())
            widths[C::Alarm - 1] = std::min(widths[C::Alarm - 1], AlarmColumnMaxWidth);
    }
    return widths;
}

std::array<int, DefinitionDataColumns>
shareGridWidth(const std::array<int, DefinitionDataColumns>& wanted, int available)
{
    std::array<int, DefinitionDataColumns> widths = wanted;
    int total = 0;
    for (const int width : wanted)
        total += width;
    const int slack = available - total;
    constexpr std::array<int, 3> textColumns{C::Pcu, C::Location, C::Alarm};
    int textTotal = 0;
    for (const int column : textColumns)
        textTotal += wanted[column - 1];
    // With no spare room, or no width in the text columns, the wanted widths are returned
    // unchanged.
    if (slack <= 0 || textTotal <= 0)
        return widths;
    int given = 0;
    for (const int column : textColumns) {
        // The product is computed in 64 bits to avoid overflow. Example: slack 100 with wanted 50,
        // 100 and 150 (total 300) gives shares 16, 33 and 50. The 1 pixel left over goes to Alarm,
        // making it 201. ZelAlarm and Group keep their wanted widths.
        const int share = int(qint64(slack) * wanted[column - 1] / textTotal);
        widths[column - 1] += share;
        given += share;
    }
    // What rounding left over goes to the Alarm column, so that the sum is exact.
    widths[C::Alarm - 1] += slack - given;
    return widths;
}
