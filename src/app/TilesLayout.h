#pragma once
// The row of tiles on the main window: which tiles, in which order, guarded by which right,
// and where they stand at a given window width.
#include <QString>
#include <QVector>

namespace ovreta {

enum class Tile { Clientes, Bairros, Categorias, Produtos, Pedidos, Pagamentos, Ajustes, Relatorios };

struct TileInfo {
    Tile tile;
    QString objectName;  // of the tile's button
    QString caption;
    QString right;  // tested before the tile's action; empty when the tile is not guarded
    QString icon;   // resource path
};

// Left to right.
const QVector<TileInfo>& Tiles();
const TileInfo& TileOf(Tile tile);

// Left edge of each tile for a window of the given width: the first at 20, each next one after
// the previous one's width plus a gap that grows by one pixel for every 8 pixels beyond 870
// (the gap is 1 pixel at 870).
QVector<int> TileLefts(int windowWidth, const QVector<int>& tileWidths);

}  // namespace ovreta
