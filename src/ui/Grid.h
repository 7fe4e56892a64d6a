#pragma once
// The look every list window's grid shares: whole rows selected, read-only, no row numbers.
#include <QString>

class QTableView;

namespace ovreta {

class TDatasetModel;

// Puts model in grid and gives the grid the common look. Enter or a double click on a row is
// left to the window.
void SetupGrid(QTableView* grid, TDatasetModel* model);
// Selects the model's current row in the grid (after a reload or a locate).
void SelectCurrentRow(QTableView* grid, const TDatasetModel* model);

}  // namespace ovreta
