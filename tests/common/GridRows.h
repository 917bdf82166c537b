#pragma once

#include "ui/logic/DefinitionRows.h"
#include "ui/pages/DefinitionsGrid.h"

#include <QString>

// The grid row that shows an office location, as the operator finds it; -1 when none does.
inline int gridRowOf(const DefinitionsGrid& grid, const QString& location)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.cellText(row, DefinitionColumn::Location) == location)
            return row;
    }
    return -1;
}

// What "ZEL Alarm" shows on that location's row.
inline QString gridZelAlarmOf(const DefinitionsGrid& grid, const QString& location)
{
    const int row = gridRowOf(grid, location);
    return row < 0 ? QStringLiteral("(no row)") : grid.cellText(row, DefinitionColumn::ZelAlarm);
}
