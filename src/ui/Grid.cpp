/*
 * Gives a table view a TDatasetModel and the shared grid settings, and keeps the model's current
 * row in step with the grid in both directions: row changes in the selection model go to the
 * model, and SelectCurrentRow brings the model's row back to the grid.
 */
#include "ui/Grid.h"

#include "data/TDatasetModel.h"

#include <QHeaderView>
#include <QTableView>

namespace ovreta {

void SetupGrid(QTableView* grid, TDatasetModel* model) {
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    // Selecting a row in the grid moves the table's current row, which the window's buttons use.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex& current) {
                         // A row that is already current is skipped, so SelectCurrentRow echoing
                         // the model's row back does not set it again.
                         if (current.isValid() && current.row() != model->currentRow())
                             model->setCurrentRow(current.row());
                     });
}

void SelectCurrentRow(QTableView* grid, const TDatasetModel* model) {
    const QModelIndex index = model->currentIndex();
    // With no current row, for example in an empty table, the old selection is cleared instead.
    if (index.isValid())
        grid->setCurrentIndex(index);
    else
        grid->clearSelection();
}

}  // namespace ovreta
