#include "app/TilesLayout.h"

namespace ovreta {

const QVector<TileInfo>& Tiles() {
    static const QVector<TileInfo> list{
        {Tile::Clientes, QStringLiteral("btClientes"), QStringLiteral("Clientes"),
         QStringLiteral("client_view"), QStringLiteral(":/app/icons/clientes.svg")},
        {Tile::Bairros, QStringLiteral("btBairros"), QStringLiteral("Bairros"),
         QStringLiteral("district_view"), QStringLiteral(":/app/icons/bairros.svg")},
        {Tile::Categorias, QStringLiteral("btCategorias"), QStringLiteral("Categorias"),
         QStringLiteral("category_view"), QStringLiteral(":/app/icons/categorias.svg")},
        {Tile::Produtos, QStringLiteral("btProdutos"), QStringLiteral("Produtos"),
         QStringLiteral("product_view"), QStringLiteral(":/app/icons/produtos.svg")},
        {Tile::Pedidos, QStringLiteral("btPedidos"), QStringLiteral("  Pedidos"), QString(),
         QStringLiteral(":/app/icons/pedidos.svg")},
        {Tile::Pagamentos, QStringLiteral("btPagamentos"), QStringLiteral("Pagamentos"),
         QStringLiteral("payment_view"), QStringLiteral(":/app/icons/pagamentos.svg")},
        {Tile::Ajustes, QStringLiteral("btAjustes"), QStringLiteral(" Ajustes "), QString(),
         QStringLiteral(":/app/icons/ajustes.svg")},
        // Each report tests its own right, so the tile itself is open to everyone.
        {Tile::Relatorios, QStringLiteral("btRelatorios"), QStringLiteral("Relatóirios"), QString(),
         QStringLiteral(":/app/icons/relatorios.svg")},
    };
    return list;
}

const TileInfo& TileOf(Tile tile) {
    for (const TileInfo& t : Tiles())
        if (t.tile == tile) return t;
    return Tiles().front();
}

QVector<int> TileLefts(int windowWidth, const QVector<int>& tileWidths) {
    // Integer division truncates toward zero, so a window narrower than 870 still gets a gap of
    // at least 1 pixel until it is 8 pixels narrower.
    const int s = (windowWidth - 870) / 8;
    QVector<int> lefts;
    int left = 20;
    for (int i = 0; i < tileWidths.size(); ++i) {
        lefts.append(left);
        left += tileWidths.at(i) + s + 1;
    }
    return lefts;
}

}  // namespace ovreta
